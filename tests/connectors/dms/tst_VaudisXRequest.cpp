/*
 * Unit tests for request building and answer evaluation, with no network. BuildRequestUrl joins
 * base URL, service, object and data and adds the login's query parameters; AuthorizationHeader
 * and Signature build the "amx" header over that URL. ParseOrder turns a JSON body into an answer
 * that Release judges against an order number and requested quantity, and DiagnosticOk judges a
 * status body. Signatures are checked against IndependentHmacSha256 and TestFormEncode, so the
 * expected values do not come from the connector's own code.
 */
#include <QTest>
#include <QUrl>

#include "IndependentHmac.h"
#include "VaudisXAnswer.h"
#include "VaudisXRequest.h"

// The VaudisX request URLs, the "amx" signature and the answer evaluation.
class TestVaudisXRequest : public QObject
{
    Q_OBJECT

private slots:
    void RequestUrl_data();
    void RequestUrl();
    void KnownAuthorizationHeader();
    void SignatureMatchesIndependentComputation_data();
    void SignatureMatchesIndependentComputation();
    void Evaluation_data();
    void Evaluation();
    void SimulationForgivesMissingFields();
    void Diagnostic_data();
    void Diagnostic();
};

namespace {

// A login with fixed values; tests change single fields of it.
TVaudisXLogin KnownLogin()
{
    TVaudisXLogin login;
    login.BaseServiceURL = "https://dms.example/api";
    login.APIService = "vx";
    login.APPId = "Tarvex";
    login.APIKey = "S3cr3T-Key";
    login.SubSystemName = "OilBar";
    login.Region = "200";
    login.Dealer = "12345";
    login.Brand = "VW";
    login.CountryCode = "DE";
    return login;
}

// Form encoding written from its description, by other means than the
// connector's.
QByteArray TestFormEncode(const QString &text)
{
    // Lowercases the text, percent-encodes it and turns blanks into '+', then lowercases the two
    // hex digits after a '%' when two characters follow it.
    QByteArray encoded = QUrl::toPercentEncoding(text.toLower(), "*@$!'() ", "~");
    encoded.replace(' ', '+');
    QByteArray out;
    for (qsizetype i = 0; i < encoded.size(); ++i) {
        if (encoded[i] == '%' && i + 2 < encoded.size()) {
            out += '%';
            out += encoded.mid(i + 1, 2).toLower();
            i += 2;
        } else {
            out += encoded[i];
        }
    }
    return out;
}

// Builds an order answer; the top status is "Success" so one row can replace it as a whole string.
QByteArray Order(
    const QByteArray &orderNo, const QByteArray &status, const QByteArray &type, const QByteArray &quantity)
{
    return R"({"status":"Success","message":{"messageType":"I","message":"done"},"data":[{"orderNo":")" + orderNo
        + R"(","orderType":")" + type + R"(","status":")" + status
        + R"(","orderPositions":{"sparepart":[{"sparepartNo":"0815","sparepartDescription":"OIL 5W30",)"
          R"("sparepartQuantity":)"
        + quantity + "}]}}]}";
}

} // namespace

void TestVaudisXRequest::RequestUrl_data()
{
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("country");
    QTest::addColumn<QString>("url");
    // Object and data are joined as the path; region, dealer, brand and content=L come from the
    // login, and countryCode only when one is set.
    QTest::newRow("order")
        << "https://h/api"
        << "vx"
        << "service/order/"
        << "42"
        << "DE"
        << "https://h/api/vx/service/order/42?region=200&dealer=12345&brand=VW&content=L&countryCode=DE";
    // Trailing slashes on base and service are not doubled, and with no country there is no
    // countryCode.
    QTest::newRow("slashes kept single")
        << "https://h/api/"
        << "vx/"
        << "service/order/"
        << "42"
        << ""
        << "https://h/api/vx/service/order/42?region=200&dealer=12345&brand=VW&content=L";
    // An empty service leaves one slash, and with no data there is no query at all.
    QTest::newRow("empty service gives one slash") << "https://h"
                                                   << ""
                                                   << "status/hearbeat"
                                                   << ""
                                                   << ""
                                                   << "https://h/status/hearbeat";
    // Object "service/order" with no data builds the list query: countryCode, modifiedAfter and
    // paging instead of content=L.
    QTest::newRow("order list") << "https://h"
                                << "vx"
                                << "service/order"
                                << ""
                                << "AT"
                                << "https://h/vx/service/order?region=200&dealer=12345&brand=VW&countryCode=AT"
                                   "&modifiedAfter=2019-08-01&pageno=1&pagesize=20";
    // The data is fully percent-encoded, '/', '?', '=', '&' and blank included, so it stays one
    // path segment and cannot add to the login's query.
    QTest::newRow("order text cannot add a parameter")
        << "https://h"
        << "vx"
        << "service/order/"
        << "4/../x?dealer=9&a b"
        << ""
        << "https://h/vx/service/order/4%2F..%2Fx%3Fdealer%3D9%26a%20b?region=200&dealer=12345&brand=VW&content=L";
}

void TestVaudisXRequest::RequestUrl()
{
    QFETCH(QString, base);
    QFETCH(QString, service);
    QFETCH(QString, object);
    QFETCH(QString, data);
    QFETCH(QString, country);
    QFETCH(QString, url);
    TVaudisXLogin login = KnownLogin();
    login.BaseServiceURL = base;
    login.APIService = service;
    login.CountryCode = country;
    QCOMPARE(VaudisXRequest::BuildRequestUrl(login, object, data), url);
}

// Fixed time and nonce: the header computed by hand for this request.
void TestVaudisXRequest::KnownAuthorizationHeader()
{
    const TVaudisXLogin login = KnownLogin();
    const QString url = VaudisXRequest::BuildRequestUrl(login, "service/order/", "42");
    // A fixed time and nonce make the header deterministic; its fields are app id, signature,
    // nonce, subsystem and time.
    QCOMPARE(VaudisXRequest::AuthorizationHeader(login, url, 1700000000, "abc123XYZ"),
        QString("amx Tarvex:syo+wqCHP0Rw4b+Id2GGvxgSlepKs60Bxd3PrGHmEUE=:abc123XYZ:OilBar:1700000000"));
}

void TestVaudisXRequest::SignatureMatchesIndependentComputation_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("subsystem");
    QTest::addColumn<QString>("data");
    // The key's mixed case must not matter, because it is lowercased before signing.
    QTest::newRow("mixed case key") << "AbCdEf=="
                                    << "Sub System"
                                    << "4711";
    // A blank and a non-ASCII letter in the data test the form encoding of the signed URL.
    QTest::newRow("blank and umlaut in data") << "k"
                                              << "X" << QString::fromUtf8("a b\xc3\xa4");
    // An empty subsystem adds nothing to the signed text.
    QTest::newRow("empty subsystem") << "key"
                                     << ""
                                     << "1";
}

