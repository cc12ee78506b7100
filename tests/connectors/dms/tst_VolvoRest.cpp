/*
 * Checks the pure Volvo helpers in VolvoRest and VolvoSettings::Pack without any network. Each
 * test starts from the fixed TVOLVO_Data returned by Settings(), changes one or two fields, and
 * compares the built URL, JWT, JSON body, rounded quantity, decoded answer or packed settings with
 * exact expected values. The data-driven cases are listed in the matching _data functions.
 * TJwtCheck verifies the JWT separately from the code that creates it.
 */
#include <QTest>

#include "JwtCheck.h"
#include "VolvoRest.h"
#include "VolvoSettings.h"

// Volvo GDS messages: URLs, JWT, REC1/REC2 bodies and the answer decoding.
class TestVolvoRest : public QObject
{
    Q_OBJECT

private slots:
    void RequestUrl_data();
    void RequestUrl();
    void TokenUrl();
    void JwtVerifiesIndependently();
    void JwtWithWrongKeyFails();
    void Bodies_data();
    void Bodies();
    void Rounding_data();
    void Rounding();
    void Decode_data();
    void Decode();
    void PackForSaving();
};

namespace {

// The password contains an ampersand and a space to exercise encoding, and TOKEN_URL already
// carries a query and a trailing slash.
TVOLVO_Data Settings()
{
    TVOLVO_Data d;
    d.URL = "https://gds.example/api";
    d.TOKEN_URL = "https://token.example/auth?grant=1/";
    d.Market_Code = "DE";
    d.DQP = "P";
    d.dealer = "1020";
    d.branch = "7";
    d.Username = "tarvex";
    d.Password = "p&ss word";
    return d;
}

} // namespace

void TestVolvoRest::RequestUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("url");
    // Both rows give the same URL, so exactly one slash separates the base from DEP whether or not
    // the base ends in one.
    QTest::newRow("without slash") << "https://gds.example/api"
                                   << "https://gds.example/api/DEP/1020/oilmonitoring";
    QTest::newRow("with slash") << "https://gds.example/api/"
                                << "https://gds.example/api/DEP/1020/oilmonitoring";
}

void TestVolvoRest::RequestUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, url);
    TVOLVO_Data d = Settings();
    d.URL = base;
    QCOMPARE(VolvoRest::RequestUrl(d), url);
    // A dealer containing slashes and dots is percent-encoded as a single path segment, so 10/../x
    // becomes 10%2F..%2Fx and cannot climb out of the path.
    d.dealer = "10/../x";
    QVERIFY(VolvoRest::RequestUrl(d).endsWith("/DEP/10%2F..%2Fx/oilmonitoring"));
}

void TestVolvoRest::TokenUrl()
{
    const TVOLVO_Data d = Settings();
    // The trailing slash is dropped, and the credentials are joined with & because the base
    // already has a query; p&ss word encodes to p%26ss%20word.
    QCOMPARE(
        VolvoRest::TokenUrl(d), QString("https://token.example/auth?grant=1&username=tarvex&password=p%26ss%20word"));
    // The masked form used for logging replaces the whole password value with five asterisks.
    QCOMPARE(
        VolvoRest::MaskedTokenUrl(d), QString("https://token.example/auth?grant=1&username=tarvex&password=*****"));
    QVERIFY(!VolvoRest::MaskedTokenUrl(d).contains("p%26ss"));
}

void TestVolvoRest::JwtVerifiesIndependently()
{
    // A fixed instant makes iat and exp exactly checkable: exp = 1700000000 + 86400.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC);
    const QByteArray jwt = VolvoRest::MakeJwt("tarvex", "s3cret", now);
    const TJwtCheck check = TJwtCheck::Verify(jwt, "s3cret");
    QVERIFY(check.Valid);
    QCOMPARE(check.Header.value("alg").toString(), QString("HS256"));
    // The kid header and the password claim both carry the secret itself, and the signature uses
    // the same secret as its key.
    QCOMPARE(check.Header.value("kid").toString(), QString("s3cret"));
    QCOMPARE(check.Claims.value("iat").toInteger(), 1700000000);
    QCOMPARE(check.Claims.value("exp").toInteger(), 1700000000 + 86400);
    QCOMPARE(check.Claims.value("username").toString(), QString("tarvex"));
    QCOMPARE(check.Claims.value("password").toString(), QString("s3cret"));
    QCOMPARE(check.Claims.value("iss").toString(), QString("tarvex"));
}

