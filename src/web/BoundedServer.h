#pragma once

#include <type_traits>

#include <QSslServer>
#include <QTcpServer>

#include "ConnectionGuard.h"

// A listener whose connections are kept within bounds by its guard: the
// plain HTTP one (QTcpServer), which can still answer a connection beyond
// the bound with 503, and the HTTPS one (QSslServer), which can only close
// it, as no plain answer can be given before the handshake.
template <typename TServer> class TBoundedServer : public TServer
{
public:
    TBoundedServer(int maxConnections, QObject *parent)
        : TServer(parent)
        , FGuard(maxConnections, !std::is_base_of_v<QSslServer, TServer>)
    {
    }

    QTcpSocket *nextPendingConnection() override { return FGuard.Track(TServer::nextPendingConnection()); }

protected:
    void incomingConnection(qintptr handle) override
    {
        if (FGuard.Admit(handle))
            TServer::incomingConnection(handle);
    }

private:
    TConnectionGuard FGuard;
};

using TBoundedTcpServer = TBoundedServer<QTcpServer>;
using TBoundedSslServer = TBoundedServer<QSslServer>;
