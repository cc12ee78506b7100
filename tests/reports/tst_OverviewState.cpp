#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "BusMaster.h"
#include "FreePort.h"
#include "KmxBus.h"
#include "NetworkUnits.h"
#include "OverviewState.h"
#include "SerialTestEnv.h"
#include "UnitEmulator.h"
#include "UnitLink.h"

// The overview follows the real bus engine on a pseudo-terminal with an
// emulated controller, and the unit link on 127.0.0.1 with an emulated unit.
class TestOverviewState : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void pointGoesThroughAskingReleasedDispensingFinished_data();
    void pointGoesThroughAskingReleasedDispensingFinished();
    void refusedRequestReturnsToIdle();
    void silentControllerTurnsOffline();
    void addressProbedInVainGetsNoTile();
    void silentUnitTurnsOffline();

private:
    void StartBus(QChar address, TKmxGeneration generation);

    std::unique_ptr<TSerialTestEnv> FEnv;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TBusMaster> FEngine;
    std::unique_ptr<TOverviewState> FState;
    QDateTime FNow;
    // Phase of the watched point after each change, as the view would see it.
    QList<int> FPhases;
};

void TestOverviewState::init()
{
    FEnv = std::make_unique<TSerialTestEnv>();
    FEnv->AddQuality(1, 1, 11, QStringLiteral("Oil"));
    const TIniFile ini = FEnv->Ini();
    ini.WriteString(QStringLiteral("COM"), QStringLiteral("Timeout"), QStringLiteral("30"));
    ini.WriteString(QStringLiteral("COM"), QStringLiteral("Polling"), QStringLiteral("80"));
    // Every address starts offline; the emulated one is found by probing.
    ini.WriteString(QStringLiteral("ONLINE"), QStringLiteral("37"), QStringLiteral("9"));
    FNow = QDateTime(QDate(2025, 6, 2), QTime(10, 0));
    FState = std::make_unique<TOverviewState>();
    FState->SetClock([this] { return FNow; });
    FPhases.clear();
}

void TestOverviewState::cleanup()
{
    FEngine.reset();
    FBus.reset();
    FState.reset();
    FEnv.reset();
}

void TestOverviewState::StartBus(QChar address, TKmxGeneration generation)
{
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    TKmxController &controller = FBus->AddController(address, generation);
    // The finished point stays reported until the test has seen it.
    controller.IdleAfterFinish = false;
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    FState->AttachBus(*FEngine);
    connect(FState.get(), &TOverviewState::ControllerChanged, this, [this](int adr) {
        const TControllerTile *tile = FState->Controller(adr);
        const int phase = tile && tile->Points.contains(1) ? tile->Points.value(1).Phase : -1;
        if (FPhases.isEmpty() || FPhases.last() != phase)
            FPhases.append(phase);
    });
    QVERIFY(FEngine->ConnectByUser(FBus->SlavePath(), QStringLiteral("9600")));
}

void TestOverviewState::pointGoesThroughAskingReleasedDispensingFinished_data()
{
    QTest::addColumn<int>("generation");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<double>("litres");
    QTest::newRow("KMX II") << int(kgKmx2) << 2150 << 2.15;
    QTest::newRow("KMX III") << int(kgKmx3) << 3250 << 3.25;
}

