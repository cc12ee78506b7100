/*
 * Builds VaudisX request URLs and the "amx" authorization header. BuildRequestUrl joins base URL,
 * API service and object with single slashes and appends the filter query for the order list or
 * for one object. NeedsAuthorization decides which requests are signed. Signature hashes the
 * form-encoded lower-case URL with login, time and nonce, so AuthorizationHeader must get the same
 * URL string that is requested.
 */
#include "VaudisXRequest.h"

#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QUrl>

namespace VaudisXRequest {

namespace {

    // Percent-encodes everything outside letters, digits and "-._~", including "/", "?", "&" and
    // "=".
    QString Enc(const QString &value) { return QString::fromLatin1(QUrl::toPercentEncoding(value)); }

    // Adds "/" only when it is missing, so "h/" and "h" both give "h/".
    QString WithSlash(const QString &text) { return text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/'); }

} // namespace

QString BuildRequestUrl(const TVaudisXLogin &login, const QString &object, const QString &data)
{
    // For example, base "h", service "api" and ORDER give "h/api/service/order/", to which the
    // encoded order number is appended below.
    QString url = WithSlash(WithSlash(login.BaseServiceURL) + login.APIService) + object;
    const QString filters = QStringLiteral("?region=") + Enc(login.Region) + QStringLiteral("&dealer=")
        + Enc(login.Dealer) + QStringLiteral("&brand=") + Enc(login.Brand);
    // ORDER_LIST has no trailing slash, so "?" follows the object directly; the country is added
    // only when set, and the paging is fixed.
    if (object == ORDER_LIST) {
        url += filters;
        if (!login.CountryCode.isEmpty())
            url += QStringLiteral("&countryCode=") + Enc(login.CountryCode);
        url += QStringLiteral("&modifiedAfter=2019-08-01&pageno=1&pagesize=20");
    } else if (!data.isEmpty()) {
        url += Enc(data) + filters + QStringLiteral("&content=L");
        if (!login.CountryCode.isEmpty())
            url += QStringLiteral("&countryCode=") + Enc(login.CountryCode);
        if (!login.modifiedAfter.isEmpty())
            url += QStringLiteral("&modifiedAfter=") + Enc(login.modifiedAfter);
    }
    return url;
}

// The status objects, called with empty data, go unsigned.
bool NeedsAuthorization(const QString &object, const QString &data) { return !data.isEmpty() || object == ORDER_LIST; }

QByteArray FormEncode(const QByteArray &bytes)
{
    static const char HEX[] = "0123456789abcdef";
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
            || QByteArray("*@._-$!'()").contains(ch)) {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Every other byte becomes two lower-case hex digits, so "/" gives "%2f" and ":" gives
            // "%3a".
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 0x0F];
        }
    }
    return out;
}

QString Signature(const TVaudisXLogin &login, const QString &url, const QString &unixTime, const QString &nonce)
{
    // The URL is lower-cased before encoding, and the text and key are lower-cased again before
    // hashing, so letter case never changes the signature.
    const QByteArray encodedUrl = FormEncode(url.toLower().toLatin1());
    const QString text =
        login.APPId + QStringLiteral("GET") + QString::fromLatin1(encodedUrl) + unixTime + nonce + login.SubSystemName;
    const QByteArray mac = QMessageAuthenticationCode::hash(
        text.toLower().toLatin1(), login.APIKey.toLower().toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(mac.toBase64());
}

QString AuthorizationHeader(const TVaudisXLogin &login, const QString &url, qint64 unixTime, const QString &nonce)
{
    // The same time string goes into both the signature and the header.
    const QString time = QString::number(unixTime);
    return QStringLiteral("amx ") + login.APPId + QLatin1Char(':') + Signature(login, url, time, nonce)
        + QLatin1Char(':') + nonce + QLatin1Char(':') + login.SubSystemName + QLatin1Char(':') + time;
}

QString MakeNonce()
{
    static const char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString nonce;
    // The nonce has 32 characters, each drawn from the 62 letters and digits; subtracting one from
    // sizeof leaves out the string's terminating zero.
    for (int i = 0; i < 32; ++i)
        nonce += QLatin1Char(ALPHABET[QRandomGenerator::system()->bounded(int(sizeof(ALPHABET) - 1))]);
    return nonce;
}

} // namespace VaudisXRequest
