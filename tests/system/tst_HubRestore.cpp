#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include "DatabaseBackup.h"
#include "FreePort.h"
#include "HubRig.h"
#include "NetworkUnits.h"
#include "UnitEmulator.h"
#include "UnitLink.h"

// A restore replaces the database under the running program: every engine
// that keeps statements prepared on the old connection must follow, or the
// units' records can no longer be stored and their dispensings are never
// acknowledged.
class TestHubRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unitRecordIsStoredAndAcknowledgedAfterRestore();
    void unitFinishingDuringRestoreIsKeptAndAcknowledgedOnce();

private:
    bool Dispense(const QString &order);
    QStringList StoredOrders();

    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TUnitEmulator> FUnit;
};

void TestHubRestore::init()
{
    FRig = std::make_unique<THubRig>();
    const quint16 port = FreePort();
    QVERIFY(port != 0);
    QVERIFY(FRig->Setup(QString(), port));
    FUnit = std::make_unique<TUnitEmulator>();
    FUnit->SetServerPort(port);
    QVERIFY(FUnit->Listen(port));
    THub &hub = FRig->Create();
    hub.Units().Link().SetBindAddress(QHostAddress::LocalHost);
    QVERIFY(FRig->Start());
    QTRY_COMPARE_WITH_TIMEOUT(hub.Units().Link().ServerIP(), QStringLiteral("127.0.0.1"), 5000);
    QVERIFY(FUnit->SendReport(QStringLiteral("W1")));
    QTRY_COMPARE_WITH_TIMEOUT(FUnit->Telegrams().size(), 1, 5000);
    FUnit->ClearTelegrams();
}

void TestHubRestore::cleanup()
{
    FUnit.reset();
    FRig.reset();
}

// A finished dispensing of the unit: true when telegram 9 with status 3 (stored) came back.
bool TestHubRestore::Dispense(const QString &order)
{
    FUnit->ClearTelegrams();
    if (!FUnit->SendOrder(QStringLiteral("W1"), 1, order, 1, 2500))
        return false;
    return QTest::qWaitFor(
        [this] {
            const QStringList telegrams = FUnit->Telegrams();
            return !telegrams.isEmpty() && telegrams.last().split(QLatin1Char(' ')).value(3) == QLatin1String("3");
        },
        10000);
}

void TestHubRestore::unitRecordIsStoredAndAcknowledgedAfterRestore()
{
    THub &hub = FRig->Hub();
    QVERIFY(Dispense(QStringLiteral("4711")));
    QCOMPARE(FRig->Folder().Rows().size(), 1);

    const QString file = FRig->Folder().Root() + QStringLiteral("/copy.bk");
    QSignalSpy backedUp(&hub.Backup(), &TDatabaseBackup::BackupFinished);
    QVERIFY(hub.Backup().DatabaseBackup(file, true));
    QVERIFY(backedUp.wait(30000));
    QCOMPARE(backedUp.first().first().toBool(), true);
    QSignalSpy restored(&hub.Backup(), &TDatabaseBackup::RestoreFinished);
    QVERIFY(hub.Backup().Restore(file));
    QVERIFY(restored.wait(30000));
    QCOMPARE(restored.first().first().toBool(), true);

    QVERIFY(Dispense(QStringLiteral("4712")));
    QStringList orders;
    for (const TStoredRow &row : FRig->Folder().Rows())
        orders << row.Ordernumber;
    orders.sort();
    QCOMPARE(orders, QStringList({ QStringLiteral("4711"), QStringLiteral("4712") }));
}

QStringList TestHubRestore::StoredOrders()
{
    QStringList orders;
    for (const TStoredRow &row : FRig->Folder().Rows())
        orders << row.Ordernumber;
    orders.sort();
    return orders;
}

// A unit finishes while a restore runs. Whatever is stored then goes into the
// file the restore replaces, so the record must not be taken (nor
// acknowledged) before the restore is over: the unit repeats its packet, and
// the repetition is stored in the restored database and acknowledged once,
// after it was stored.
void TestHubRestore::unitFinishingDuringRestoreIsKeptAndAcknowledgedOnce()
{
    THub &hub = FRig->Hub();
    QVERIFY(Dispense(QStringLiteral("4711")));
    const QString copy = FRig->Folder().Root() + QStringLiteral("/copy.bk");
    QSignalSpy backedUp(&hub.Backup(), &TDatabaseBackup::BackupFinished);
    QVERIFY(hub.Backup().DatabaseBackup(copy, true));
    QVERIFY(backedUp.wait(30000));
    QFile copyFile(copy);
    QVERIFY(copyFile.open(QIODevice::ReadOnly));
    const QByteArray script = copyFile.readAll();
    copyFile.close();

    // The restore reads its script from a pipe: it stays under way until the
    // test has fed it, however fast the machine.
    const QString pipe = FRig->Folder().Root() + QStringLiteral("/slow.bk");
    QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);

    int acknowledged = 0;
    bool storedBeforeAcknowledgement = true;
    connect(FUnit.get(), &TUnitEmulator::TelegramReceived, this, [&](const QString &line) {
        const QStringList fields = line.split(QLatin1Char(' '));
        if (fields.value(0) != QLatin1String("9") || fields.value(3) != QLatin1String("3")
            || fields.value(4) != QLatin1String("4712"))
            return;
        ++acknowledged;
        storedBeforeAcknowledgement = storedBeforeAcknowledgement && StoredOrders().contains(QStringLiteral("4712"));
    });

    QSignalSpy restored(&hub.Backup(), &TDatabaseBackup::RestoreFinished);
    QVERIFY(hub.Backup().Restore(pipe));
    FUnit->ClearTelegrams();
    QVERIFY(FUnit->SendOrder(QStringLiteral("W1"), 1, QStringLiteral("4712"), 1, 2500));
    // The unit's next report is answered after the finished packet was
    // handled: datagrams are taken in order.
    QVERIFY(FUnit->SendReport(QStringLiteral("W1")));
    QTRY_VERIFY_WITH_TIMEOUT(!FUnit->Telegrams().filter(QRegularExpression(QStringLiteral("^1 "))).isEmpty(), 5000);
    QCOMPARE(restored.count(), 0);

    // Without a reader a non-blocking open fails: it succeeds once the
    // restore has opened its end.
    int fd = -1;
    QVERIFY(QTest::qWaitFor(
        [&] { return (fd = ::open(QFile::encodeName(pipe).constData(), O_WRONLY | O_NONBLOCK)) >= 0; }, 10000));
    QCOMPARE(::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK), 0);
    qsizetype written = 0;
    while (written < script.size()) {
        const ssize_t n = ::write(fd, script.constData() + written, static_cast<size_t>(script.size() - written));
        if (n <= 0)
            break;
        written += n;
    }
    ::close(fd);
    QCOMPARE(written, script.size());
    QVERIFY(restored.wait(30000));
    QCOMPARE(restored.first().first().toBool(), true);

    // A unit sends its finished packet again until it is acknowledged.
    for (int attempt = 0; attempt < 3 && acknowledged == 0; ++attempt) {
        QVERIFY(FUnit->SendOrder(QStringLiteral("W1"), 1, QStringLiteral("4712"), 1, 2500));
        if (QTest::qWaitFor([&] { return acknowledged > 0; }, 5000))
            break;
    }
    QCOMPARE(StoredOrders(), QStringList({ QStringLiteral("4711"), QStringLiteral("4712") }));
    QCOMPARE(acknowledged, 1);
    QVERIFY(storedBeforeAcknowledgement);
}

QTEST_GUILESS_MAIN(TestHubRestore)
#include "tst_HubRestore.moc"
