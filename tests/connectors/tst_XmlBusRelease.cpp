#include <QSignalSpy>
#include <QTest>

#include "FrmVerbindung.h"
#include "KmxBus.h"
#include "StubWebService.h"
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
};

void TestXmlBusRelease::ReleaseThenConfirmedReport()
{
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
    bus.AddController('2', kgKmx3);
    TKmxPoint request;
    request.State = 1;
    request.Order = "   10090988";
    request.Quantity = 2000;
    request.Position = "0001";
    bus.SetPoint('2', 2, request);

    TFormVerbindung engine(env.Context(), env.Connection());
    TXmlConnector connector(env.Context(), env.Connection());
    connector.SetSoftware(pEcaros);
    connector.SetTransferData(true);
    connector.SetConnection({ stub.Url(), "user", "pw", {}, {} });
    connector.AttachSerialLink(engine);
    QVERIFY(engine.ConnectByUser(bus.SlavePath(), "9600"));

    QTRY_VERIFY_WITH_TIMEOUT(bus.Received().contains("2F   1009098810001"), 10000);
    QCOMPARE(bus.CountReceived("2F"), 1);

    TKmxPoint finished = request;
    finished.State = 4;
    finished.Quantity = 2500;
    bus.SetPoint('2', 2, finished);
    QTRY_COMPARE_WITH_TIMEOUT(env.RowCount(), 1, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(env.Rows().first().value("Xml").toString(), QString("T"), 10000);
    const QSqlRecord row = env.Rows().first();
    QCOMPARE(row.value("OrderItemID").toString(), QString("7"));
    QCOMPARE(row.value("OrderStocks").toDouble(), 10.0);
    QCOMPARE(row.value("Volume").toDouble(), 2.5);
    QVERIFY(stub.Requests.last().Body.contains(">10.00</STOCKS>"));
    engine.DisconnectByUser();
}

QTEST_GUILESS_MAIN(TestXmlBusRelease)
#include "tst_XmlBusRelease.moc"
