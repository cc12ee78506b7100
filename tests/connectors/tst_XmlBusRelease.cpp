/*
 * Runs an order through the whole program in two ways, once from a controller on an emulated
 * serial bus and once from a network unit over UDP. In both, TXmlConnector registers with a
 * TConnectorRouter, which passes release questions to the GetOrder service and returns verdicts to
 * its sinks. The stub answers GetOrder requests with an order and all other requests with an
 * ORDER_ITEM echo. The finished dispensing is then stored as a row, reported, and marked "T" once
 * the report is answered.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "ConnectorRouter.h"
#include "FreePort.h"
#include "KmxBus.h"
#include "NetworkRelease.h"
#include "NetworkUnits.h"
#include "PendingRequests.h"
#include "RecordDelivery.h"
#include "StubWebService.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "UnitRecordCapture.h"
#include "XmlConnector.h"
#include "XmlTestEnv.h"

// The whole way of an ec@ros 2 order: the emulated controller asks for a
// release, the web service decides, the controller gets "F...1"; the finished
// dispensing is stored and reported, and the confirmation marks the row "T".
class TestXmlBusRelease : public QObject
{
    Q_OBJECT

private slots:
    void ReleaseThenConfirmedReport();
    void UnitReleaseThroughService_data();
    void UnitReleaseThroughService();
};

void TestXmlBusRelease::ReleaseThenConfirmedReport()
{
    // The quality OIL41 at controller 3, point 2, article 41 must match the SPAREPART_NO in the
    // stub's answer, or the release is refused.
    TXmlTestEnv env;
    env.AddQuality(3, 2, 41, "OIL41");
    env.SetDealer(3, "DEU", "200", "12345");
    const TIniFile ini = env.Ini();
    ini.WriteString("COM", "Timeout", "30");
    ini.WriteString("COM", "Polling", "80");
    ini.WriteString("ONLINE", "3", "0");
    ini.WriteString("Administration", "Software", QString::number(pEcaros));

    TStubWebService stub;
    QVERIFY(stub.Listen());
    // Requests naming GetOrder get an Active order with item 7 of OIL41 and 7.50 ORDER stocks.
    // Every other request, here the dispensing report, gets an ORDER_ITEM echo, after which the
    // row is expected to read "T".
    stub.Responder = [](const TStubWebService::TRequest &r) -> QByteArray {
        if (r.Body.contains("NAME=\"GetOrder\""))
            return "<MESSAGE><RESULT><RESPONSE><DATA><ORDER><ORDER_NO>10090988</ORDER_NO><ORDER_TYPE "
                   "ACTION=\"Normal\"/>"
                   "<ORDER_STATUS>Active</ORDER_STATUS></ORDER><ORDER_ITEM><ORDER_ITEM_ID>7</ORDER_ITEM_ID><SPAREPART>"
                   "<SPAREPART_NO>OIL41</SPAREPART_NO><STOCKS TYPE=\"ORDER\">7.50</STOCKS></SPAREPART></ORDER_ITEM>"
                   "</DATA></RESPONSE></RESULT></MESSAGE>";
        return "<MESSAGE><RESULT><RESPONSE><DATA><ORDER_ITEM "
               "ORDER_NO=\"10090988\"/></DATA></RESPONSE></RESULT></MESSAGE>";
    };

    TKmxBus bus;
    QVERIFY2(bus.Open(), qPrintable(bus.ErrorText()));
    // Controller '2' of kind kgKmx3 is added. Its point 2 is set to state 1 with order "
    // 10090988", quantity 2000 and position "0001".
    bus.AddController('2', kgKmx3);
    TKmxPoint request;
    request.State = 1;
    request.Order = "   10090988";
    request.Quantity = 2000;
    request.Position = "0001";
    bus.SetPoint('2', 2, request);

    // The wiring: the connector registers with the router, the engine sends its release questions
    // to the router, and verdicts go to the engine (there is no unit sink here). Reports are
    // delivered through the engine's capture.
    TBusMaster engine(env.Context(), env.Connection());
    TXmlConnector connector(env.Context(), env.Connection());
    connector.SetSoftware(pEcaros);
    connector.SetTransferData(true);
    connector.SetConnection({ stub.Url(), "user", "pw", {}, {} });
    TConnectorRouter router;
    connector.RegisterWith(router);
    engine.SetOrderRequestDispatcher(&router);
    router.SetSinks(&engine, nullptr);
    connector.RegisterDelivery(engine.Capture().Delivery());
    // The engine opens the bus's slave path at 9600 baud.
    QVERIFY(engine.ConnectByUser(bus.SlavePath(), "9600"));

    // The release telegram is "2F", the order "   10090988", the flag 1 and the position "0001".
    // CountReceived shows it was sent only once.
    QTRY_VERIFY_WITH_TIMEOUT(bus.Received().contains("2F   1009098810001"), 10000);
    QCOMPARE(bus.CountReceived("2F"), 1);

    // Switching the point to state 4 with quantity 2500 makes the controller report a finished
    // dispensing.
    TKmxPoint finished = request;
    finished.State = 4;
    finished.Quantity = 2500;
    bus.SetPoint('2', 2, finished);
    QTRY_COMPARE_WITH_TIMEOUT(env.RowCount(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(env.Rows().first().value("Xml").toString(), QString("T"), 10000);
    const QSqlRecord row = env.Rows().first();
    // The row keeps item 7 from the GetOrder answer. Quantity 2500 is stored as Volume 2.5.
    // OrderStocks is 7.50 + 2.5 = 10.0, and the report carries ">10.00</STOCKS>".
    QCOMPARE(row.value("OrderItemID").toString(), QString("7"));
    QCOMPARE(row.value("OrderStocks").toDouble(), 10.0);
    QCOMPARE(row.value("Volume").toDouble(), 2.5);
    QVERIFY(stub.Requests.last().Body.contains(">10.00</STOCKS>"));
    engine.DisconnectByUser();
}

void TestXmlBusRelease::UnitReleaseThroughService_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("verdict");
    // The verdict is the value of telegram field 3: "2" releases and "1" refuses.
    QTest::newRow("active order releases") << QByteArray("Active") << QString("2");
    QTest::newRow("closed order refuses") << QByteArray("Closed") << QString("1");
}

// A unit's release question under ec@ros 2 goes through the router to the
// GetOrder service, and the verdict comes back to the unit as telegram 9.
void TestXmlBusRelease::UnitReleaseThroughService()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, verdict);
    TXmlTestEnv env;
    env.AddQuality(1, 1, 11, "OIL11");
    QSqlQuery(env.Db()).exec("INSERT INTO T_KMX_XML (KMX, Country, Region, Dealer) VALUES (101, 'DEU', '200', '1')");
    // FreePort returns 0 when it finds no port, and the test stops there.
    const quint16 port = FreePort();
    QVERIFY(port != 0);
    const TIniFile ini = env.Ini();
    // Both the unit link and the emulator use this UDP port, and broadcasts stay on loopback.
    ini.WriteString("NETWORK", "UDP", QString::number(port));
    ini.WriteString("NETWORK", "Broadcast", "127.0.0.1");

    TStubWebService stub;
    QVERIFY(stub.Listen());
    const QByteArray orderAnswer =
        "<MESSAGE><RESULT><RESPONSE><DATA><ORDER><ORDER_NO>4711</ORDER_NO><ORDER_TYPE ACTION=\"Normal\"/>"
        "<ORDER_STATUS>"
        + status
        + "</ORDER_STATUS></ORDER><ORDER_ITEM><ORDER_ITEM_ID>7</ORDER_ITEM_ID><SPAREPART>"
          "<SPAREPART_NO>OIL11</SPAREPART_NO><STOCKS TYPE=\"ORDER\">7.50</STOCKS></SPAREPART></ORDER_ITEM>"
          "</DATA></RESPONSE></RESULT></MESSAGE>";
    stub.Responder = [orderAnswer](const TStubWebService::TRequest &r) -> QByteArray {
        if (r.Body.contains("NAME=\"GetOrder\""))
            return orderAnswer;
        return "<MESSAGE><RESULT><RESPONSE><DATA><ORDER_ITEM ORDER_NO=\"4711\"/></DATA></RESPONSE></RESULT></MESSAGE>";
    };

    // The unit side mirrors the bus test. Verdicts go to units.Release(), the bus sink is null,
    // and reports are delivered through units.Records().
    TNetworkUnits units(env.Context(), env.Connection());
    units.Link().SetBindAddress(QHostAddress::LocalHost);
    units.ReadConfiguration();
    units.SetSoftware(pEcaros);
    TXmlConnector connector(env.Context(), env.Connection());
    connector.SetSoftware(pEcaros);
    connector.SetConnection({ stub.Url(), "user", "pw", {}, {} });
    TConnectorRouter router;
    connector.RegisterWith(router);
    connector.RegisterDelivery(units.Records().Delivery());
    units.SetDispatcher(&router);
    router.SetSinks(nullptr, &units.Release());

    TUnitEmulator unit;
    unit.SetServerPort(port);
    QVERIFY(unit.Listen(port));
    units.SetUdpActive(true);
    QTRY_COMPARE_WITH_TIMEOUT(units.Link().ServerIP(), QString("127.0.0.1"), 5000);
    QVERIFY(unit.SendReport("W1"));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 5000);
    unit.ClearTelegrams();

    // The unit asks for order 4711. Exactly one GetOrder request must reach the stub before the
    // verdict comes back as telegram 9.
    QVERIFY(unit.SendOrder("W1", 0, "4711", 1, 2000));
    QTRY_COMPARE_WITH_TIMEOUT(stub.Requests.size(), 1, 5000);
    QVERIFY(stub.Requests.first().Body.contains("4711"));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 10000);
    const QStringList fields = unit.Telegrams().first().split(QLatin1Char(' '));
    QCOMPARE(fields.value(0), QString("9"));
    QCOMPARE(fields.value(3), verdict);
    // The pending request shows status "A" whether the order was released or refused.
    QCOMPARE(units.Pending().Cell(0, TPendingRequests::colStatus), QString("A"));
    // The closed order ends the test here, because no dispensing follows a refusal.
    if (verdict != "2")
        return;

    // The finished dispensing is stored at once, acknowledged with status 3
    // and reported; the confirmation marks the row "T".
    unit.ClearTelegrams();
    // The same order sent with 1 instead of 0 and 2500 is the finished dispensing. It is answered
    // with "3" in field 3, and RowCount is already 1 without waiting, because the row is stored
    // before the report goes out.
    QVERIFY(unit.SendOrder("W1", 1, "4711", 1, 2500));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 10000);
    QCOMPARE(unit.Telegrams().first().split(QLatin1Char(' ')).value(3), QString("3"));
    QCOMPARE(env.RowCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(env.Rows().first().value("Xml").toString(), QString("T"), 10000);
    QCOMPARE(env.Rows().first().value("Volume").toDouble(), 2.5);
    const int reports = stub.Requests.size();

    // A row marked as not transferred is sent again by the data view's double-click.
    QSqlQuery(env.Db()).exec("UPDATE T_DISPENSING_DATA SET Xml = '-'");
    QVERIFY(router.Resend(pEcaros, env.Rows().first()));
    QTRY_COMPARE_WITH_TIMEOUT(stub.Requests.size(), reports + 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(env.Rows().first().value("Xml").toString(), QString("T"), 10000);
    QCOMPARE(env.RowCount(), 1);
}

QTEST_GUILESS_MAIN(TestXmlBusRelease)
#include "tst_XmlBusRelease.moc"
