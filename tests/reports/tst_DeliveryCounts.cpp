#include <QSqlQuery>
#include <QTest>

#include "DbTestFolder.h"
#include "DeliveryCounts.h"
#include "ReportFixture.h"

using TCounts = QList<int>; // one figure per TDeliveryState

Q_DECLARE_METATYPE(TCounts)

// The overview's delivery counts against records whose export states were set
// the way the connectors and export timers set them.
class TestDeliveryCounts : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void countsFollowTheRecordsStates_data();
    void countsFollowTheRecordsStates();
    void conditionSelectsTheCountedRecords_data();
    void conditionSelectsTheCountedRecords();
    void countOfTodayKeepsTheTotalOfEarlierDays();

private:
    void Add(const QString &date, const QVariant &xml, const QString &region = QStringLiteral("0"));

    std::unique_ptr<TDbTestFolder> FFolder;
    QSqlDatabase FDb;
};

namespace {

const QDate TODAY(2025, 6, 2);
const QString T = QStringLiteral("2025-06-02");
const QString Y = QStringLiteral("2025-06-01");
const QVariant NONE; // NULL

} // namespace

void TestDeliveryCounts::init()
{
    FFolder = std::make_unique<TDbTestFolder>();
    QString error;
    QVERIFY2(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript(), &error),
        qPrintable(error));
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("counts"));
    FDb.setDatabaseName(FFolder->DatabaseFile());
    QVERIFY(FDb.open());
    // The same records under every system: what they count as depends on it.
    Add(T, NONE);
    Add(T, QStringLiteral("")); // empty counts as nothing done
    Add(T, QStringLiteral("+"), QStringLiteral("0")); // DRACAR+/RAMOS before the first attempt
    Add(Y, QStringLiteral("+"), QStringLiteral("2")); // after two failed attempts
    Add(T, QStringLiteral("-"));
    Add(Y, QStringLiteral("V"));
    Add(T, QStringLiteral("T"));
    Add(Y, QStringLiteral("T"));
    Add(Y, QStringLiteral("d"));
    Add(T, QStringLiteral("?"));
    Add(Y, QStringLiteral("e")); // Autoline CSV export written
    Add(T, QStringLiteral("k")); // Maximo export written
    // Tomorrow's date (a controller clock ahead) is no part of today.
    Add(QStringLiteral("2025-06-03"), QStringLiteral("T"));
}

void TestDeliveryCounts::cleanup()
{
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("counts"));
    FFolder.reset();
}

void TestDeliveryCounts::Add(const QString &date, const QVariant &xml, const QString &region)
{
    TFixtureRecord r;
    r.Date = date;
    r.Xml = xml;
    r.Region = region;
    QString error;
    QVERIFY2(AddRecord(FDb, r, &error), qPrintable(error));
}

void TestDeliveryCounts::countsFollowTheRecordsStates_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<int>("pendingToday");
    QTest::addColumn<int>("pendingTotal");
    QTest::addColumn<TCounts>("today");
    QTest::addColumn<TCounts>("total");
    // not sent, waiting, confirmed, given up, line written, line pending
    QTest::newRow("ec@ros 2 (XML web service)")
        << int(pEcaros) << 0 << 0 << TCounts { 3, 1, 1, 1, 0, 0 } << TCounts { 3, 3, 4, 1, 0, 0 };
    QTest::newRow("DRACAR+ (attempt counter in Region)")
        << int(pDracar) << 0 << 0 << TCounts { 3, 1, 1, 1, 0, 0 } << TCounts { 3, 3, 4, 1, 0, 0 };
    QTest::newRow("File: every record's line is written")
        << int(pFile) << 0 << 0 << TCounts { 0, 0, 0, 0, 7, 0 } << TCounts { 0, 0, 0, 0, 13, 0 };
    QTest::newRow("File: lines kept by the outbox are pending")
        << int(pFile) << 2 << 3 << TCounts { 0, 0, 0, 0, 7, 2 } << TCounts { 0, 0, 0, 0, 13, 3 };
    QTest::newRow("Visma: the same marker") << int(pVisma) << 1 << 1 << TCounts { 0, 0, 0, 0, 7, 1 }
                                            << TCounts { 0, 0, 0, 0, 13, 1 };
    QTest::newRow("Autoline CSV: marked 'e' is written, unmarked pending")
        << int(pAutolineCSV) << 0 << 0 << TCounts { 0, 0, 0, 0, 0, 2 } << TCounts { 0, 0, 0, 0, 1, 2 };
    QTest::newRow("Maximo/SAP ERP: marked 'k'")
        << int(pQNT) << 0 << 0 << TCounts { 0, 0, 0, 0, 1, 2 } << TCounts { 0, 0, 0, 0, 1, 2 };
}

