#pragma once

#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include "WebHttp.h"

// A listening server that keeps at most a bound of connections: a browser
// beyond it gets "503" at once (over TLS the connection is closed, since no
// plain answer can be given there) and the program keeps its memory and its
// file handles. The bound counts the connections the HTTP server took over,
// until each one is disconnected.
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
