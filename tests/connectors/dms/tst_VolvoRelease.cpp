/*
 * Runs the Volvo connector end to end against one local stub that answers both token requests and
 * oil-monitoring posts. init installs a responder that checks each token request's query
 * credentials, JWT and Authorization header, hands out numbered tokens, and accepts oil posts only
 * when they carry the newest token. Accepted oil bodies go into FBodies, and every refusal
 * increments FRejected. Each test builds a connector, stores its settings through Configure, and
 * then drives it through a bus rig, a unit rig or direct calls before asserting on what the stub
 * received. All fixtures are rebuilt in init and dropped in cleanup, so one test's state never
 * reaches the next.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "ConnectorRouter.h"
#include "DmsTestSupport.h"
#include "IniFile.h"
#include "JwtCheck.h"
#include "KmxBus.h"
#include "NetworkUnits.h"
#include "PendingRequests.h"
#include "RecordDelivery.h"
#include "StubWebService.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "UnitRecordCapture.h"
#include "VerdictTap.h"
#include "VolvoConnector.h"
#include "XmlTestEnv.h"

// Volvo GDS end to end against a stub of the token and oil-monitoring
// services that verifies the JWT and the bearer token itself.
class TestVolvoRelease : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void BusValidateThenBooking_data();
    void BusValidateThenBooking();
    void UnitReleaseAndDuplicateDropped();
    void OneRequestAtATime();
    void NoTokenRefuses();
    void SettingsRoundTrip();

private:
    // Saves the stub-based settings into the connector, prepares its alive-test data and selects
    // pVolvo; every test calls this before using the connector.
    void Configure(TVolvoConnector &connector);

    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    // Return code the stub puts into each accepted oil-monitoring answer; BusValidateThenBooking
    // sets it per data row.
    QByteArray FReturnCode = "00";
    // When true, the stub refuses every token request, however well formed.
    bool FTokenRefused = false;
    // Counts token and oil requests the stub turned down; the success paths expect it to stay 0.
    int FRejected = 0;
    // Tokens handed out in order (tok-1, tok-2, ...); an oil post is accepted only with the last
    // one as bearer.
    QStringList FIssued;
    // Parsed JSON of each accepted oil-monitoring post, in arrival order.
    QList<QJsonObject> FBodies;
};

namespace {

// Contains an ampersand and a space, so the token URL must percent-encode it; the stub fully
// decodes the query before comparing.
const char *PASSWORD = "Api&Key 1";

} // namespace

void TestVolvoRelease::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    // The same test object runs every function and data row, so each stub-observed field is reset
    // here.
    FReturnCode = "00";
    FTokenRefused = false;
    FRejected = 0;
    FIssued.clear();
    FBodies.clear();
    FStub->Responder = [this](const TStubWebService::TRequest &r) -> QByteArray {
        const QUrl url(QString::fromLatin1(r.Path));
        // Token branch: credentials come from the query string, and the request body is the JWT,
        // verified with the decoded password as key.
        if (url.path().endsWith("/token")) {
            const QUrlQuery query(url);
            const QString user = query.queryItemValue("username", QUrl::FullyDecoded);
            const QString password = query.queryItemValue("password", QUrl::FullyDecoded);
            const TJwtCheck jwt = TJwtCheck::Verify(r.Body, password.toUtf8());
            // A token is granted only if the kid header equals the password, username and iss both
            // equal the user, exp minus iat is 86400 seconds (one day), and the Authorization
            // header is "Bearer " plus the same JWT.
            const bool ok = !FTokenRefused && password == PASSWORD && jwt.Valid
                && jwt.Header.value("kid").toString() == password && jwt.Claims.value("username").toString() == user
                && jwt.Claims.value("iss").toString() == user
                && jwt.Claims.value("exp").toInteger() - jwt.Claims.value("iat").toInteger() == 86400
                && r.Headers.value("authorization") == "Bearer " + r.Body;
            if (!ok) {
                ++FRejected;
                return R"({"error":"invalid_client"})";
            }
            // The first grant yields tok-1, the second tok-2, because the number is the list size
            // after appending.
            FIssued << QString("tok-%1").arg(FIssued.size() + 1);
            return R"({"access_token":")" + FIssued.last().toLatin1() + R"(","expires_in":60})";
        }
        // Any path not ending in /token counts as an oil call. It must hit the dealer 1020
        // endpoint set by Configure and carry the most recent token, otherwise the answer is
        // returncode 99.
        const QByteArray bearer = r.Headers.value("authorization");
        if (FIssued.isEmpty() || bearer != "Bearer " + FIssued.last().toLatin1()
            || !url.path().endsWith("/api/DEP/1020/oilmonitoring")) {
            ++FRejected;
            return R"({"returncode":"99"})";
        }
        FBodies << QJsonDocument::fromJson(r.Body).object();
        return R"({"recordtype":"REC1","returncode":")" + FReturnCode + R"(","ordernumber":1})";
    };
}

void TestVolvoRelease::cleanup()
{
    // Destroys the stub before the environment, the reverse of creation in init.
    FStub.reset();
    FEnv.reset();
}

void TestVolvoRelease::Configure(TVolvoConnector &connector)
{
    TVOLVO_Data s;
    s.URL = FStub->Url() + "/api";
    // The trailing slash here is removed in storage: SettingsRoundTrip reads this value back from
    // the soapaction column without it.
    s.TOKEN_URL = FStub->Url() + "/token?grant=client/";
    s.Username = "tarvex";
    s.Password = PASSWORD;
    s.Market_Code = "DE";
    s.DQP = "P";
    s.dealer = "1020";
    s.branch = "3";
    s.Timeout = 5;
    QVERIFY(connector.Protokoll_Volvo_Save(s));
    QVERIFY(connector.DisplayAliveTestData());
    connector.SetSoftware(pVolvo);
}

void TestVolvoRelease::BusValidateThenBooking_data()
{
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<QString>("flag");
    // Code 00 makes the bus receive release flag 1, and code 94 makes it receive 0.
    QTest::newRow("00 releases") << QByteArray("00") << "1";
    QTest::newRow("94 refuses") << QByteArray("94") << "0";
}

void TestVolvoRelease::BusValidateThenBooking()
{
    QFETCH(QByteArray, code);
    QFETCH(QString, flag);
    FReturnCode = code;
    FEnv->AddQuality(3, 2, 41, "OIL41");
    TKmxPoint request;
    request.State = 1;
    request.Order = "00000012345";
    request.Quantity = 3000;
    request.Position = "0010";
    TBusRig rig(*FEnv, pVolvo, request);
    TVolvoConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector);
    connector.RegisterWith(rig.Router());
    connector.RegisterDelivery(rig.Engine().Capture().Delivery());
    QVERIFY2(rig.Connect(), qPrintable(rig.ErrorText()));
    TKmxBus &bus = rig.Bus();

    // The expected bus answer is 2F, the 11-digit order, the release flag and position 0010, e.g.
    // 2F00000012345 1 0010 run together.
    QTRY_VERIFY_WITH_TIMEOUT(bus.Received().contains("2F00000012345" + flag + "0010"), 10000);
    QCOMPARE(FRejected, 0);
    QCOMPARE(FBodies.size(), 1);
    // Validation sends REC1. Order 00000012345 becomes the JSON number 12345 and branch "3"
    // becomes 3, while the dealer stays a string; the keys appear sorted because QJsonObject
    // orders them.
    QCOMPARE(QJsonDocument(FBodies.first()).toJson(QJsonDocument::Compact),
        QByteArray(R"({"branch":3,"dealer":"1020","ordernumber":12345,"recordtype":"REC1"})"));
    const TIniFile xmlDat(FEnv->Context().Paths().DirUserData + "xml.dat");
    // xml.dat gets the order number only when the order was released.
    QCOMPARE(xmlDat.ReadString("22", "ORDER_NO"), flag == "1" ? QString("12345") : QString());
    // The order is remembered as asked (order@quality name) until its booking is sent.
    QCOMPARE(connector.DoppelOrders().Entries(), QStringList { "12345@OIL41" });

    TKmxPoint finished = request;
    finished.State = 3;
    // Quantity 4250 is expected to book as 4.3: read as 4.25, then rounded to one decimal the way
    // tst_VolvoRest's Rounding cases expect.
    finished.Quantity = 4250;
    bus.SetPoint('2', 2, finished);
    QTRY_COMPARE_WITH_TIMEOUT(FBodies.size(), 2, 10000);
    const QJsonObject booking = FBodies.last();
    QCOMPARE(booking.value("recordtype").toString(), QString("REC2"));
    QCOMPARE(booking.value("ordernumber").toInteger(), 12345);
    QCOMPARE(booking.value("quantity").toDouble(), 4.3);
    QCOMPARE(booking.value("partoperation").toString(), QString("OIL41 long"));
    // Sending the booking clears the duplicate entry, so the order could be asked for again.
    QVERIFY(connector.DoppelOrders().Entries().isEmpty());
    QCOMPARE(FRejected, 0);
    // Exactly one record row is expected to be written once the booking completes.
    QTRY_COMPARE_WITH_TIMEOUT(FEnv->RowCount(), 1, 5000);
}

void TestVolvoRelease::UnitReleaseAndDuplicateDropped()
{
    FEnv->AddQuality(1, 1, 11, "OIL11");
    TUnitRig rig(*FEnv, pVolvo);
    TVolvoConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector);
    connector.RegisterWith(rig.Router());
    connector.RegisterDelivery(rig.Units().Records().Delivery());
    QVERIFY(rig.Start("W1"));
    TUnitEmulator &unit = rig.Unit();

    QVERIFY(unit.SendOrder("W1", 0, "777", 1, 2000));
    // The unit's reply is a space-separated telegram; only fields 0 and 3 are checked.
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 10000);
    const QStringList fields = unit.Telegrams().first().split(QLatin1Char(' '));
    QCOMPARE(fields.value(0), QString("9"));
    QCOMPARE(fields.value(3), QString("2"));
    QCOMPARE(FBodies.size(), 1);

    TVerdictTap tap;
    connect(&connector.Relay(), &TOrderCheckRelay::Decided, &tap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&tap, &TVerdictTap::UnitAnswered);
    // The same unit asks again for order 0777, which is 777 with a leading zero. Neither a verdict
    // within 300 ms nor a second oil post may appear, which shows the duplicate is dropped before
    // the service is contacted.
    connector.RequestRelease(TReleaseRequest::ForUnit(pVolvo, "W1", "0777", "1", 2.0, "011"));
    QVERIFY(!answers.wait(300));
    QCOMPARE(FBodies.size(), 1);
    // Another unit asking for the same order is its own question.
    connector.RequestRelease(TReleaseRequest::ForUnit(pVolvo, "W2", "777", "1", 2.0, "011"));
    QVERIFY(answers.wait(10000));
    // Argument 2 of UnitAnswered holds the unit name, so the verdict reached W2.
    QCOMPARE(answers.first().value(2).toString(), QString("W2"));
}

void TestVolvoRelease::OneRequestAtATime()
{
    TVolvoConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector);
    QList<bool> results;
    TVOLVO_Data a = connector.Settings();
    a.ordernumber = "1";
    TVOLVO_Data b = a;
    b.ordernumber = "2";
    // Both validations are queued before any reply arrives, which is why QueuedRequests reads 2
    // right after the calls.
    connector.Validate_Repair_Order(a, [&results](bool ok) { results << ok; });
    connector.Validate_Repair_Order(b, [&results](bool ok) { results << ok; });
    QCOMPARE(connector.QueuedRequests(), 2);
    QTRY_COMPARE_WITH_TIMEOUT(results.size(), 2, 10000);
    QCOMPARE(results, QList<bool>({ true, true }));
    QStringList kinds;
    for (const auto &r : FStub->Requests)
        kinds << (r.Path.contains("/token") ? "token" : "oil");
    // Strict token/oil alternation shows that the second request starts only after the first
    // finishes and that each request fetches its own token.
    QCOMPARE(kinds, QStringList({ "token", "oil", "token", "oil" }));
    QCOMPARE(FBodies.at(0).value("ordernumber").toInteger(), 1);
    QCOMPARE(FBodies.at(1).value("ordernumber").toInteger(), 2);
    // The queue empties once both callbacks have run.
    QTRY_COMPARE_WITH_TIMEOUT(connector.QueuedRequests(), 0, 5000);
}

void TestVolvoRelease::NoTokenRefuses()
{
    FTokenRefused = true;
    TVolvoConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector);
    QStringList log;
    connect(&connector, &TVolvoConnector::MemoContentAdd, this, [&log](const QString &t) { log << t; });
    TVerdictTap tap;
    connect(&connector.Relay(), &TOrderCheckRelay::Decided, &tap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&tap, &TVerdictTap::UnitAnswered);
    connector.RequestRelease(TReleaseRequest::ForUnit(pVolvo, "W5", "55", "3", 1.0, "011"));
    // A refused token still yields a verdict: argument 4 (the release flag) is false and argument
    // 3 carries the error text.
    QVERIFY(answers.wait(10000));
    QCOMPARE(answers.first().value(4).toBool(), false);
    QCOMPARE(answers.first().value(3).toString(), QString("ADR [W5][1] = Error xml.dat"));
    QCOMPARE(FBodies.size(), 0);
    // Only the token request reaches the stub; no oil post follows a failed token.
    QCOMPARE(FStub->Requests.size(), 1);
    // No log line may contain part of the password, either raw or percent-encoded.
    for (const QString &line : log)
        QVERIFY2(!line.contains("Api") && !line.contains("Key%201"), qPrintable(line));
}

void TestVolvoRelease::SettingsRoundTrip()
{
    TVolvoConnector connector(FEnv->Context(), FEnv->Connection());
    Configure(connector);
    QSqlQuery q(FEnv->Db());
    // Settings live in T_SETTING row 1: the service URL in column Url and the token URL in column
    // soapaction.
    QVERIFY(q.exec("SELECT Url, soapaction, send_posquery, timeout FROM T_SETTING WHERE ID = 1"));
    QVERIFY(q.next());
    // A trailing slash is appended to the URL, while the token URL loses its slash as shown below.
    QCOMPARE(q.value(0).toString(), FStub->Url() + "/api/");
    QCOMPARE(q.value(1).toString(), FStub->Url() + "/token?grant=client");
    QCOMPARE(q.value(2).toInt(), 0);
    QCOMPARE(q.value(3).toInt(), 5);
    QCOMPARE(connector.Settings().Password, QString(PASSWORD));
    QCOMPARE(connector.OrderServiceUrl(pVolvo), FStub->Url() + "/api/");
}

QTEST_GUILESS_MAIN(TestVolvoRelease)
#include "tst_VolvoRelease.moc"
