#pragma once

#include <chrono>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include "WebUserTable.h"

class TWebSessions;

// The live stream (Server-Sent Events): each browser that opened
// GET /api/events keeps its connection, and every push goes to all of them
// whose session still lives. A comment line every KEEP_ALIVE keeps proxies
// and the browser from giving the connection up, and finds the ones that
// ended. A slow reader is dropped rather than buffered without end.
class TWebEvents : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::seconds KEEP_ALIVE { 20 };
    static constexpr qint64 MAX_BACKLOG = 1024 * 1024;

    explicit TWebEvents(TWebSessions &sessions, QObject *parent = nullptr);

    // Takes over the connection: the answer's head and a first event.
    void Add(QTcpSocket *socket, const QByteArray &sessionId, const QByteArray &event, const QByteArray &data);
    // Only to the streams whose session has at least that role: the
    // settings are no viewer's business.
    void Publish(const QByteArray &event, const QByteArray &data, TWebRole minimum = wrViewer);
    int Count() const { return FClients.size(); }

private:
    struct TClient
    {
        QPointer<QTcpSocket> Socket;
        QByteArray SessionId;
    };
    void Send(const QByteArray &text, TWebRole minimum = wrViewer);

    TWebSessions &FSessions;
    QList<TClient> FClients;
    QTimer FKeepAlive;
};
