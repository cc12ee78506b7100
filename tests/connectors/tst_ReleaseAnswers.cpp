/*
 * Checks, for each of the four web-service DMS types (ec@ros XML, Maximo, DRACAR+, RAMOS), the
 * exact telegram and status text a point or unit gets after an order check. Every case builds a
 * fresh environment and a stub whose Responder builds that service's answer from the request. It
 * then registers all four connectors with one router. PointAnswer sends a KMX III request telegram
 * into a TBusMaster and reads its send list and status output. UnitAnswer has a TUnitRig unit send
 * an order and reads the telegram 9 it gets back and the release status text. Both expect the stub
 * to log exactly one request.
 */
#include <QTest>

#include "DmsStubs.h"
#include "DmsTestSupport.h"
#include "DracarConnector.h"
#include "MaximoConnector.h"
#include "RamosConnector.h"
#include "StubWebService.h"
#include "XmlConnector.h"

// The answer a controller point and a unit get from each web-service DMS,
// byte for byte: the "F" telegram the bus queues with the status text it
// shows, and telegram 9 with the unit's status text. Orders arrive in odd
// forms (leading blanks, short, position "0000"); every connector must answer
// with the order and position the way they were asked.
class TestReleaseAnswers : public QObject
{
    Q_OBJECT

private slots:
    void PointAnswer_data();
    void PointAnswer();
    void UnitAnswer_data();
    void UnitAnswer();
};

namespace {

// KMX III release request of address '2' (KMX 3), point 2.
QString Kmx3Request(const QString &order, const QString &position)
{
    // Order and position are put into the telegram exactly as given, so blanks, short numbers and
    // position "0000" reach the connectors unchanged.
    return ">2i121" + order + position + "002000" + "0000" + "011220" + "1130";
}

QByteArray GetOrderAnswer(const QString &order, const QString &status)
{
    // Lists parts OIL41 and OIL11, the qualities PrepareEnv sets up. Answer passes "Active" to
    // release and "Closed" to refuse.
    return ("<MESSAGE><RESULT><RESPONSE><DATA><ORDER><ORDER_NO>" + order
        + "</ORDER_NO><ORDER_TYPE ACTION=\"Normal\"/><ORDER_STATUS>" + status
        + "</ORDER_STATUS></ORDER>"
          "<ORDER_ITEM><ORDER_ITEM_ID>7</ORDER_ITEM_ID><SPAREPART><SPAREPART_NO>OIL41</SPAREPART_NO>"
          "<STOCKS TYPE=\"ORDER\">7.50</STOCKS></SPAREPART></ORDER_ITEM>"
          "<ORDER_ITEM><ORDER_ITEM_ID>8</ORDER_ITEM_ID><SPAREPART><SPAREPART_NO>OIL11</SPAREPART_NO>"
          "<STOCKS TYPE=\"ORDER\">7.50</STOCKS></SPAREPART></ORDER_ITEM>"
          "</DATA></RESPONSE></RESULT></MESSAGE>")
        .toUtf8();
}

// Each service's answer to an order check, releasing or refusing the order asked for.
QByteArray Answer(TSoftware software, bool release, const TStubWebService::TRequest &r)
{
    switch (software) {
    case pQNT:
        // Maximo's answer repeats the WONUM from the request and carries "J" or "N".
        return MaximoAnswer(RequestValue(r.Body, "WONUM"), release ? "J" : "N");
    case pDracar:
        // For DRACAR+ a release maps to "False" and a refusal to "True".
        return DracarCheckAnswer(release ? "False" : "True");
    case pRamos:
        return RamosAnswer("ordercheck", release ? "true" : "false");
    default:
        // For the XML service the order number is taken from the VALUE after NAME="ORDER_NO" in
        // the request body and echoed in the answer.
        return GetOrderAnswer(QString::fromUtf8(r.Body).section("NAME=\"ORDER_NO\" VALUE=\"", 1).section('"', 0, 0),
            release ? "Active" : "Closed");
    }
}

// The four web-service connectors of one environment on one router.
struct TConnectors
{
    TConnectors(TXmlTestEnv &env, const TXmlConnection &connection)
        : Xml(env.Context(), env.Connection())
        , Maximo(env.Context(), [connection] { return connection; })
        , Dracar(env.Context(), env.Connection(), [connection] { return connection; })
        , Ramos(env.Context(), env.Connection())
    {
        Xml.SetSoftware(pEcaros);
        Xml.SetConnection(connection);
        // Both RAMOS URLs are the stub's URL. The Responder answers by DMS type and not by path,
        // so one URL serves order checks.
        Ramos.SaveRamosDaten({ connection.Url, connection.Url, "user", "pw", "C", "B", "S" });
    }

    // The order of this list is the order RegisterWith is called in the tests.
    QList<TDmsConnector *> All() { return { &Xml, &Maximo, &Dracar, &Ramos }; }