void TestOverviewState::pointGoesThroughAskingReleasedDispensingFinished()
{
    QFETCH(int, generation);
    QFETCH(int, quantity);
    QFETCH(double, litres);
    FEnv->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Ordercheck"), QStringLiteral("1"));
    StartBus(QLatin1Char('0'), static_cast<TKmxGeneration>(generation));
    QTRY_VERIFY_WITH_TIMEOUT(FState->Controller(1) && FState->Controller(1)->Online, 15000);
    const TControllerTile *tile = FState->Controller(1);
    QCOMPARE(tile->AddressChar, QLatin1Char('0'));
    QCOMPARE(tile->Generation, generation);
    QCOMPARE(tile->Since, FNow);

    TKmxPoint asking;
    asking.State = 1;
    asking.Order = QStringLiteral("00000004711");
    asking.Position = QStringLiteral("0002");
    asking.Quantity = 5000;
    // The emulated controller starts dispensing as soon as it is released.
    FBus->SetPoint(QLatin1Char('0'), 1, asking);
    QTRY_VERIFY_WITH_TIMEOUT(FState->Controller(1)->Points.value(1).Phase == ppDispensing, 15000);
    TKmxPoint finished = asking;
    finished.State = 3;
    finished.Quantity = quantity;
    FBus->SetPoint(QLatin1Char('0'), 1, finished);
    QTRY_VERIFY_WITH_TIMEOUT(FState->Controller(1)->Points.value(1).Phase == ppFinished, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(FEnv->RowCount(), 1, 15000);

    // Before the request the point is idle (KMX II reports it) or not yet
    // reported at all (KMX III lists only active points).
    while (!FPhases.isEmpty() && (FPhases.first() == -1 || FPhases.first() == int(ppIdle)))
        FPhases.removeFirst();
    QCOMPARE(FPhases, (QList<int> { int(ppAsking), int(ppReleased), int(ppDispensing), int(ppFinished) }));
    const TPointTile point = FState->Controller(1)->Points.value(1);
    QCOMPARE(point.Order, QStringLiteral("4711"));
    QCOMPARE(point.Liter, litres);
    if (generation == kgKmx3)
        QCOMPARE(point.Position, QStringLiteral("0002"));
}

void TestOverviewState::refusedRequestReturnsToIdle()
{
    FEnv->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Ordercheck"), QStringLiteral("2"));
    StartBus(QLatin1Char('0'), kgKmx3);
    QTRY_VERIFY_WITH_TIMEOUT(FState->Controller(1) && FState->Controller(1)->Online, 15000);
    TKmxPoint asking;
    asking.State = 1;
    asking.Order = QStringLiteral("00000000815");
    asking.Position = QStringLiteral("0001");
    asking.Quantity = 1000;
    FBus->SetPoint(QLatin1Char('0'), 1, asking);
    QTRY_VERIFY_WITH_TIMEOUT(FPhases.contains(int(ppAsking)), 15000);
    QTRY_COMPARE_WITH_TIMEOUT(FPhases.last(), int(ppIdle), 15000);
    QVERIFY(!FPhases.contains(int(ppReleased)));
    QVERIFY(!FPhases.contains(int(ppDispensing)));
}

void TestOverviewState::silentControllerTurnsOffline()
{
    StartBus(QLatin1Char('0'), kgKmx2);
    QTRY_VERIFY_WITH_TIMEOUT(FState->Controller(1) && FState->Controller(1)->Online, 15000);
    FNow = FNow.addSecs(90);
    FBus->Controller(QLatin1Char('0'))->Online = false;
    QTRY_VERIFY_WITH_TIMEOUT(!FState->Controller(1)->Online, 15000);
    QCOMPARE(FState->Controller(1)->Since, FNow);
    // The tile stays, offline since that moment, and comes back with the controller.
    FNow = FNow.addSecs(60);
    FBus->Controller(QLatin1Char('0'))->Online = true;
    QTRY_VERIFY_WITH_TIMEOUT(FState->Controller(1)->Online, 20000);
    QCOMPARE(FState->Controller(1)->Since, FNow);
    QCOMPARE(FState->Controllers().size(), 1);
}

// The poll cycle reports an address it lost after probing it in vain, also
// one that never answered: that address gets no tile, one seen before keeps
// its tile offline.
void TestOverviewState::addressProbedInVainGetsNoTile()
{
    FState->ControllerOnlineChanged(5, 0, false);
    QVERIFY(!FState->Controller(5));
    QVERIFY(FState->Controllers().isEmpty());
    FState->ControllerOnlineChanged(5, 3, true);
    FState->ControllerOnlineChanged(5, 0, false);
    QVERIFY(FState->Controller(5));
    QVERIFY(!FState->Controller(5)->Online);
}

void TestOverviewState::silentUnitTurnsOffline()
{
    const quint16 port = FreePort();
    QVERIFY(port != 0);
    const TIniFile ini = FEnv->Ini();
    ini.WriteString(QStringLiteral("NETWORK"), QStringLiteral("UDP"), QString::number(port));
    ini.WriteString(QStringLiteral("NETWORK"), QStringLiteral("Broadcast"), QStringLiteral("127.0.0.1"));
    QSqlQuery q(FEnv->Db());
    q.exec(QStringLiteral("CREATE TABLE T_USER (Usernumber INTEGER, Username VARCHAR(30))"));
    TNetworkUnits units(FEnv->Context(), FEnv->Connection());
    units.Link().SetBindAddress(QHostAddress::LocalHost);
    units.ReadConfiguration();
    // A web-service system without a URL parks the request in the pending list.
    units.SetSoftware(pEcaros);
    TUnitEmulator unit;
    unit.SetServerPort(port);
    QVERIFY(unit.Listen(port));
    units.SetUdpActive(true);
    FState->AttachUnits(units);
    FState->UnitCheckTimer()->setInterval(20);
    QVERIFY(FState->Units().isEmpty());

    QVERIFY(unit.SendOrder(QStringLiteral("30012"), 0, QStringLiteral("4711"), 1, 2000));
    QTRY_VERIFY_WITH_TIMEOUT(FState->Unit(QStringLiteral("30012")) != nullptr, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(FState->Unit(QStringLiteral("30012"))->RequestState, QStringLiteral("R"), 10000);
    TUnitTile tile = *FState->Unit(QStringLiteral("30012"));
    QVERIFY(tile.Online);
    QCOMPARE(tile.Ip, QStringLiteral("127.0.0.1"));
    QCOMPARE(tile.UnitNumber, QStringLiteral("1"));
    QCOMPARE(tile.Order, QStringLiteral("4711"));
    QCOMPARE(tile.LastPacket, FNow);

    // Four minutes of silence: still online.
    FNow = FNow.addSecs(4 * 60);
    FState->CheckUnits();
    QVERIFY(FState->Unit(QStringLiteral("30012"))->Online);
    // Past five minutes the check timer turns it offline by itself.
    QSignalSpy changed(FState.get(), &TOverviewState::UnitsChanged);
    FNow = FNow.addSecs(61);
    QTRY_VERIFY_WITH_TIMEOUT(!FState->Unit(QStringLiteral("30012"))->Online, 5000);
    QVERIFY(changed.size() >= 1);
    // A new packet brings it back.
    QVERIFY(unit.SendOrder(QStringLiteral("30012"), 0, QStringLiteral("4711"), 1, 2000));
    QTRY_VERIFY_WITH_TIMEOUT(FState->Unit(QStringLiteral("30012"))->Online, 10000);
    QCOMPARE(FState->Unit(QStringLiteral("30012"))->LastPacket, FNow);
}

QTEST_GUILESS_MAIN(TestOverviewState)
#include "tst_OverviewState.moc"
