#pragma once

#include <QTcpServer>

#include "ConnectionGuard.h"

// The plain HTTP listener, its connections kept within bounds by its guard.
class TBoundedTcpServer : public QTcpServer
{
public:
    TBoundedTcpServer(int maxConnections, QObject *parent)
        : QTcpServer(parent)
        , FGuard(maxConnections, true)
    {
    }

    QTcpSocket *nextPendingConnection() override { return FGuard.Track(QTcpServer::nextPendingConnection()); }

protected:
    void incomingConnection(qintptr handle) override
    {
        if (FGuard.Admit(handle))
            QTcpServer::incomingConnection(handle);
    }

private:
    TConnectionGuard FGuard;
};