void TestDeliveryCounts::countsFollowTheRecordsStates()
{
    QFETCH(int, software);
    QFETCH(int, pendingToday);
    QFETCH(int, pendingTotal);
    QFETCH(TCounts, today);
    QFETCH(TCounts, total);
    // Records whose data-file line waits in the outbox, today's and earlier.
    for (int i = 0; i < pendingTotal; ++i)
        Add(i < pendingToday ? T : Y, QStringLiteral("p"));
    const TDeliveryCounts counts = CountDeliveries(FDb, static_cast<TSoftware>(software), TODAY);
    QVERIFY2(counts.Ok, qPrintable(counts.Error));
    QCOMPARE(TCounts(counts.Today.begin(), counts.Today.end()), today);
    QCOMPARE(TCounts(counts.Total.begin(), counts.Total.end()), total);
}

void TestDeliveryCounts::conditionSelectsTheCountedRecords_data()
{
    QTest::addColumn<int>("software");
    QTest::newRow("ec@ros 2") << int(pEcaros);
    QTest::newRow("RAMOS") << int(pRamos);
    QTest::newRow("COSware") << int(pCOSware);
    QTest::newRow("Autoline CSV") << int(pAutolineCSV);
    QTest::newRow("File") << int(pFile);
}

void TestDeliveryCounts::conditionSelectsTheCountedRecords()
{
    // A count opens the record view filtered by this condition: it must show
    // exactly the records that were counted.
    QFETCH(int, software);
    const auto s = static_cast<TSoftware>(software);
    const TDeliveryCounts counts = CountDeliveries(FDb, s, TODAY);
    QVERIFY(counts.Ok);
    int checked = 0;
    for (int state = 0; state < DELIVERY_STATE_COUNT; ++state) {
        const QString condition = DeliveryCondition(s, static_cast<TDeliveryState>(state));
        if (condition.isEmpty()) {
            QCOMPARE(counts.Total[state], 0);
            continue;
        }
        QSqlQuery q(FDb);
        QVERIFY2(q.exec(QStringLiteral("SELECT COUNT(*) FROM T_DISPENSING_DATA WHERE ") + condition),
            qPrintable(q.lastError().text()));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), counts.Total[state]);
        ++checked;
    }
    QVERIFY(checked >= 2);
}

void TestDeliveryCounts::countOfTodayKeepsTheTotalOfEarlierDays()
{
    const TDeliveryCounts full = CountDeliveries(FDb, pEcaros, TODAY);
    QVERIFY(full.Ok);
    // Today a record is stored and one of today's is confirmed.
    Add(T, QStringLiteral("-"));
    QSqlQuery q(FDb);
    QVERIFY(q.exec(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = 'T' WHERE ID = 1")));
    const TDeliveryCounts partial = CountDeliveries(FDb, pEcaros, TODAY, &full);
    const TDeliveryCounts again = CountDeliveries(FDb, pEcaros, TODAY);
    QVERIFY(partial.Ok);
    QCOMPARE(partial.Today, again.Today);
    QCOMPARE(partial.Total, again.Total);
    // Earlier counts of another day or system are no base: a full count runs.
    QVERIFY(q.exec(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = '?' WHERE DispensingDate = '2025-06-01'")));
    const TDeliveryCounts nextDay = CountDeliveries(FDb, pEcaros, TODAY.addDays(1), &full);
    QCOMPARE(nextDay.Total, CountDeliveries(FDb, pEcaros, TODAY.addDays(1)).Total);
    const TDeliveryCounts otherSystem = CountDeliveries(FDb, pDracar, TODAY, &full);
    QCOMPARE(otherSystem.Total, CountDeliveries(FDb, pDracar, TODAY).Total);
    QCOMPARE(otherSystem.Total[dsGivenUp], 6);
}

QTEST_GUILESS_MAIN(TestDeliveryCounts)
#include "tst_DeliveryCounts.moc"
