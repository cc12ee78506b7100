#include <QTest>

#include "CapturedDispensing.h"
#include "DispensingRecord.h"
#include "DispensingReporting.h"
#include "ExchangeFixture.h"
#include "OrderList.h"

// The way of a stored dispensing to the DMS as the window wires it: the
// captured record becomes the export record, only the selected system's timer
// runs while records are transferred, and a new record is exported at once.
class TestDispensingReporting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void CapturedRecordBecomesExportRecord();
    void OnlySelectedTimerRunsWhileTransferring();
    void KickExportsNewRecordSoon();

private:
    std::unique_ptr<TExchangeFixture> FFixture;
    std::unique_ptr<TOrderList> FOrders;
    std::unique_ptr<TDispensingReporting> FReporting;
};

void TestDispensingReporting::init()
{
    FFixture = std::make_unique<TExchangeFixture>();
    const QString connection = FFixture->OpenDatabase();
    FOrders = std::make_unique<TOrderList>();
    FReporting = std::make_unique<TDispensingReporting>(FFixture->Context(), *FOrders, connection);
}

void TestDispensingReporting::cleanup()
{
    FReporting.reset();
    FOrders.reset();
    FFixture.reset();
}

void TestDispensingReporting::CapturedRecordBecomesExportRecord()
{
    TCapturedDispensing c;
    c.Buchstabe = QLatin1Char('B');
    c.Status = 2;
    c.ADR = 12;
    c.POINT = 3;
    c.Liter = 0.45;
    c.Abgabemenge = QStringLiteral("00450");
    c.Auftrag = QStringLiteral("   10090988");
    c.Order = QStringLiteral("10090988");
    c.Datum = QStringLiteral("311220");
    c.Uhrzeit = QStringLiteral("1130");
    c.Bediener = QStringLiteral("007");
    c.SequenceNo = QStringLiteral("0004");
    c.DispensingDate = QDate(2020, 12, 31);
    c.DispensingTime = QTime(11, 30);
    c.Productnumber = QStringLiteral("041");
    c.Productname = QStringLiteral("OIL 5W30");
    c.CostCentre = QStringLiteral("CC1");
    c.Xml = QStringLiteral("+");
    c.Region = QStringLiteral("0");
    const TDispensingRecord r = ToDispensingRecord(c);
    QCOMPARE(r.KMX, QStringLiteral("B"));
    QCOMPARE(r.Status, 2);
    QCOMPARE(r.ADR, 12);
    QCOMPARE(r.POINT, 3);
    QCOMPARE(r.Volume, 0.45);
    QCOMPARE(r.Abgabemenge, QStringLiteral("00450"));
    QCOMPARE(r.Auftrag, QStringLiteral("   10090988"));
    QCOMPARE(r.Ordernumber, QStringLiteral("10090988"));
    QCOMPARE(r.Datum, QStringLiteral("311220"));
    QCOMPARE(r.Uhrzeit, QStringLiteral("1130"));
    QCOMPARE(r.Usernumber, QStringLiteral("007"));
    QCOMPARE(r.Username, QStringLiteral("007"));
    QCOMPARE(r.SequenceNumber, QStringLiteral("0004"));
    QCOMPARE(r.DispensingDate, QDate(2020, 12, 31));
    QCOMPARE(r.DispensingTime, QTime(11, 30));
    QCOMPARE(r.Productnumber, QStringLiteral("041"));
    QCOMPARE(r.Productname, QStringLiteral("OIL 5W30"));
    QCOMPARE(r.CostCentre, QStringLiteral("CC1"));
    QCOMPARE(r.Xml, QStringLiteral("+"));
    QCOMPARE(r.Region, QStringLiteral("0"));
}

void TestDispensingReporting::OnlySelectedTimerRunsWhileTransferring()
{
    const QList<TSoftware> timed { pAutolineCSV, pQNT, pCOSware, pDracar, pRamos };
    FReporting->SetSoftware(pAutolineCSV);
    for (TSoftware s : timed)
        QVERIFY(!FReporting->Running(s));
    FReporting->SetTransmitToEDP(true);
    for (TSoftware s : timed)
        QCOMPARE(FReporting->Running(s), s == pAutolineCSV);
    FReporting->SetSoftware(pDracar);
    for (TSoftware s : timed)
        QCOMPARE(FReporting->Running(s), s == pDracar);
    // The serial engine's tick for another system starts nothing.
    FReporting->EnsureRunning(pQNT);
    QVERIFY(!FReporting->Running(pQNT));
    FReporting->SetSoftware(pFile);
    for (TSoftware s : timed)
        QVERIFY(!FReporting->Running(s));
    FReporting->SetSoftware(pCOSware);
    FReporting->SetTransmitToEDP(false);
    for (TSoftware s : timed)
        QVERIFY(!FReporting->Running(s));
}

void TestDispensingReporting::KickExportsNewRecordSoon()
{
    FReporting->SetSoftware(pCOSware);
    FReporting->SetTransmitToEDP(true);
    FFixture->InsertRecord(QStringLiteral("4711"), QStringLiteral("041"), QStringLiteral("OIL"), 4.5);
    // Without the kick the timer would come back only after 30 s.
    FReporting->Kick(pCOSware);
    QTRY_COMPARE_WITH_TIMEOUT(QDir(FFixture->Export()).entryList(QDir::Files).size(), 1, 10000);
}

QTEST_GUILESS_MAIN(TestDispensingReporting)
#include "tst_dispensingreporting.moc"
