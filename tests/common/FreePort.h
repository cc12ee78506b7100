#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <QUdpSocket>

// A port on 127.0.0.1 that is free for TCP and UDP alike (the units listen
// for UDP and answer over TCP on the same number). Bounded: 0 when fifty
// tries found none.
inline quint16 FreePort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer tcp;
        if (!tcp.listen(QHostAddress::LocalHost, 0))
            continue;
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, tcp.serverPort()))
            return tcp.serverPort();
    }
    return 0;
}