void TestVolvoRest::JwtWithWrongKeyFails()
{
    const QByteArray jwt = VolvoRest::MakeJwt("tarvex", "s3cret", QDateTime::currentDateTimeUtc());
    QVERIFY(!TJwtCheck::Verify(jwt, "other").Valid);
    QByteArray tampered = jwt;
    // Flips one character two places after the first dot, inside the header-claims boundary
    // region, to A or B so it always changes; the signature no longer matches.
    tampered[tampered.indexOf('.') + 2] = tampered[tampered.indexOf('.') + 2] == 'A' ? 'B' : 'A';
    QVERIFY(!TJwtCheck::Verify(tampered, "s3cret").Valid);
}

void TestVolvoRest::Bodies_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<QByteArray>("rec1");
    QTest::addColumn<QByteArray>("rec2");
    // Digit-only order and branch become JSON numbers, quantity 5.0 prints as 5, and quotes in
    // partoperation are escaped.
    QTest::newRow("numbers unquoted") << "12345"
                                      << "7" << 5.0
                                      << QByteArray(
                                             R"({"recordtype":"REC1","dealer":"1020","branch":7,"ordernumber":12345})")
                                      << QByteArray(
                                             R"({"recordtype":"REC2","dealer":"1020","branch":7,"ordernumber":12345,)"
                                             R"("partoperation":"OIL \"5W\"","quantity":5})");
    // A branch with a leading zero (07) stays a string so the zero survives, and 4.3 prints as
    // 4.3.
    QTest::newRow("decimal quantity") << "1"
                                      << "07" << 4.3
                                      << QByteArray(
                                             R"({"recordtype":"REC1","dealer":"1020","branch":"07","ordernumber":1})")
                                      << QByteArray(
                                             R"({"recordtype":"REC2","dealer":"1020","branch":"07","ordernumber":1,)"
                                             R"("partoperation":"OIL \"5W\"","quantity":4.3})");
    // An order holding a comma and quotes stays an escaped string, so it cannot add a key "x". An
    // empty branch stays "" and quantity 0 prints as 0.
    QTest::newRow("text cannot break the document")
        << "1,\"x\":2"
        << "" << 0.0 << QByteArray(R"({"recordtype":"REC1","dealer":"1020","branch":"","ordernumber":"1,\"x\":2"})")
        << QByteArray(R"({"recordtype":"REC2","dealer":"1020","branch":"","ordernumber":"1,\"x\":2",)"
                      R"("partoperation":"OIL \"5W\"","quantity":0})");
}

void TestVolvoRest::Bodies()
{
    QFETCH(QString, order);
    QFETCH(QString, branch);
    QFETCH(double, quantity);
    QFETCH(QByteArray, rec1);
    QFETCH(QByteArray, rec2);
    TVOLVO_Data d = Settings();
    d.ordernumber = order;
    d.branch = branch;
    d.partoperation = "OIL \"5W\"";
    d.quantity = quantity;
    QCOMPARE(VolvoRest::Rec1(d), rec1);
    QCOMPARE(VolvoRest::Rec2(d), rec2);
}

void TestVolvoRest::Rounding_data()
{
    QTest::addColumn<double>("litres");
    QTest::addColumn<double>("rounded");
    // Rounds to one decimal with halves going up: 4.25 becomes 4.3, 0.04 becomes 0.0 and 12.349
    // becomes 12.3.
    QTest::newRow("4.25") << 4.25 << 4.3;
    QTest::newRow("5") << 5.0 << 5.0;
    QTest::newRow("0.04") << 0.04 << 0.0;
    QTest::newRow("12.349") << 12.349 << 12.3;
}