    TXmlConnector Xml;
    TMaximoConnector Maximo;
    TDracarConnector Dracar;
    TRamosConnector Ramos;
};

void PrepareEnv(TXmlTestEnv &env, TSoftware software)
{
    // Dealers and qualities for both KMX addresses used in the tests. The Software entry tells the
    // environment which DMS is selected.
    env.AddQuality(3, 2, 41, "OIL41");
    env.AddQuality(1, 1, 11, "OIL11");
    env.SetDealer(1, "DEU", "200", "12345");
    env.SetDealer(3, "DEU", "200", "12345");
    env.Ini().WriteString("Administration", "Software", QString::number(software));
    env.Ini().WriteString("Administration", "SiteID", "SITE");
}

} // namespace

void TestReleaseAnswers::PointAnswer_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("release");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("position");
    QTest::addColumn<QString>("telegram");
    QTest::addColumn<QString>("status");

    QTest::newRow("ec@ros blanks") << int(pEcaros) << true << "   10090988"
                                   << "0001"
                                   << "2F   1009098810001"
                                   << "ADR [2][2] = XML Order Check OK";
    QTest::newRow("ec@ros short, position 0000") << int(pEcaros) << true << "4711       "
                                                 << "0000"
                                                 << "2F4711       10000"
                                                 << "ADR [2][2] = XML Order Check OK";
    QTest::newRow("ec@ros refused") << int(pEcaros) << false << "00000004711"
                                    << "0003"
                                    << "2F0000000471100003"
                                    << "ADR [2][2] = Order Status <> New or Active";
    QTest::newRow("Maximo blanks") << int(pQNT) << true << "   10090988"
                                   << "0001"
                                   << "2F   1009098810001"
                                   << "ADR [2][2] = Order Check OK";
    QTest::newRow("Maximo zeros, position 0000") << int(pQNT) << true << "00000004711"
                                                 << "0000"
                                                 << "2F0000000471110000"
                                                 << "ADR [2][2] = Order Check OK";
    QTest::newRow("Maximo refused") << int(pQNT) << false << "4711       "
                                    << "0002"
                                    << "2F4711       00002"
                                    << "ADR [2][2] = Order [4711] check FALSE";
    QTest::newRow("DRACAR+ blanks") << int(pDracar) << true << "   10090988"
                                    << "0001"
                                    << "2F   1009098810001"
                                    << "ADR [2][2] = Order [10090988] check OK";
    QTest::newRow("DRACAR+ short, position 0000") << int(pDracar) << true << "4711       "
                                                  << "0000"
                                                  << "2F4711       10000"
                                                  << "ADR [2][2] = Order [4711] check OK";
    QTest::newRow("DRACAR+ refused") << int(pDracar) << false << "00000004711"
                                     << "0003"
                                     << "2F0000000471100003"
                                     << "ADR [2][2] = Order [4711] check FALSE";
    QTest::newRow("RAMOS blanks") << int(pRamos) << true << "   10090988"
                                  << "0001"
                                  << "2F   1009098810001"
                                  << "ADR [2][2] = Order [10090988] check OK";
    QTest::newRow("RAMOS zeros, position 0000") << int(pRamos) << true << "00000004711"
                                                << "0000"
                                                << "2F0000000471110000"
                                                << "ADR [2][2] = Order [00000004711] check OK";
    QTest::newRow("RAMOS refused") << int(pRamos) << false << "4711       "
                                   << "0002"
                                   << "2F4711       00002"
                                   << "ADR [2][2] = Order [4711] check FALSE";
}

void TestReleaseAnswers::PointAnswer()
{
    QFETCH(int, software);
    QFETCH(bool, release);
    QFETCH(QString, order);
    QFETCH(QString, position);
    QFETCH(QString, telegram);
    QFETCH(QString, status);
    const TSoftware dms = static_cast<TSoftware>(software);
    TXmlTestEnv env;
    PrepareEnv(env, dms);
    TStubWebService stub;
    QVERIFY(stub.Listen());
    stub.Responder = [dms, release](const TStubWebService::TRequest &r) { return Answer(dms, release, r); };

    TBusMaster engine(env.Context(), env.Connection());
    engine.SetTarvexSoftware(dms);
    TConnectorRouter router;
    // The connection holds the stub URL, user, password and two empty fields.
    TConnectors connectors(env, { stub.Url(), "user", "pw", {}, {} });
    for (TDmsConnector *connector : connectors.All()) {
        connector->RegisterWith(router);
    }
    engine.SetOrderRequestDispatcher(&router);
    // The engine passes order requests to the router, and the router sends answers back to the
    // engine. No second sink is given for this point path.
    router.SetSinks(&engine, nullptr);

    engine.DataTelegram(Kmx3Request(order, position), true);
    // Waits up to 10 s because the answer only arrives after the HTTPS round trip through the
    // connector.
    QTRY_VERIFY_WITH_TIMEOUT(!engine.State().SENDELISTE.IsEmpty(), 10000);
    // Telegram is "2F" + order as asked + "1" or "0" + position. For example "   10090988" + "1" +
    // "0001" gives "2F   1009098810001".
    QCOMPARE(engine.State().SENDELISTE.Items(), Fresh({ telegram }));
    // The status text differs by DMS. ec@ros and Maximo use fixed texts on success, DRACAR+ drops
    // blanks and leading zeros ("00000004711" becomes "4711"), and RAMOS drops blanks but keeps
    // zeros.
    QCOMPARE(engine.State().FStatusAusgabe, status);
    QCOMPARE(stub.Requests.size(), 1);
}