void TestVaudisXRequest::SignatureMatchesIndependentComputation()
{
    QFETCH(QString, key);
    QFETCH(QString, subsystem);
    QFETCH(QString, data);
    TVaudisXLogin login = KnownLogin();
    login.APIKey = key;
    login.SubSystemName = subsystem;
    const QString url = VaudisXRequest::BuildRequestUrl(login, "service/order/", data);
    // The same text as the stub builds, with "99" as time and "N1" as nonce.
    const QString text = login.APPId + "GET" + QString::fromLatin1(TestFormEncode(url)) + "99" + "N1" + subsystem;
    const QByteArray expected = IndependentHmacSha256(key.toLower().toLatin1(), text.toLower().toLatin1()).toBase64();
    QCOMPARE(VaudisXRequest::Signature(login, url, "99", "N1").toLatin1(), expected);
}

void TestVaudisXRequest::Evaluation_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<double>("requested");
    QTest::addColumn<bool>("released");
    // Release needs order "42", status open, type normal and at least the requested quantity; 5.0
    // covers 4.5.
    QTest::newRow("open normal order, enough") << Order("42", "open", "normal", "5.0") << 4.5 << true;
    // Status and type are compared without case, and a quantity given as numeric text counts; 4.5
    // against 4.5 is enough.
    QTest::newRow("quantity as text") << Order("42", "OPEN", "Normal", "\"4.5\"") << 4.5 << true;
    // 4.0 is less than 4.5, so it is refused.
    QTest::newRow("too little") << Order("42", "open", "normal", "4.0") << 4.5 << false;
    QTest::newRow("other order type") << Order("42", "open", "warranty", "9") << 1.0 << false;
    QTest::newRow("empty order type") << Order("42", "open", "", "9") << 1.0 << false;
    QTest::newRow("closed") << Order("42", "closed", "normal", "9") << 1.0 << false;
    QTest::newRow("other order") << Order("43", "open", "normal", "9") << 1.0 << false;
    // A quantity text that is not a number refuses.
    QTest::newRow("quantity no number") << Order("42", "open", "normal", "\"viel\"") << 1.0 << false;
    // An order with no positions has no quantity and refuses.
    QTest::newRow("no positions") << QByteArray(R"({"status":"success","message":{"messageType":"I","message":"m"},)"
                                                R"("data":[{"orderNo":"42","orderType":"n","status":"open"}]})")
                                  << 1.0 << false;
    QTest::newRow("status failed") << Order("42", "open", "normal", "9").replace("\"Success\"", "\"failed\"") << 1.0
                                   << false;
    QTest::newRow("empty") << QByteArray() << 0.0 << false;
    // The explicit length 12 keeps the embedded zero byte in the body.
    QTest::newRow("garbage") << QByteArray("\x00\xff<html>oops", 12) << 0.0 << false;
    // JSON cut off after 60 bytes does not parse and refuses.
    QTest::newRow("truncated") << Order("42", "open", "normal", "5.0").left(60) << 0.0 << false;
    QTest::newRow("array at top") << QByteArray("[1,2,3]") << 0.0 << false;
    QTest::newRow("data not an array") << QByteArray(R"({"status":"success","data":{"orderNo":"42"}})") << 0.0 << false;
}

