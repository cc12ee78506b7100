/*
 * Runs a release from end to end. An emulated bus controller or an emulated network unit raises an
 * order request, and TBusMaster or TNetworkUnits hands it to a TConnectorRouter. The registered
 * connector then asks a TStubWebService, and the verdict flows back through the router's sinks to
 * the bus or the unit. Settings are written into the test environment's INI before the engine or
 * the units read them. For pDracar and pRamos, the finished dispensing is then booked as a record
 * and transmitted by a kicked TTransferTimer, which adds a second request at the stub.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "ConnectorRouter.h"
#include "DmsStubs.h"
#include "DracarConnector.h"
#include "FreePort.h"
#include "KmxBus.h"
#include "MaximoConnector.h"
#include "NetworkRelease.h"
#include "NetworkUnits.h"
#include "PendingRequests.h"
#include "RamosConnector.h"
#include "StubWebService.h"
#include "TransferTimer.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "XmlTestEnv.h"

// The whole way through Maximo, DRACAR+ and RAMOS: the emulated controller
// asks for a release, the stub service decides, the controller gets "F...1";
// under DRACAR+ and RAMOS the finished dispensing is then transmitted by the
// transfer timer and its row marked "d".
class TestDmsBusRelease : public QObject
{
    Q_OBJECT

private slots:
    void ReleaseReachesController_data();
    void ReleaseReachesController();
    void RamosUnitGetsVerdict_data();
    void RamosUnitGetsVerdict();
};

namespace {

// Each service's answers for an order that may be served and a record taken.
QByteArray Answer(TSoftware software, const TStubWebService::TRequest &r)
{
    // Picks the reply by software and, for pDracar and pRamos, by whether the body is a transfer
    // or a check, so one responder serves both requests of a run.
    switch (software) {
    case pQNT:
        // The answer echoes the WONUM value taken from the request.
        return MaximoAnswer(RequestValue(r.Body, "WONUM"), "J");
    case pDracar:
        return r.Body.contains("<Transact ") ? DracarTransactAnswer("0", "OK") : DracarCheckAnswer("False");
    default:
        return r.Body.contains("<transmit>") ? RamosAnswer("statuscode", "0") : RamosAnswer("ordercheck", "true");
    }
}

} // namespace

void TestDmsBusRelease::ReleaseReachesController_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("xmlAfter");
    QTest::newRow("Maximo/SAP ERP") << int(pQNT) << QString();
    QTest::newRow("DRACAR+") << int(pDracar) << QString("d");
    QTest::newRow("RAMOS") << int(pRamos) << QString("d");
}

void TestDmsBusRelease::ReleaseReachesController()
{
    QFETCH(int, software);
    QFETCH(QString, xmlAfter);
    const TSoftware dms = static_cast<TSoftware>(software);
    TXmlTestEnv env;
    env.AddQuality(2, 2, 41, "OIL41");
    const TIniFile ini = env.Ini();
    // These INI values are in place before TBusMaster is built and connected.
    ini.WriteString("COM", "Timeout", "30");
    ini.WriteString("COM", "Polling", "80");
    ini.WriteString("ONLINE", "2", "0");
    ini.WriteString("Administration", "Software", QString::number(dms));
    ini.WriteString("Administration", "SiteID", "SITE");

    TStubWebService stub;
    QVERIFY(stub.Listen());
    stub.Responder = [dms](const TStubWebService::TRequest &r) { return Answer(dms, r); };
    const TXmlConnection connection { stub.Url(), "user", "pw", {}, {} };

    TKmxBus bus;
    QVERIFY2(bus.Open(), qPrintable(bus.ErrorText()));
    // Controller '2' with point 2 asks for order 00000004711, quantity 2000, position 0001 by
    // setting state 1.
    bus.AddController('2', kgKmx3);
    TKmxPoint request;
    request.State = 1;
    request.Order = "00000004711";
    request.Quantity = 2000;
    request.Position = "0001";
    bus.SetPoint('2', 2, request);

    TBusMaster engine(env.Context(), env.Connection());
    engine.SetTarvexSoftware(dms);
    TConnectorRouter router;
    // TMaximoConnector and TDracarConnector take the connection through a lambda, while
    // TRamosConnector uses the settings saved through SaveRamosDaten.
    TMaximoConnector maximo(env.Context(), [connection] { return connection; });
    TDracarConnector dracar(env.Context(), env.Connection(), [connection] { return connection; });
    TRamosConnector ramos(env.Context(), env.Connection());
    QVERIFY(ramos.SaveRamosDaten({ stub.Url(), stub.Url(), "user", "pw", "C", "B", "S" }));
    maximo.RegisterWith(router);
    dracar.RegisterWith(router);
    // All three connectors register, so only the software chosen through SetTarvexSoftware and the
    // INI decides which one asks the stub.
    ramos.RegisterWith(router);
    engine.SetOrderRequestDispatcher(&router);
    // Only the bus sink is set, since no units take part here.
    router.SetSinks(&engine, nullptr);
    TTransferTimer timer(env.Connection());
    // pQNT gets the RAMOS handler too, but its case returns before the timer is kicked.
    timer.SetHandler(dms == pDracar ? dracar.TransferHandler() : ramos.TransferHandler());
    QVERIFY(engine.ConnectByUser(bus.SlavePath(), "9600"));

    // The controller must receive exactly one F telegram for controller 2 carrying the order and
    // the position, and the stub exactly one check request.
    QTRY_VERIFY_WITH_TIMEOUT(bus.Received().contains("2F0000000471110001"), 10000);
    QCOMPARE(bus.CountReceived("2F"), 1);
    QCOMPARE(stub.Requests.size(), 1);

    TKmxPoint finished = request;
    // State 4 with a quantity of 2500 reports the dispensing as finished, which adds one record
    // row.
    finished.State = 4;
    finished.Quantity = 2500;
    bus.SetPoint('2', 2, finished);
    QTRY_COMPARE_WITH_TIMEOUT(env.RowCount(), 1, 10000);
    engine.DisconnectByUser();
    if (dms == pQNT) {
        // The cost object of the check reaches the record through qnt.dat.
        QCOMPARE(env.Rows().first().value("CostCentre").toString(), QString("4711000"));
        return;
    }
    // Before the transfer the row is marked "+". After the kick it must reach xmlAfter, with
    // Region set to 1 and a second request at the stub.
    QCOMPARE(env.Rows().first().value("Xml").toString(), QString("+"));
    timer.Kick();
    QTRY_COMPARE_WITH_TIMEOUT(env.Rows().first().value("Xml").toString(), xmlAfter, 10000);
    QCOMPARE(env.Rows().first().value("Region").toString(), QString("1"));
    QCOMPARE(stub.Requests.size(), 2);
    timer.Stop();
}

void TestDmsBusRelease::RamosUnitGetsVerdict_data()
{
    QTest::addColumn<QString>("ordercheck");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("released") << "true"
                              << "2";
    QTest::newRow("refused") << "false"
                             << "1";
}

// A unit asking under RAMOS gets telegram 9 with the verdict of the check.
void TestDmsBusRelease::RamosUnitGetsVerdict()
{
    QFETCH(QString, ordercheck);
    QFETCH(QString, verdict);
    TXmlTestEnv env;
    // FreePort returns 0 when no port was found.
    const quint16 port = FreePort();
    QVERIFY(port != 0);
    const TIniFile ini = env.Ini();
    ini.WriteString("NETWORK", "UDP", QString::number(port));
    ini.WriteString("NETWORK", "Broadcast", "127.0.0.1");

    TStubWebService stub;
    QVERIFY(stub.Listen());
    stub.Answer = RamosAnswer("ordercheck", ordercheck);

    TNetworkUnits units(env.Context(), env.Connection());
    // Binding to localhost keeps the UDP traffic on this host, matching the Broadcast address
    // written above.
    units.Link().SetBindAddress(QHostAddress::LocalHost);
    units.ReadConfiguration();
    units.SetSoftware(pRamos);
    TRamosConnector ramos(env.Context(), env.Connection());
    QVERIFY(ramos.SaveRamosDaten({ stub.Url(), stub.Url(), "user", "pw", "C", "B", "S" }));
    TConnectorRouter router;
    ramos.RegisterWith(router);
    units.SetDispatcher(&router);
    // There is no bus sink: verdicts for units go to the release part of TNetworkUnits.
    router.SetSinks(nullptr, &units.Release());

    TUnitEmulator unit;
    unit.SetServerPort(port);
    QVERIFY(unit.Listen(port));
    units.SetUdpActive(true);
    QTRY_COMPARE_WITH_TIMEOUT(units.Link().ServerIP(), QString("127.0.0.1"), 5000);
    QVERIFY(unit.SendReport("W1"));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 5000);
    // The answer to the report is cleared so that the next telegram counted is the verdict.
    unit.ClearTelegrams();

    QVERIFY(unit.SendOrder("W1", 0, "4711", 1, 2000));
    QTRY_COMPARE_WITH_TIMEOUT(stub.Requests.size(), 1, 5000);
    // The order 4711 reaches the service padded with zeros to nine digits.
    QCOMPARE(RequestValue(stub.Requests.first().Body, "ordernumber"), QString("000004711"));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 10000);
    const QStringList fields = unit.Telegrams().first().split(QLatin1Char(' '));
    QCOMPARE(fields.value(0), QString("9"));
    // Field 0 is the telegram number 9 and field 3 is the verdict: 2 when ordercheck answers true,
    // 1 when it answers false.
    QCOMPARE(fields.value(3), verdict);
    // The pending request's status column reads A after the verdict in both rows.
    QCOMPARE(units.Pending().Cell(0, TPendingRequests::colStatus), QString("A"));
}

QTEST_GUILESS_MAIN(TestDmsBusRelease)
#include "tst_DmsBusRelease.moc"
