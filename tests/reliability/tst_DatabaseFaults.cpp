#include <memory>

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "Database.h"
#include "FreePort.h"
#include "Hub.h"
#include "KmxBus.h"
#include "Logger.h"
#include "RecordWriter.h"
#include "Software.h"
#include "TarvexInstance.h"
#include "UnitEmulator.h"

namespace {

const QString ORDER = QStringLiteral("00070123456");
const QString STORED_ORDER = QStringLiteral("70123456");
const QString WERKNUMMER = QStringLiteral("7002525");

enum TFault
{
    fReadOnly,
    fLocked,
    fFull
};

enum TSource
{
    sBus,
    sUnit
};

} // namespace

// The main window with all its engines in the test process, so that the
// test can put its own database connection into a fault state: read-only,
// locked by another writer, or full. A dispensing that ends while the fault
// lasts must not be acknowledged (no "L" to the controller, no telegram 9
// status 3 to the unit), the error must be recorded, and once the fault
// clears the repeated report must be stored exactly once and acknowledged.
class TestDatabaseFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void NothingAcknowledgedThatIsNotStored_data();
    void NothingAcknowledgedThatIsNotStored();

private:
    QSqlDatabase EngineDatabase() const { return FHub->DataModule().Database(); }
    bool ApplyFault(TFault fault, QString *error);
    bool ClearFault(TFault fault, QString *error);
    bool OnWriter(const QString &statement, QString *error);
    bool SqlErrorRecorded() const;
    int RowsFor(const QString &order) const;
    int DataFileLines() const;
    int UnitAcks() const;
    bool UnitAnswersRequests();
    void StartWindow(int software);

    std::unique_ptr<TTarvexInstance> FInstance;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TUnitEmulator> FUnit;
    std::unique_ptr<TLogger> FLogger;
    std::unique_ptr<TAppManager> FManager;
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<THub> FHub;
    quint16 FPort = 0;
};

void TestDatabaseFaults::init()
{
    FInstance = std::make_unique<TTarvexInstance>();
    QVERIFY2(FInstance->Setup(), qPrintable(FInstance->ErrorText()));
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    FPort = FreePort();
    QVERIFY(FPort != 0);
    QVERIFY(FInstance->Configure(FBus->SlavePath(), FPort));
    FUnit = std::make_unique<TUnitEmulator>();
    FUnit->SetServerPort(FPort);
    QVERIFY(FUnit->Listen(FPort));
}

void TestDatabaseFaults::StartWindow(int software)
{
    QVERIFY(FInstance->Ini().WriteString("Administration", "Software", QString::number(software)));
    qputenv("TARVEX_PROGRAMDATA", FInstance->Root().toUtf8());
    FLogger = std::make_unique<TLogger>();
    FManager = std::make_unique<TAppManager>();
    FContext = std::make_unique<TAppContext>(
        *FLogger, *FManager, TDataPaths::Compute(QCoreApplication::applicationDirPath(), FInstance->ProgramData()));
    FHub = std::make_unique<THub>(*FContext);
    QVERIFY(FHub->Start());
    QVERIFY(FHub->DataModule().Connected());
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 1, 20000);
}

void TestDatabaseFaults::cleanup()
{
    FHub.reset();
    FContext.reset();
    FManager.reset();
    FLogger.reset();
    FUnit.reset();
    FBus.reset();
    FInstance.reset();
}

