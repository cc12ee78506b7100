/*
 * Runs the composed hub against each web-service system and checks what reaches the service. init
 * opens an emulated bus with controller '2' (a KMX III), sets up the rig for it and starts a local
 * web service whose Responder returns a canned answer chosen by a marker in the request's body or
 * path. Configure must run before FRig->Start(): it writes the system choice to the ini file,
 * creates the hub and stores the access row pointing at that service. Dispense then drives one
 * request, release and end through the bus. Each test reads the result from the requests the
 * service saw, the rows of T_DISPENSING_DATA and the hub's resend and health state.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>
#include <QUrl>

#include "BusMaster.h"
#include "ConnectorRouter.h"
#include "Database.h"
#include "DmsHealth.h"
#include "FreePort.h"
#include "HubRig.h"
#include "KmxBus.h"
#include "NetworkUnits.h"
#include "RecordDelivery.h"
#include "RetryOrderUpdate.h"
#include "SettingStore.h"
#include "SettingsFacade.h"
#include "StubWebService.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "VaudisXConnector.h"
#include "VolvoConnector.h"
#include "VolvoData.h"
#include "WegosConnector.h"
#include "WegosSettings.h"
#include "XmlConnection.h"
#include "XmlConnector.h"
#include "XmlOrderReporter.h"

// Every connector learns the connected system from the program's own start:
// configured only through TarvexFile.ini and the access row the settings
// views store, the composed program releases, stores and books under each
// web-service system against a stub of its service.
class TestHubConnectors : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void busDispensingIsBooked_data();
    void busDispensingIsBooked();
    void vaudisProUnitGetsNoMoreThanOrdered();
    void ecarosRowIsSentAgainThroughTheRouter();
    void confirmedEcarosReportIsShownAndNeverSentAgain();
    void resendPendingSendsFailedRecordsAndHealthFollowsTheService();

private:
    void Configure(TSoftware software);
    // A request of point 2 at controller '2' and its end; true when released.
    bool Dispense(const QString &order, int requestMl, int dispensedMl, bool *released);
    QList<QSqlRecord> Rows() const;

    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TStubWebService> FStub;
};

namespace {

// Wraps content in a SOAP envelope whose response element is the function name plus ".Response",
// e.g. "<n0:_-WEGOS_-RFC_OIL_IMPORT_POS.Response ...>".
QByteArray WegosResponse(const QByteArray &function, const QByteArray &content)
{
    return "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap-env:Body><n0:"
        + function + ".Response xmlns:n0=\"urn:sap-com:document:sap:rfc:functions\">" + content + "</n0:" + function
        + ".Response></soap-env:Body></soap-env:Envelope>";
}

// A GetOrder answer with one item (id 7) of OIL41; init passes "7.50" as the stocks, the ordered
// quantity the VaudisPro test checks against.
QByteArray XmlOrder(const QByteArray &order, const QByteArray &stocks)
{
    return "<MESSAGE><RESULT><RESPONSE><DATA><ORDER><ORDER_NO>" + order
        + "</ORDER_NO><ORDER_TYPE ACTION=\"Normal\"/><ORDER_STATUS>Active</ORDER_STATUS></ORDER><ORDER_ITEM>"
          "<ORDER_ITEM_ID>7</ORDER_ITEM_ID><SPAREPART><SPAREPART_NO>OIL41</SPAREPART_NO><STOCKS TYPE=\"ORDER\">"
        + stocks + "</STOCKS></SPAREPART></ORDER_ITEM></DATA></RESPONSE></RESULT></MESSAGE>";
}

// A successful order lookup with one open order holding a single OIL41 spare part of quantity 9.
QByteArray VaudisXOrder(const QByteArray &order)
{
    return R"({"status":"success","message":{"messageType":"I","message":"ok"},"data":[{"orderNo":")" + order
        + R"(","orderType":"normal","status":"open","orderPositions":{"sparepart":[{"sparepartNo":"1",)"
          R"("sparepartDescription":"OIL41","sparepartQuantity":9}]}}]})";
}

// A request counts once when either its body or its path holds the marker, so a marker found in
// both is not counted twice.
int Count(const TStubWebService &stub, const QByteArray &marker)
{
    int n = 0;
    for (const auto &r : stub.Requests)
        n += (r.Body.contains(marker) || r.Path.contains(marker)) ? 1 : 0;
    return n;
}

} // namespace

void TestHubConnectors::init()
{
    // The bus is opened before the rig's Setup because Setup takes the bus's slave path; the
    // service listens before Configure, which reads its Url.
    FRig = std::make_unique<THubRig>();
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('2', kgKmx3);
    QVERIFY(FRig->Setup(FBus->SlavePath(), 0));
    QVERIFY(FRig->SetPointQuality(3, 2, 41));
    QVERIFY(FRig->SetQualityName(41, QStringLiteral("OIL41")));
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    // The first matching marker decides: the WEGOS and XML systems are recognised by their body,
    // the JSON services by their path, and any other request is answered with "?".
    FStub->Responder = [](const TStubWebService::TRequest &r) -> QByteArray {
        const QString path = QString::fromLatin1(r.Path);
        if (r.Body.contains("_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD"))
            return WegosResponse(
                "_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD", "<EV_SUCCESS>True</EV_SUCCESS><EV_VBELN>4711</EV_VBELN>");
        if (r.Body.contains("_-WEGOS_-RFC_OIL_IMPORT_POS"))
            return WegosResponse("_-WEGOS_-RFC_OIL_IMPORT_POS", "<EV_SUCCESS>true</EV_SUCCESS>");
        if (r.Body.contains("NAME=\"GetOrder\""))
            return XmlOrder("4711", "7.50");
        if (r.Body.contains("NAME=\"UpdateOrder\""))
            return "<MESSAGE><RESULT><RESPONSE><DATA><ORDER_ITEM ORDER_NO=\"4711\"/></DATA></RESPONSE></RESULT>"
                   "</MESSAGE>";
        if (path.contains(QStringLiteral("/token")))
            return R"({"access_token":"tok-1","expires_in":60})";
        if (path.contains(QStringLiteral("/oilmonitoring")))
            return R"({"recordtype":"REC1","returncode":"00","ordernumber":4711})";
        if (path.contains(QStringLiteral("/service/order/")))
            return VaudisXOrder("4711");
        return "?";
    };
}

void TestHubConnectors::cleanup()
{
    // The hub goes first, so it is gone before the service and the bus it talks to are closed.
    FRig.reset();
    FStub.reset();
    FBus.reset();
}

// Ordered by ID, so first() is the oldest stored row; a failed query leaves the list empty.
QList<QSqlRecord> TestHubConnectors::Rows() const
{
    QList<QSqlRecord> rows;
    QSqlQuery q(FRig->Hub().DataModule().Database());
    q.exec(QStringLiteral("SELECT * FROM T_DISPENSING_DATA ORDER BY ID"));
    while (q.next())
        rows.append(q.record());
    return rows;
}

// The system and its access values as the user enters them: the choice in
// TarvexFile.ini, the service row as the settings views and the alive test
// store it. The check mode asks the service.
void TestHubConnectors::Configure(TSoftware software)
{
    // Written before Create so the hub is created with this system and these timings.
    const TIniFile ini = FRig->Ini();
    QVERIFY(ini.WriteString("Administration", "Software", QString::number(software)));
    QVERIFY(ini.WriteString("Administration", "Ordercheck", "0"));
    QVERIFY(ini.WriteString("Administration", "EDV", "1"));
    QVERIFY(ini.WriteString("COM", "Timeout", "30"));
    QVERIFY(ini.WriteString("COM", "Polling", "80"));
    THub &hub = FRig->Create();
    QString error;
    switch (software) {
    case pWegos: {
        // The database is connected only to store the access row and disconnected again, so the
        // hub finds the row at its start as if a user had entered it.
        QVERIFY(hub.DataModule().ConnectDatabase(FRig->Context().Paths().DirUserDataDatabase));
        TWEGOSSettings settings;
        settings.URL = FStub->Url();
        settings.User = QStringLiteral("client-id");
        settings.Pw = QStringLiteral("secret");
        settings.timeout = 5;
        // The packed settings are what is stored; Update writes them into the row and fills error
        // when it fails.
        const TWEGOSSettings packed = settings.Packed();
        QVERIFY2(TSettingStore(hub.DataModule().ConnectionName())
                     .Update([&packed](TSettingRow &row) { packed.ToRow(row); }, &error),
            qPrintable(error));
        hub.DataModule().DisconnectDatabase();
        break;
    }
    case pVolvo: {
        QVERIFY(hub.DataModule().ConnectDatabase(FRig->Context().Paths().DirUserDataDatabase));
        TVOLVO_Data s;
        // The API and token addresses lie under /api and /token, the paths the Responder answers;
        // the token it returns expires after 60.
        s.URL = FStub->Url() + QStringLiteral("/api");
        s.TOKEN_URL = FStub->Url() + QStringLiteral("/token?grant=client/");
        s.Username = QStringLiteral("tarvex");
        s.Password = QStringLiteral("key");
        s.Market_Code = QStringLiteral("DE");
        s.DQP = QStringLiteral("P");
        s.dealer = QStringLiteral("1020");
        s.branch = QStringLiteral("3");
        s.Timeout = 5;
        QVERIFY(hub.Volvo().Protokoll_Volvo_Save(s));
        hub.DataModule().DisconnectDatabase();
        break;
    }
    default: {
        QVERIFY(hub.DataModule().ConnectDatabase(FRig->Context().Paths().DirUserDataDatabase));
        // Every other system used here (VaudisPro, ec@ros, VaudisX) stores an XML connection; only
        // VaudisX gets the "vx" API value.
        const QString api = software == pVaudisX ? QStringLiteral("vx") : QString();
        const TXmlConnection connection { FStub->Url(), QStringLiteral("user"), QStringLiteral("pw"),
            QStringLiteral("Sub"), api };
        QVERIFY2(TSettingStore(hub.DataModule().ConnectionName())
                     .Update([&connection](TSettingRow &row) { connection.ToRow(row); }, &error),
            qPrintable(error));
        hub.DataModule().DisconnectDatabase();
        break;
    }
    }
}

// Sets point 2 of controller '2' to state 1 with the order and requested quantity, then waits up
// to 20 s until a "2F" telegram was received. Returns false on that timeout or when the end is
// never acknowledged; a point that is not released is not an error, it returns true with *released
// false.
bool TestHubConnectors::Dispense(const QString &order, int requestMl, int dispensedMl, bool *released)
{
    TKmxPoint point;
    point.State = 1;
    point.Order = order;
    point.Quantity = requestMl;
    point.Position = QStringLiteral("0002");
    FBus->SetPoint('2', 2, point);
    if (!QTest::qWaitFor([this] { return FBus->CountReceived(QStringLiteral("2F")) >= 1; }, 20000))
        return false;
    *released = FBus->Controller('2')->Points[1].State == 2
        || QTest::qWaitFor([this] { return FBus->Controller('2')->Points[1].State == 2; }, 2000);
    if (!*released)
        return true;
    // Counted before the end is reported, so only an acknowledgement that follows state 3 ends the
    // wait.
    const int acks = FBus->CountReceived(QStringLiteral("2L"));
    point.State = 3;
    point.Quantity = dispensedMl;
    FBus->SetPoint('2', 2, point);
    return QTest::qWaitFor([&] { return FBus->CountReceived(QStringLiteral("2L")) > acks; }, 20000);
}

void TestHubConnectors::busDispensingIsBooked_data()
{
    // booking is the marker the service must see exactly once, mark the expected Xml value of the
    // row; an empty value skips that check.
    QTest::addColumn<int>("software");
    QTest::addColumn<QByteArray>("booking");
    QTest::addColumn<QString>("mark");
    QTest::newRow("WEGOS books with IMPORT_POS") << int(pWegos) << QByteArray("_-WEGOS_-RFC_OIL_IMPORT_POS") << "";
    QTest::newRow("VOLVO GDS books with REC2") << int(pVolvo) << QByteArray("REC2") << "";
    // VaudisPro takes no transfer: its rows wait marked "V".
    QTest::newRow("VaudisPro stores the row marked V") << int(pVaudisPro) << QByteArray() << "V";
    QTest::newRow("ec@ros 2 updates the order") << int(pEcaros) << QByteArray("NAME=\"UpdateOrder\"") << "";
    // VaudisX is checked through its duplicate-order list instead, which must end up empty.
    QTest::newRow("VaudisX keeps no order after its booking") << int(pVaudisX) << QByteArray() << "";
}

void TestHubConnectors::busDispensingIsBooked()
{
    QFETCH(int, software);
    QFETCH(QByteArray, booking);
    QFETCH(QString, mark);
    Configure(static_cast<TSoftware>(software));
    QVERIFY(FRig->Start());
    bool released = false;
    // 2000 ml are requested and 1800 ml dispensed; the order is the 11-digit form of the 4711 the
    // service answers with.
    QVERIFY(Dispense(QStringLiteral("00000004711"), 2000, 1800, &released));
    QVERIFY2(released, qPrintable(FBus->Received().join(' ')));
    QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), 1, 10000);
    // QTRY_COMPARE waits for exactly one booking, so a second one arriving within the wait fails
    // the row.
    if (!booking.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(Count(*FStub, booking), 1, 10000);
    if (!mark.isEmpty())
        QCOMPARE(Rows().first().value("Xml").toString(), mark);
    if (software == pVaudisX)
        QTRY_VERIFY_WITH_TIMEOUT(FRig->Hub().VaudisX().DoppelOrders().Entries().isEmpty(), 5000);
}

void TestHubConnectors::vaudisProUnitGetsNoMoreThanOrdered()
{
    // 7.50 l are ordered: a unit asking for 8 l is refused, 7 l released.
    const quint16 port = FreePort();
    QVERIFY(port != 0);
    // Port and connect setting are written before Configure creates the hub; the bind address can
    // only be set on the created hub.
    QVERIFY(FRig->Ini().WriteString("NETWORK", "UDP", QString::number(port)));
    QVERIFY(FRig->Ini().WriteString("NETWORK", "Connect", "-1"));
    Configure(pVaudisPro);
    FRig->Hub().Units().Link().SetBindAddress(QHostAddress::LocalHost);
    TUnitEmulator unit;
    unit.SetServerPort(port);
    QVERIFY(unit.Listen(port));
    QVERIFY(FRig->Start());
    // The unit reports only once the link knows its server address, otherwise its report would
    // have nowhere to go.
    QTRY_COMPARE_WITH_TIMEOUT(FRig->Hub().Units().Link().ServerIP(), QStringLiteral("127.0.0.1"), 5000);
    QVERIFY(unit.SendReport(QStringLiteral("W1")));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 5000);

    unit.ClearTelegrams();
    QVERIFY(unit.SendOrderWithProduct(QStringLiteral("W1"), 0, QStringLiteral("4711"), 1, 8000, 41, 1));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 10000);
    // Field 3 of the space-separated answer is the verdict; "1" is the refusal of the 8000 ml
    // asked against 7.50 l ordered.
    QCOMPARE(unit.Telegrams().first().split(QLatin1Char(' ')).value(3), QStringLiteral("1"));
}

void TestHubConnectors::ecarosRowIsSentAgainThroughTheRouter()
{
    // A row not yet confirmed goes to the service again on a double-click in
    // the data view, through the router to the connector of its system.
    Configure(pEcaros);
    QVERIFY(FRig->Start());
    bool released = false;
    QVERIFY(Dispense(QStringLiteral("00000004711"), 2000, 1800, &released));
    QVERIFY(released);
    QTRY_COMPARE_WITH_TIMEOUT(Count(*FStub, "NAME=\"UpdateOrder\""), 1, 10000);
    // The first report has ended (confirmed) before the row is set back.
    QTRY_COMPARE_WITH_TIMEOUT(Rows().first().value("Xml").toString(), QStringLiteral("T"), 10000);
    // Without a WHERE clause this sets back every row, which here is the one row just confirmed.
    QSqlQuery(FRig->Hub().DataModule().Database()).exec(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = '-'"));
    QVERIFY(FRig->Hub().Router().Resend(pEcaros, Rows().first()));
    QTRY_COMPARE_WITH_TIMEOUT(Count(*FStub, "NAME=\"UpdateOrder\""), 2, 10000);
}

void TestHubConnectors::confirmedEcarosReportIsShownAndNeverSentAgain()
{
    // The data view refreshes on the bus's request: once the DMS has
    // confirmed a report, a refresh shows the row confirmed. A view that
    // still holds the row as it was before is not trusted: neither its
    // double-click nor "Resend pending" sends the confirmed report again.
    Configure(pEcaros);
    QVERIFY(FRig->Start());
    THub &hub = FRig->Hub();
    QStringList shown;
    // Each refresh appends the first row's Xml (empty when there is no row); the hub as context
    // ends the connection with it.
    connect(&hub.Delivery(), &TRecordDelivery::RecordsChanged, &hub, [&] {
        const QList<QSqlRecord> rows = Rows();
        shown.append(rows.isEmpty() ? QString() : rows.first().value("Xml").toString());
    });
    bool released = false;
    QVERIFY(Dispense(QStringLiteral("00000004711"), 2000, 1800, &released));
    QVERIFY(released);
    QTRY_COMPARE_WITH_TIMEOUT(Rows().value(0).value("Xml").toString(), QStringLiteral("T"), 10000);
    QTRY_VERIFY2_WITH_TIMEOUT(shown.contains(QStringLiteral("T")), qPrintable(shown.join(',')), 5000);
    QCOMPARE(Count(*FStub, "NAME=\"UpdateOrder\""), 1);

    // A copy of the row as a view held it before the confirmation: the database still says
    // confirmed, so neither the router, ResendPending nor a retry object under the reporter may
    // send it.
    QSqlRecord stale = Rows().first();
    stale.setValue(QStringLiteral("Xml"), QStringLiteral("-"));
    hub.Router().Resend(pEcaros, stale);
    QCOMPARE(hub.ResendPending(), 0);
    QVERIFY(hub.Xml().Reporter().findChildren<TRetryOrderUpdate *>().isEmpty());
    QCOMPARE(Count(*FStub, "NAME=\"UpdateOrder\""), 1);
}

void TestHubConnectors::resendPendingSendsFailedRecordsAndHealthFollowsTheService()
{
    // "Resend pending" on the overview: a record whose update failed goes to
    // the service again; one confirmed stays where it is. The health shown
    // beside it follows every exchange with the service.
    Configure(pEcaros);
    QVERIFY(FRig->Start());
    THub &hub = FRig->Hub();
    QVERIFY(!hub.DmsHealth().LastSuccess().isValid());
    bool released = false;
    QVERIFY(Dispense(QStringLiteral("00000004711"), 2000, 1800, &released));
    QVERIFY(released);
    QTRY_COMPARE_WITH_TIMEOUT(Count(*FStub, "NAME=\"UpdateOrder\""), 1, 10000);
    QTRY_VERIFY_WITH_TIMEOUT(hub.DmsHealth().LastSuccess().isValid(), 5000);
    QVERIFY(hub.DmsHealth().LastError().isEmpty());

    // Confirmed: nothing to resend.
    QTRY_VERIFY_WITH_TIMEOUT(QStringList({ "T", "d" }).contains(Rows().first().value("Xml").toString()), 10000);
    QCOMPARE(hub.ResendPending(), 0);

    // Failed while the service answered with errors.
    FStub->Status = 500;
    QVERIFY(QSqlQuery(hub.DataModule().Database()).exec(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = '-'")));
    // The row set back to "-" is the one failed record, so one resend is started and reaches the
    // service as a second UpdateOrder.
    QCOMPARE(hub.ResendPending(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(Count(*FStub, "NAME=\"UpdateOrder\""), 2, 10000);
    QTRY_COMPARE_WITH_TIMEOUT(hub.DmsHealth().LastError(), QStringLiteral("HTTP 500"), 10000);
    QVERIFY(hub.DmsHealth().LastErrorTime().isValid());

    // Another system starts with a clean slate.
    QVERIFY(hub.Settings().SetSoftware(pFile) == TSoftwareSelection::srChanged);
    QVERIFY(!hub.DmsHealth().LastSuccess().isValid());
    QVERIFY(hub.DmsHealth().LastError().isEmpty());
}

QTEST_GUILESS_MAIN(TestHubConnectors)
#include "tst_HubConnectors.moc"
