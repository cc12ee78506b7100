#pragma once

#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include "WebHttp.h"

// What a client may send before it gets an answer: a body of MAX_BODY and
// room for the request line and headers. The HTTP parser keeps a whole
// request in memory before anyone sees it, so a larger one is cut off while
// it arrives, not after.
inline constexpr qint64 MAX_REQUEST_BYTES = 64 * 1024 + 16 * 1024;

// Called whenever an answer is written: the next request starts its count.
inline void MarkAnswered(QTcpSocket *socket) { socket->setProperty("tvxReceived", 0); }

// A listening server that keeps at most a bound of connections: a browser
// beyond it gets "503" at once (over TLS the connection is closed, since no
// plain answer can be given there) and the program keeps its memory and its
// file handles. The bound counts the connections the HTTP server took over,
// until each one is disconnected. A connection that sends more than
// MAX_REQUEST_BYTES without an answer in between gets "413" and is closed.
template <class TBase> class TBoundedServer : public TBase
{
public:
    TBoundedServer(int maxConnections, bool plainRefusal, QObject *parent = nullptr)
        : TBase(parent)
        , FMax(maxConnections)
        , FPlainRefusal(plainRefusal)
    {
    }

    int Active() const { return FLive.size(); }

    QTcpSocket *nextPendingConnection() override
    {
        QTcpSocket *socket = TBase::nextPendingConnection();
        if (socket == nullptr)
            return nullptr;
        FLive.insert(socket);
        const auto release = [this, socket] { FLive.remove(socket); };
        QObject::connect(socket, &QTcpSocket::disconnected, this, release);
        QObject::connect(socket, &QObject::destroyed, this, release);
        // Connected before the HTTP server connects its own reader, so this
        // sees each piece of data first.
        QObject::connect(socket, &QTcpSocket::readyRead, this, [socket] {
            if (socket->property("tvxRefused").toBool()) {
                socket->readAll();
                return;
            }
            const qint64 received = socket->property("tvxReceived").toLongLong() + socket->bytesAvailable();
            socket->setProperty("tvxReceived", received);
            if (received <= MAX_REQUEST_BYTES)
                return;
            // Nothing of it reaches the parser.
            socket->readAll();
            socket->setProperty("tvxRefused", true);
            TWebReply reply = TWebReply::Error(413, QStringLiteral("the request is larger than 64 KB"));
            reply.Close = true;
            socket->write(SerializeReply(reply));
            socket->disconnectFromHost();
        });
        return socket;
    }

protected:
    void incomingConnection(qintptr handle) override
    {
        if (FLive.size() < FMax) {
            TBase::incomingConnection(handle);
            return;
        }
        auto *socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(handle)) {
            socket->deleteLater();
            return;
        }
        QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        if (FPlainRefusal) {
            TWebReply reply = TWebReply::Error(503, QStringLiteral("too many connections"));
            reply.Close = true;
            socket->write(SerializeReply(reply));
            socket->disconnectFromHost();
        } else {
            socket->abort();
            socket->deleteLater();
        }
    }

private:
    const int FMax;
    const bool FPlainRefusal;
    QSet<QTcpSocket *> FLive;
};
