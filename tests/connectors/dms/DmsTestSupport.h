#pragma once

#include <QTcpServer>
#include <QUdpSocket>

// A port free for UDP and TCP on 127.0.0.1 (bounded number of attempts).
inline quint16 FreeUnitPort()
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