void TestVolvoRest::Rounding()
{
    QFETCH(double, litres);
    QFETCH(double, rounded);
    QCOMPARE(VolvoRest::RoundQuantity(litres), rounded);
}

void TestVolvoRest::Decode_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("success");
    QTest::addColumn<QString>("status");
    // Only the exact string 00 is success. Key and value are trimmed, and the key match ignores
    // case.
    QTest::newRow("00") << QByteArray(R"({"recordtype":"REC1","returncode":"00","ordernumber":12345})") << true << "OK";
    QTest::newRow("00 with blanks and case in the name") << QByteArray(R"({" ReturnCode ":" 00 "})") << true << "OK";
    // The string 0 and the number 0 both fail yet keep status OK, which is not the generic refusal
    // text.
    QTest::newRow("0 is no success") << QByteArray(R"({"returncode":"0"})") << false << "OK";
    QTest::newRow("number 0") << QByteArray(R"({"returncode":0})") << false << "OK";
    // Codes 94 and 98 have their own texts, and any other code gets the generic text.
    QTest::newRow("94") << QByteArray(R"({"returncode":"94"})") << false
                        << "Not possible to issue Oil to this Order TypeOrder invoiced";
    QTest::newRow("98") << QByteArray(R"({"returncode":"98"})") << false << "Order not found";
    QTest::newRow("unknown code") << QByteArray(R"({"returncode":"42"})") << false
                                  << "Not possible to issue Oil to this Order Type";
    // The return code must be a top-level key of a JSON object; nested, non-numeric, array, empty,
    // binary and truncated bodies all fall back to the generic text.
    QTest::newRow("nested only") << QByteArray(R"({"data":{"returncode":"00"}})") << false
                                 << "Not possible to issue Oil to this Order Type";
    QTest::newRow("not an integer") << QByteArray(R"({"returncode":"ok"})") << false
                                    << "Not possible to issue Oil to this Order Type";
    QTest::newRow("array") << QByteArray(R"([{"returncode":"00"}])") << false
                           << "Not possible to issue Oil to this Order Type";
    QTest::newRow("empty") << QByteArray() << false << "Not possible to issue Oil to this Order Type";
    QTest::newRow("garbage") << QByteArray("\x01\x02 returncode 00") << false
                             << "Not possible to issue Oil to this Order Type";
    QTest::newRow("truncated") << QByteArray(R"({"returncode":"00")") << false
                               << "Not possible to issue Oil to this Order Type";
}

void TestVolvoRest::Decode()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, success);
    QFETCH(QString, status);
    // Decoding a validate request is expected to label the answer data as the matching response
    // type.
    const TVolvoAnswer answer = VolvoRest::Decode(body, voValidate_Repair_Order_Request);
    QCOMPARE(answer.Success(), success);
    QCOMPARE(answer.StatusText, status);
    QCOMPARE(answer.Data.Validate_Add_Oil_Type, voValidate_Repair_Order_Response);
}

void TestVolvoRest::PackForSaving()
{
    TVOLVO_Data d = Settings();
    // Pack trims the URL and appends a slash, upper-cases the market code, and leaves TOKEN_URL
    // with its trailing slash untouched.
    d.URL = " https://gds.example/api ";
    d.Market_Code = " de ";
    const TVOLVO_Data p = VolvoSettings::Pack(d);
    QCOMPARE(p.URL, QString("https://gds.example/api/"));
    QCOMPARE(p.TOKEN_URL, QString("https://token.example/auth?grant=1/"));
    QCOMPARE(p.Market_Code, QString("DE"));
}

QTEST_GUILESS_MAIN(TestVolvoRest)
#include "tst_VolvoRest.moc"