void TestVaudisXRequest::Evaluation()
{
    QFETCH(QByteArray, body);
    QFETCH(double, requested);
    QFETCH(bool, released);
    const TVaudisXAnswer answer = VaudisXAnswer::ParseOrder(body);
    QCOMPARE(VaudisXAnswer::Release(answer, "42", requested), released);
}

void TestVaudisXRequest::SimulationForgivesMissingFields()
{
    const QByteArray body = R"({"status":"success","message":{"messageType":"I","message":"m"},)"
                            R"("data":[{"orderNo":"42","orderType":"normal","status":"open"}]})";
    // The simulation supplies the positions the body lacks, so nothing counts as missing; with its
    // 8.0, 7.5 is released and 8.5 is not.
    TVaudisXSimulation simulation { true, "OIL", "1", 8.0 };
    const TVaudisXAnswer answer = VaudisXAnswer::ParseOrder(body, simulation);
    QCOMPARE(answer.Missing, 0);
    QVERIFY(VaudisXAnswer::Release(answer, "42", 7.5));
    QVERIFY(!VaudisXAnswer::Release(answer, "42", 8.5));
}

void TestVaudisXRequest::Diagnostic_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("ok");
    // The status is compared without case, so "SUCCESS" passes.
    QTest::newRow("success") << QByteArray(R"({"status":"SUCCESS","data":[]})") << true;
    QTest::newRow("error") << QByteArray(R"({"status":"error"})") << false;
    // A status that is not text fails, as do a body that is not JSON and an empty body.
    QTest::newRow("status no text") << QByteArray(R"({"status":1})") << false;
    QTest::newRow("garbage") << QByteArray("success") << false;
    QTest::newRow("empty") << QByteArray() << false;
}

void TestVaudisXRequest::Diagnostic()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, ok);
    QCOMPARE(VaudisXAnswer::DiagnosticOk(body), ok);
}

QTEST_GUILESS_MAIN(TestVaudisXRequest)
#include "tst_VaudisXRequest.moc"
