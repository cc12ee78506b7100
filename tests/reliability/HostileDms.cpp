/*
 * Runs a loopback HTTP server whose reply to each complete request depends on the selected mode.
 * Accept adopts every new socket and connects readyRead to Read. Read gathers bytes until the
 * headers and the announced body are in, then counts the request, emits RequestReceived and hands
 * the socket to Respond. The slow and trickle modes reply later from single-shot timers, which
 * check through QPointer that the socket still exists.
 */
#include "HostileDms.h"

#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

THostileDms::THostileDms(QObject *parent)
    : QObject(parent)
    , FServer(new QTcpServer(this))
{
    connect(FServer, &QTcpServer::newConnection, this, &THostileDms::Accept);
}

// Port 0 lets the system pick a free port; Url reads it back through serverPort, so it is only
// meaningful after Listen succeeded.
bool THostileDms::Listen() { return FServer->listen(QHostAddress::LocalHost, 0); }

QString THostileDms::Url() const { return QStringLiteral("http://127.0.0.1:%1/dms").arg(FServer->serverPort()); }

void THostileDms::Accept()
{
    while (QTcpSocket *socket = FServer->nextPendingConnection()) {
        // Parented sockets live no longer than the server object.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
        // A closed connection frees its socket; the delayed replies guard against this with
        // QPointer.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void THostileDms::Read(QTcpSocket *socket)
{
    // Partial reads accumulate in the dynamic property "request" until the request is complete.
    QByteArray buffer = socket->property("request").toByteArray() + socket->readAll();
    socket->setProperty("request", buffer);
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    qsizetype length = 0;
    // Header names are compared in lower case, and without Content-Length the body length stays 0;
    // for "Content-Length: 42", mid(15) leaves " 42", which is trimmed to 42.
    for (const QByteArray &line : buffer.left(end).split('\n')) {
        if (line.toLower().startsWith("content-length:"))
            length = line.mid(15).trimmed().toLongLong();
    }
    // Example: a header block ending at offset 100 with length 42 needs at least 146 bytes in the
    // buffer.
    if (buffer.size() < end + 4 + length)
        return;
    // Clearing the buffer lets a further request on the same socket start from empty.
    socket->setProperty("request", QByteArray());
    ++FRequests;
    emit RequestReceived();
    Respond(socket);
}

QByteArray THostileDms::Header(qsizetype length) const
{
    // Any status other than 200 gets the reason phrase "Failed", and Connection: close tells the
    // client not to reuse the socket.
    return "HTTP/1.1 " + QByteArray::number(Status) + " " + (Status == 200 ? "OK" : "Failed")
        + "\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(length)
        + "\r\nConnection: close\r\n\r\n";
}

void THostileDms::Respond(QTcpSocket *socket)
{
    switch (FMode) {
    case hmAnswer:
        socket->write(Header(FBody.size()) + FBody);
        socket->disconnectFromHost();
        break;
    case hmHang:
        break;
    case hmReset:
        // abort drops the connection at once without writing pending data, unlike the orderly
        // disconnectFromHost of the other modes.
        socket->abort();
        socket->deleteLater();
        break;
    case hmSlow: {
        QPointer<QTcpSocket> guarded(socket);
        // The timer is bound to this, so it never fires after the server object is gone.
        QTimer::singleShot(SlowMs, this, [this, guarded] {
            if (!guarded)
                return;
            guarded->write(Header(FBody.size()) + FBody);
            guarded->disconnectFromHost();
        });
        break;
    }
    case hmTrickle:
        socket->write(Header(FBody.size()));
        Trickle(socket, 0);
        break;
    case hmTruncated:
        // Content-Length announces 100 bytes more than are sent before the close.
        socket->write(Header(FBody.size() + 100) + FBody);
        socket->disconnectFromHost();
        break;
    case hmGarbage: {
        // A TLS record header and bytes that are no text, then a blank line.
        static const char garbage[] = "\x16\x03\x01 not a web service \xff\xfe\r\n\r\n";
        // sizeof minus one leaves out the string's terminating null byte.
        socket->write(garbage, sizeof garbage - 1);
        socket->disconnectFromHost();
        break;
    }
    }
}

void THostileDms::Trickle(QTcpSocket *socket, qsizetype from)
{
    // One byte at a time: the transfer never stalls long enough for an
    // inactivity time-out. Ends with the body or with the connection.
    if (from >= FBody.size()) {
        // The whole body has been sent, so the connection is closed.
        socket->disconnectFromHost();
        return;
    }
    socket->write(FBody.mid(from, 1));
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(TrickleMs, this, [this, guarded, from] {
        // The chain stops as soon as the socket is deleted or no longer connected.
        if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
            Trickle(guarded, from + 1);
    });
}
