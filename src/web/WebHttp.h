#pragma once

#include <functional>

#include <QByteArray>
#include <QHostAddress>
#include <QJsonDocument>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrlQuery>

// One request as the web interface's handlers see it: copied out of the
// server's parser, so that an answer may be written after the handler
// returned (a login is checked off the main thread).
struct TWebRequest
{
    QByteArray Method; // upper case
    QString Path;
    QUrlQuery Query;
    QList<QPair<QByteArray, QByteArray>> Headers; // names in lower case
    QByteArray Body;
    QHostAddress Peer;

    QByteArray Header(const QByteArray &name) const;
    QByteArray Cookie(const QByteArray &name) const;
};

struct TWebReply
{
    int Status = 200;
    QByteArray ContentType = "application/json";
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
    bool Close = false; // ends the connection after the answer

    static TWebReply Json(const QJsonDocument &document, int status = 200);
    // {"error": text}
    static TWebReply Error(int status, const QString &text);
    static TWebReply Redirect(const QByteArray &location);
};

using TReplyFunction = std::function<void(const TWebReply &reply)>;

// The header lines every answer carries: no script but our own files, no
// framing, no guessing of content types.
QList<QPair<QByteArray, QByteArray>> SecurityHeaders();
// Status line, headers and body as they go on the wire.
QByteArray SerializeReply(const TWebReply &reply);
QByteArray StatusText(int status);
