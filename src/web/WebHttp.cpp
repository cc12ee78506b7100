/*
 * Helpers for the request and reply shapes. They look up headers and cookies on a parsed request
 * and build JSON, error and redirect replies. SerializeReply writes the status line, content type
 * and length, then the shared security headers, the reply's own headers, an optional Connection:
 * close, and finally the body.
 */
#include "WebHttp.h"

#include <QJsonObject>

QByteArray TWebRequest::Header(const QByteArray &name) const
{
    // Names are stored in lower case, so the asked name is lowered too; the first match wins, and
    // a missing header gives an empty array.
    const QByteArray lower = name.toLower();
    for (const auto &[key, value] : Headers) {
        if (key == lower)
            return value;
    }
    return {};
}

QByteArray TWebRequest::Cookie(const QByteArray &name) const
{
    // Every Cookie header is searched. In "a=1; sid=xy", asking for "sid" gives "xy". The name is
    // compared case-sensitively, and the value is all after the first '=', so "sid=a=b" gives
    // "a=b".
    for (const auto &[key, value] : Headers) {
        if (key != "cookie")
            continue;
        for (const QByteArray &part : value.split(';')) {
            const QByteArray pair = part.trimmed();
            const int equals = pair.indexOf('=');
            // equals > 0 skips pieces with no '=' or with an empty name such as "=x".
            if (equals > 0 && pair.left(equals) == name)
                return pair.mid(equals + 1);
        }
    }
    return {};
}

TWebReply TWebReply::Json(const QJsonDocument &document, int status)
{
    TWebReply reply;
    reply.Status = status;
    reply.Body = document.toJson(QJsonDocument::Compact);
    return reply;
}

TWebReply TWebReply::Error(int status, const QString &text)
{
    return Json(QJsonDocument(QJsonObject { { QStringLiteral("error"), text } }), status);
}

TWebReply TWebReply::Redirect(const QByteArray &location)
{
    TWebReply reply;
    reply.Status = 303;
    // A redirect has an empty body, so its Content-Length is 0.
    reply.ContentType = "text/plain";
    reply.Headers.append({ "Location", location });
    return reply;
}

QList<QPair<QByteArray, QByteArray>> SecurityHeaders()
{
    return {
        { "Content-Security-Policy",
            "default-src 'self'; script-src 'self'; style-src 'self'; img-src 'self' data:; connect-src 'self'; "
            "object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'" },
        { "X-Content-Type-Options", "nosniff" },
        { "X-Frame-Options", "DENY" },
        { "Referrer-Policy", "no-referrer" },
        { "Cache-Control", "no-store" },
    };
}

QByteArray StatusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 303:
        return "See Other";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        // Any code not listed gets the reason text "Status"; the number itself is still sent as
        // given.
        return "Status";
    }
}

QByteArray SerializeReply(const TWebReply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.Status) + ' ' + StatusText(reply.Status) + "\r\n";
    const auto add = [&out](const QByteArray &name, const QByteArray &value) { out += name + ": " + value + "\r\n"; };
    add("Content-Type", reply.ContentType);
    // The body's byte count lets the connection stay open for another request unless Close asks
    // for it to end.
    add("Content-Length", QByteArray::number(reply.Body.size()));
    for (const auto &[name, value] : SecurityHeaders())
        add(name, value);
    // The reply's own lines, such as Set-Cookie, Location or Retry-After, follow the security
    // headers.
    for (const auto &[name, value] : reply.Headers)
        add(name, value);
    if (reply.Close)
        add("Connection", "close");
    out += "\r\n";
    out += reply.Body;
    return out;
}