void TestReleaseAnswers::UnitAnswer_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("release");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("telegram");
    QTest::addColumn<QString>("status");

    QTest::newRow("ec@ros zeros") << int(pEcaros) << true << "00004711" << 1 << "9 127.0.0.1 W1 2 00004711 1 97D3"
                                  << "ADR [W1][1] = XML Order Check OK";
    QTest::newRow("ec@ros short, position 0") << int(pEcaros) << true << "4711" << 0 << "9 127.0.0.1 W1 2 4711 0 4A81"
                                              << "ADR [W1][1] = XML Order Check OK";
    QTest::newRow("ec@ros refused") << int(pEcaros) << false << "4711" << 3 << "9 127.0.0.1 W1 1 4711 3 4A95"
                                    << "ADR [W1][1] = Order Status <> New or Active";
    QTest::newRow("Maximo zeros") << int(pQNT) << true << "00004711" << 1 << "9 127.0.0.1 W1 2 00004711 1 97D3"
                                  << "ADR [W1][1] = Order Check OK";
    QTest::newRow("Maximo refused") << int(pQNT) << false << "4711" << 0 << "9 127.0.0.1 W1 1 4711 0 BA95"
                                    << "ADR [W1][1] = Order [4711] check FALSE";
    QTest::newRow("DRACAR+ zeros") << int(pDracar) << true << "00004711" << 1 << "9 127.0.0.1 W1 2 4711 1 DA80"
                                   << "ADR [W1][1] = Order [4711] check OK";
    QTest::newRow("DRACAR+ refused, position 0")
        << int(pDracar) << false << "4711" << 0 << "9 127.0.0.1 W1 1 4711 0 BA95"
        << "ADR [W1][1] = Order [4711] check FALSE";
    QTest::newRow("RAMOS zeros") << int(pRamos) << true << "00004711" << 1 << "9 127.0.0.1 W1 2 00004711 1 97D3"
                                 << "ADR [W1][1] = Order [00004711] check OK";
    QTest::newRow("RAMOS refused, position 0") << int(pRamos) << false << "4711" << 0 << "9 127.0.0.1 W1 1 4711 0 BA95"
                                               << "ADR [W1][1] = Order [4711] check FALSE";
}

void TestReleaseAnswers::UnitAnswer()
{
    QFETCH(int, software);
    QFETCH(bool, release);
    QFETCH(QString, order);
    QFETCH(int, position);
    QFETCH(QString, telegram);
    QFETCH(QString, status);
    const TSoftware dms = static_cast<TSoftware>(software);
    TXmlTestEnv env;
    PrepareEnv(env, dms);
    TStubWebService stub;
    QVERIFY(stub.Listen());
    // Same Responder as PointAnswer, so unit and point cases get identical service answers.
    stub.Responder = [dms, release](const TStubWebService::TRequest &r) { return Answer(dms, release, r); };

    TUnitRig rig(env, dms);
    TConnectors connectors(env, { stub.Url(), "user", "pw", {}, {} });
    for (TDmsConnector *connector : connectors.All()) {
        connector->RegisterWith(rig.Router());
    }
    // The unit W1 must be started before it can send an order.
    QVERIFY(rig.Start("W1"));

    QVERIFY(rig.Unit().SendOrder("W1", 0, order, position, 2000));
    // The 10 s wait covers the HTTPS round trip. Exactly one telegram must arrive, so a second
    // answer to the same order would fail the check.
    QTRY_COMPARE_WITH_TIMEOUT(rig.Unit().Telegrams().size(), 1, 10000);
    QCOMPARE(rig.Unit().Telegrams().first(), telegram);
    // The unit status text follows the same per-DMS rules as the point status, with "W1" and point
    // 1 in the ADR prefix.
    QCOMPARE(rig.Units().Release().LastStatusText(), status);
    QCOMPARE(stub.Requests.size(), 1);
}

QTEST_GUILESS_MAIN(TestReleaseAnswers)
#include "tst_ReleaseAnswers.moc"
