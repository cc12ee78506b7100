#include <QTest>

#include "DispensingReporting.h"
#include "ExchangeFixture.h"
#include "OrderList.h"

// The way of a stored dispensing to the DMS as the hub wires it: only the
// selected system's timer runs while records are transferred, and a new
// record is exported at once.
class TestDispensingReporting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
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
