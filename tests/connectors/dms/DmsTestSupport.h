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

#include <QSqlDatabase>
#include <QSqlQuery>

// The T_SETTING columns the WEGOS and Volvo settings use besides the web-service access.
inline void AddSettingColumns(const QSqlDatabase &db)
{
    for (const char *column : { "name VARCHAR(100)", "wsdllocation VARCHAR(250)", "soapaction VARCHAR(250)",
             "query_code INTEGER", "query_quantity INTEGER", "allow_zero INTEGER", "send_mechanic_no INTEGER",
             "send_posquery INTEGER", "timeout INTEGER" })
        QSqlQuery(db).exec(QStringLiteral("ALTER TABLE T_SETTING ADD COLUMN ") + QLatin1String(column));
}
