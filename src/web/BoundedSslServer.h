/*
 * HTTPS listener that lets its TConnectionGuard admit each incoming handle before QSslServer takes
 * it, and count each connection it hands out.
 */
#pragma once

#include <QSslServer>

#include "ConnectionGuard.h"

// The HTTPS listener, its connections kept within bounds by its guard.
class TBoundedSslServer : public QSslServer
{
public:
    // false: a connection beyond the bound is aborted, not answered 503.
    TBoundedSslServer(int maxConnections, QObject *parent)
        : QSslServer(parent)
        , FGuard(maxConnections, false)
    {
    }

    QTcpSocket *nextPendingConnection() override { return FGuard.Track(QSslServer::nextPendingConnection()); }

protected:
    void incomingConnection(qintptr handle) override
    {
        if (FGuard.Admit(handle))
            QSslServer::incomingConnection(handle);
    }

private:
    TConnectionGuard FGuard;
};
