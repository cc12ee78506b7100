/*
 * Builds and reads the messages of the oil-monitoring service: the request and token URLs, the
 * signed JWT for the token service, the REC1 and REC2 bodies, and the decoded answer. All
 * functions here are free and keep no state. Bodies are put together by hand so that member order
 * stays fixed, while string values are escaped by Qt's JSON writer.
 */
#include "VolvoRest.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QUrl>

namespace VolvoRest {

namespace {

    // Percent-encodes everything except unreserved characters, so a "/" or "&" in a value cannot
    // add path segments or query parameters.
    QString Enc(const QString &text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

    // Base64url without padding, the form used for JWT segments.
    QByteArray B64Url(const QByteArray &bytes)
    {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    }

    QByteArray JsonString(const QString &text)
    {
        // A one-element array gives the escaped string without writing an escaper.
        const QByteArray array = QJsonDocument(QJsonArray { text }).toJson(QJsonDocument::Compact);
        // Drops the surrounding brackets but keeps the quotes, e.g. the array text ["a\"b"] gives
        // "a\"b".
        return array.mid(1, array.size() - 2);
    }

    QByteArray NumberOrString(const QString &text)
    {
        // Text that fits the JSON number grammar is sent bare: "42" goes as 42 and "1.5e3" as a
        // number, while "042" fails the match because of its leading zero and goes as the string
        // "042".
        static const QRegularExpression number(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?$"));
        return number.match(text).hasMatch() ? text.toLatin1() : JsonString(text);
    }

    // Leaves the object open, so that Rec1 and Rec2 can append members before the closing brace.
    QByteArray Head(const TVOLVO_Data &data, const char *recordtype)
    {
        return "{\"recordtype\":" + JsonString(QLatin1String(recordtype)) + ",\"dealer\":" + JsonString(data.dealer)
            + ",\"branch\":" + NumberOrString(data.branch) + ",\"ordernumber\":" + NumberOrString(data.ordernumber);
    }

} // namespace

QString IncludeTrailingURLDelimiter(const QString &url)
{
    // An empty URL stays empty instead of becoming "/".
    return url.isEmpty() || url.endsWith(QLatin1Char('/')) ? url : url + QLatin1Char('/');
}

QString ExcludeTrailingURLDelimiter(const QString &url)
{
    // Removes only one slash, e.g. "a//" gives "a/".
    return url.endsWith(QLatin1Char('/')) ? url.chopped(1) : url;
}

// Scales to tenths before rounding, e.g. 2.34 gives 23.4, which rounds to 23 and then gives 2.3.
double RoundQuantity(double litres) { return std::round(litres * 10.0) / 10.0; }

QString RequestUrl(const TVOLVO_Data &s)
{
    // The market code and DQP are joined with no separator, and the slash comes after them, e.g.
    // URL "base", market "XX", DQP "P" and dealer "D1" give "base/XXP/D1/oilmonitoring".
    const QString base = IncludeTrailingURLDelimiter(s.URL) + Enc(s.Market_Code) + Enc(s.DQP);
    return IncludeTrailingURLDelimiter(base) + Enc(s.dealer) + QStringLiteral("/oilmonitoring");
}

QString TokenUrl(const TVOLVO_Data &s)
{
    // The final slash is removed and the parameters are appended with "&"; no "?" is added here.
    return ExcludeTrailingURLDelimiter(s.TOKEN_URL) + QStringLiteral("&username=") + Enc(s.Username)
        + QStringLiteral("&password=") + Enc(s.Password);
}

QString MaskedTokenUrl(const TVOLVO_Data &s)
{
    return ExcludeTrailingURLDelimiter(s.TOKEN_URL) + QStringLiteral("&username=") + Enc(s.Username)
        + QStringLiteral("&password=*****");
}

// Header and claims are each written compactly, base64url-encoded and joined by a dot. The
// HMAC-SHA256 of that text, keyed with the UTF-8 password, becomes the third segment. exp lies
// 86400 seconds after iat, e.g. iat 1000 gives exp 87400.
QByteArray MakeJwt(const QString &username, const QString &password, const QDateTime &now)
{
    QJsonObject header;
    header.insert(QStringLiteral("alg"), QStringLiteral("HS256"));
    header.insert(QStringLiteral("kid"), password);
    header.insert(QStringLiteral("typ"), QStringLiteral("JWT"));
    const qint64 iat = now.toSecsSinceEpoch();
    QJsonObject claims;
    claims.insert(QStringLiteral("iat"), iat);
    claims.insert(QStringLiteral("exp"), iat + 24 * 3600);
    claims.insert(QStringLiteral("username"), username);
    claims.insert(QStringLiteral("password"), password);
    claims.insert(QStringLiteral("iss"), username);
    const QByteArray signingInput = B64Url(QJsonDocument(header).toJson(QJsonDocument::Compact)) + '.'
        + B64Url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, password.toUtf8(), QCryptographicHash::Sha256);
    return signingInput + '.' + B64Url(signature);
}

QString AccessToken(const QByteArray &body)
{
    // Malformed JSON, a non-object, a missing key or a non-string value all give an empty string.
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return QString();
    return document.object().value(QStringLiteral("access_token")).toString();
}

// REC1 carries only the four head members.
QByteArray Rec1(const TVOLVO_Data &data) { return Head(data, "REC1") + '}'; }

QByteArray Rec2(const TVOLVO_Data &data)
{
    // quantity is written in the C locale with up to 15 significant digits, e.g. 2.5 as 2.5 and
    // 3.0 as 3.
    return Head(data, "REC2") + ",\"partoperation\":" + JsonString(data.partoperation)
        + ",\"quantity\":" + QLocale::c().toString(data.quantity, 'g', 15).toLatin1() + '}';
}

QString StatusText(int code)
{
    // Unknown codes, including the -1 that Decode starts with, fall back to this bare text; codes
    // 94 to 97 append their detail to it with no separator.
    static const QString NOT_POSSIBLE = QStringLiteral("Not possible to issue Oil to this Order Type");
    switch (code) {
    case 0:
        return QStringLiteral("OK");
    case 88:
        return QStringLiteral("Insufficient stock available");
    case 90:
        return QStringLiteral("Mechanic does not exist");
    case 91:
        return QStringLiteral("Operation Number doesn\u2019t exist on the Order or is part of a fixed package");
    case 92:
        return QStringLiteral("Quantity invalid");
    case 93:
        return QStringLiteral("Part/Operation Number not found");
    case 94:
        return NOT_POSSIBLE + QStringLiteral("Order invoiced");
    case 95:
        return NOT_POSSIBLE + QStringLiteral("Order deleted");
    case 96:
        return NOT_POSSIBLE + QStringLiteral("Quotation");
    case 97:
        return NOT_POSSIBLE + QStringLiteral("Parts Order");
    case 98:
        return QStringLiteral("Order not found");
    case 99:
        return QStringLiteral("Invalid Branch Number");
    default:
        return NOT_POSSIBLE;
    }
}

TVolvoAnswer Decode(const QByteArray &body, TValidate_Add_Oil_Type requestKind)
{
    TVolvoAnswer answer;
    // The answer starts as not decoded, with the fallback text, and with the response kind
    // matching the request.
    answer.StatusText = StatusText(-1);
    answer.Data.Validate_Add_Oil_Type = requestKind == voValidate_Repair_Order_Request
        ? voValidate_Repair_Order_Response
        : voAdd_Oil_Transaction_Response;
    if (body.isEmpty())
        return answer;
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (!document.isObject())
        return answer;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Keys are matched after trimming and lowercasing. String values are trimmed and
        // lowercased too, and numbers are written back as text, so returncode 0 becomes "0" while
        // "00" stays "00".
        const QString name = it.key().trimmed().toLower();
        const QJsonValue value = it.value();
        QString text;
        if (value.isString())
            text = value.toString().trimmed().toLower();
        else if (value.isDouble())
            text = QLocale::c().toString(value.toDouble(), 'g', 15);
        else
            continue;
        if (name == QLatin1String("quantity")) {
            // Only a numeric quantity is kept; a string quantity is ignored.
            if (value.isDouble())
                answer.Data.quantity = value.toDouble();
            continue;
        }
        QString TVOLVO_Data::*field = nullptr;
        if (name == QLatin1String("recordtype"))
            field = &TVOLVO_Data::recordtype;
        else if (name == QLatin1String("dealer"))
            field = &TVOLVO_Data::dealer;
        else if (name == QLatin1String("partprefix"))
            field = &TVOLVO_Data::partprefix;
        else if (name == QLatin1String("partoperation"))
            field = &TVOLVO_Data::partoperation;
        else if (name == QLatin1String("returncode"))
            field = &TVOLVO_Data::returncode;
        else if (name == QLatin1String("branch"))
            field = &TVOLVO_Data::branch;
        else if (name == QLatin1String("ordernumber"))
            field = &TVOLVO_Data::ordernumber;
        // Keys that match none of the names are ignored.
        if (field)
            answer.Data.*field = text;
    }
    bool ok = false;
    const int code = answer.Data.returncode.toInt(&ok);
    // Decoded needs returncode to parse as an integer, e.g. "00" gives 0, while "ok" or a missing
    // code leaves Decoded false.
    if (!ok)
        return answer;
    answer.Decoded = true;
    answer.StatusText = StatusText(code);
    return answer;
}

} // namespace VolvoRest