bool TestDatabaseFaults::ApplyFault(TFault fault, QString *error)
{
    QSqlQuery q(EngineDatabase());
    switch (fault) {
    case fReadOnly:
        if (!q.exec(QStringLiteral("PRAGMA query_only = 1")))
            break;
        return OnWriter(QStringLiteral("PRAGMA query_only = 1"), error);
    case fLocked: {
        // Another writer holds the write lock and does not let go.
        QSqlDatabase locker = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        locker.setDatabaseName(FInstance->DatabaseFile());
        QSqlQuery l(locker.open() ? locker : QSqlDatabase());
        if (!l.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
            *error = l.lastError().text();
            return false;
        }
        return true;
    }
    case fFull: {
        // The file may not grow any more, and the pages it has are filled
        // up. SQLITE_FULL ends a transaction, so the filler rows go in one
        // by one, without waiting for the disk in between.
        if (!q.exec(QStringLiteral("PRAGMA page_count")) || !q.next())
            break;
        const int pages = q.value(0).toInt();
        if (!q.exec(QStringLiteral("PRAGMA max_page_count = %1").arg(pages))
            || !q.exec(QStringLiteral("PRAGMA synchronous = OFF")))
            break;
        if (!q.prepare(QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productname) VALUES ('filler', ?)")))
            break;
        // Large rows first, then the smallest possible ones for the gaps,
        // so that no record of the engine fits anywhere.
        bool full = false;
        for (const int size : { 200, 0 }) {
            full = false;
            for (int i = 0; i < 100000 && !full; ++i) {
                q.addBindValue(size > 0 ? QString(size, QLatin1Char('x')) : QString());
                full = !q.exec();
            }
        }
        q.finish();
        QSqlQuery restore(EngineDatabase());
        if (!full || !restore.exec(QStringLiteral("PRAGMA synchronous = FULL"))) {
            *error = QStringLiteral("the database did not fill up: ") + restore.lastError().text();
            return false;
        }
        // The limit holds per connection: the record writer's gets it too.
        return OnWriter(QStringLiteral("PRAGMA max_page_count = %1").arg(pages), error);
    }
    }
    *error = q.lastError().text();
    return false;
}

bool TestDatabaseFaults::ClearFault(TFault fault, QString *error)
{
    QSqlQuery q(EngineDatabase());
    bool ok = true;
    switch (fault) {
    case fReadOnly:
        ok =
            q.exec(QStringLiteral("PRAGMA query_only = 0")) && OnWriter(QStringLiteral("PRAGMA query_only = 0"), error);
        break;
    case fLocked: {
        {
            QSqlQuery l(QSqlDatabase::database(QStringLiteral("locker")));
            ok = l.exec(QStringLiteral("ROLLBACK"));
            if (!ok)
                *error = l.lastError().text();
        }
        QSqlDatabase::database(QStringLiteral("locker")).close();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
        return ok;
    }
    case fFull:
        ok = q.exec(QStringLiteral("PRAGMA max_page_count = 1073741823"))
            && OnWriter(QStringLiteral("PRAGMA max_page_count = 1073741823"), error);
        break;
    }
    if (!ok && error->isEmpty())
        *error = q.lastError().text();
    return ok;
}

bool TestDatabaseFaults::OnWriter(const QString &statement, QString *error)
{
    // The rows are written through the record writer's own connection: a
    // fault of the connection's must reach that one too.
    bool ok = false;
    FHub->RecordWriter().RunOnConnection([&](QSqlDatabase &db) {
        QSqlQuery q(db);
        ok = q.exec(statement);
        if (!ok)
            *error = q.lastError().text();
    });
    return ok;
}

bool TestDatabaseFaults::SqlErrorRecorded() const
{
    for (const QString &e : FInstance->Errors())
        if (e.contains(QStringLiteral("SQL EXCEPTION")))
            return true;
    return false;
}

int TestDatabaseFaults::RowsFor(const QString &order) const
{
    QSqlQuery q(EngineDatabase());
    q.prepare(QStringLiteral("SELECT COUNT(*) FROM T_DISPENSING_DATA WHERE Ordernumber = ?"));
    q.addBindValue(order);
    return q.exec() && q.next() ? q.value(0).toInt() : -1;
}

int TestDatabaseFaults::DataFileLines() const
{
    QFile file(FInstance->Exchange() + QStringLiteral("Transact.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int lines = 0;
    for (const QByteArray &line : file.readAll().split('\n'))
        lines += line.trimmed().isEmpty() ? 0 : 1;
    return lines;
}

int TestDatabaseFaults::UnitAcks() const
{
    int acks = 0;
    for (const QString &t : FUnit->Telegrams()) {
        const QStringList f = t.split(QLatin1Char(' '));
        if (f.value(0) == QStringLiteral("9") && f.value(3) == QStringLiteral("3"))
            ++acks;
    }
    return acks;
}

bool TestDatabaseFaults::UnitAnswersRequests()
{
    // The listener comes up with the window; the unit asks until it hears.
    if (!FUnit->Telegrams().isEmpty())
        return true;
    FUnit->SendOrder(WERKNUMMER, 0, STORED_ORDER, 1, 4000);
    return false;
}

void TestDatabaseFaults::NothingAcknowledgedThatIsNotStored_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("source");
    QTest::addColumn<int>("software");
    // File: the data file gets the line. ec@ros 2: the XML order update
    // writes the row, and no data file is written.
    QTest::newRow("read-only, bus, File") << int(fReadOnly) << int(sBus) << int(pFile);
    QTest::newRow("locked, bus, File") << int(fLocked) << int(sBus) << int(pFile);
    QTest::newRow("full, bus, File") << int(fFull) << int(sBus) << int(pFile);
    QTest::newRow("read-only, unit, File") << int(fReadOnly) << int(sUnit) << int(pFile);
    QTest::newRow("locked, unit, File") << int(fLocked) << int(sUnit) << int(pFile);
    QTest::newRow("full, unit, File") << int(fFull) << int(sUnit) << int(pFile);
    QTest::newRow("read-only, bus, ec@ros 2") << int(fReadOnly) << int(sBus) << int(pEcaros);
    QTest::newRow("full, bus, ec@ros 2") << int(fFull) << int(sBus) << int(pEcaros);
    QTest::newRow("read-only, unit, ec@ros 2") << int(fReadOnly) << int(sUnit) << int(pEcaros);
}

void TestDatabaseFaults::NothingAcknowledgedThatIsNotStored()
{
    QFETCH(int, fault);
    QFETCH(int, source);
    QFETCH(int, software);
    StartWindow(software);
    if (QTest::currentTestFailed())
        return;
    const auto kind = static_cast<TFault>(fault);
    if (source == sUnit) {
        QTRY_VERIFY_WITH_TIMEOUT(UnitAnswersRequests(), 20000);
        FUnit->ClearTelegrams();
    }

    QString error;
    QVERIFY2(ApplyFault(kind, &error), qPrintable(error));
    if (source == sBus) {
        TKmxPoint end;
        end.State = 3;
        end.Order = ORDER;
        end.Quantity = 3990;
        FBus->SetPoint('0', 1, end);
        QTRY_VERIFY_WITH_TIMEOUT(SqlErrorRecorded(), 30000);
        // The controller keeps reporting the end; none of the reports is
        // acknowledged while the fault lasts.
        const int polls = FBus->CountReceived(QStringLiteral("0T"));
        QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= polls + 2, 30000);
        QCOMPARE(FBus->CountReceived(QStringLiteral("0L")), 0);
    } else {
        QVERIFY(FUnit->SendOrder(WERKNUMMER, 1, STORED_ORDER, 1, 3990));
        QTRY_VERIFY_WITH_TIMEOUT(SqlErrorRecorded(), 30000);
        QCOMPARE(UnitAcks(), 0);
    }
    QCOMPARE(DataFileLines(), 0);
    QVERIFY2(ClearFault(kind, &error), qPrintable(error));
    QCOMPARE(RowsFor(STORED_ORDER), 0);

    if (source == sBus) {
        QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0L")) >= 1, 30000);
        QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('0')->Points[0].State, 0, 10000);
    } else {
        // The unit repeats its report: now it is stored and acknowledged, and
        // a further repetition is acknowledged without a second row.
        QVERIFY(FUnit->SendOrder(WERKNUMMER, 1, STORED_ORDER, 1, 3990));
        QTRY_COMPARE_WITH_TIMEOUT(UnitAcks(), 1, 10000);
        QVERIFY(FUnit->SendOrder(WERKNUMMER, 1, STORED_ORDER, 1, 3990));
        QTRY_COMPARE_WITH_TIMEOUT(UnitAcks(), 2, 10000);
    }
    QCOMPARE(RowsFor(STORED_ORDER), 1);
    // The data file gets the record once it is stored, and only once.
    if (software == pFile)
        QTRY_COMPARE_WITH_TIMEOUT(DataFileLines(), 1, 10000);
    else
        QCOMPARE(DataFileLines(), 0);
}

QTEST_GUILESS_MAIN(TestDatabaseFaults)
#include "tst_DatabaseFaults.moc"
