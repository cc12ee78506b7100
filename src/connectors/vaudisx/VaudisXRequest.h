#pragma once

#include <QByteArray>
#include <QString>

// Access and filter values of the VaudisX REST interface.
struct TVaudisXLogin
{
    QString BaseServiceURL;
    QString APIService;
    QString APPId;
    QString APIKey;
    QString SubSystemName;
    QString Region;
    QString Dealer;
    QString Brand;
    QString modifiedAfter;
    QString CountryCode;
};

// Request URLs and the "amx" signature of the VaudisX REST interface.
namespace VaudisXRequest {

inline const QString ORDER_LIST = QStringLiteral("service/order");
inline const QString ORDER = QStringLiteral("service/order/");
inline const QString VEHICLE = QStringLiteral("master/vehicle/");
inline const QString HEARTBEAT = QStringLiteral("status/hearbeat");
inline const QString DIAGNOSTIC = QStringLiteral("status/diagnostic");

// Base URL + "/" + API service + "/" + object, then the query of the object.
// Every value placed into the URL is percent-encoded, so an order number or a
// dealer value can never change the path or add a parameter.
QString BuildRequestUrl(const TVaudisXLogin &login, const QString &object, const QString &data);

// Requests that carry the signature.
bool NeedsAuthorization(const QString &object, const QString &data);

// Form encoding of the signed URL: letters, digits and * @ . _ - $ ! ' ( )
// stay, a blank becomes "+", every other byte "%" + two lower-case hex digits.
QByteArray FormEncode(const QByteArray &bytes);

// HMAC-SHA256 over APPId + "GET" + encoded lower-case URL + time + nonce +
// subsystem, all lower-cased, with the lower-cased key; Base64.
QString Signature(const TVaudisXLogin &login, const QString &url, const QString &unixTime, const QString &nonce);

// "amx " + APPId + ":" + signature + ":" + nonce + ":" + subsystem + ":" + time.
QString AuthorizationHeader(const TVaudisXLogin &login, const QString &url, qint64 unixTime, const QString &nonce);

// A fresh random nonce (letters and digits).
QString MakeNonce();

} // namespace VaudisXRequest
