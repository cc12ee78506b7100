/*
 * Keeps browser connections open as Server-Sent Event streams. Add writes the answer's head and a
 * first event, then lists the socket with its session id. Publish formats an event and hands it to
 * Send, which walks the list. Send drops closed sockets, ended sessions and readers more than
 * MAX_BACKLOG bytes behind, and writes to the rest whose role reaches the minimum. The keep-alive
 * timer runs only while a stream is listed.
 */
#include "WebEvents.h"

#include "ConnectionGuard.h"
#include "WebHttp.h"
#include "WebSessions.h"

namespace {

QByteArray EventText(const QByteArray &event, const QByteArray &data)
{
    // The data is compact JSON: it holds no line break.
    return "event: " + event + "\ndata: " + data + "\n\n";
}

} // namespace

TWebEvents::TWebEvents(TWebSessions &sessions, QObject *parent)
    : QObject(parent)
    , FSessions(sessions)
{
    FKeepAlive.setInterval(KEEP_ALIVE);
    // The keep-alive goes through Send, so each tick also clears out streams that ended since the
    // last push.
    connect(&FKeepAlive, &QTimer::timeout, this, [this] { Send(": keep-alive\n\n"); });
}

void TWebEvents::Add(QTcpSocket *socket, const QByteArray &sessionId, const QByteArray &event, const QByteArray &data)
{
    QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\n";
    for (const auto &[name, value] : SecurityHeaders())
        head += name + ": " + value + "\r\n";
    // Without a length the stream lasts until either side closes it.
    head += "Connection: close\r\n\r\n";
    TConnectionGuard::MarkAnswered(socket);
    socket->write(head + EventText(event, data));
    FClients.append({ socket, sessionId });
    if (!FKeepAlive.isActive())
        FKeepAlive.start();
}

void TWebEvents::Publish(const QByteArray &event, const QByteArray &data, TWebRole minimum)
{
    Send(EventText(event, data), minimum);
}

void TWebEvents::Send(const QByteArray &text, TWebRole minimum)
{
    for (auto it = FClients.begin(); it != FClients.end();) {
        QTcpSocket *socket = it->Socket;
        // Socket is a QPointer, so a deleted socket reads as null and counts as gone.
        const bool gone = socket == nullptr || socket->state() != QAbstractSocket::ConnectedState;
        if (gone || !FSessions.Alive(it->SessionId) || socket->bytesToWrite() > MAX_BACKLOG) {
            if (socket != nullptr)
                socket->disconnectFromHost();
            it = FClients.erase(it);
            continue;
        }
        // A stream below the minimum role stays listed; it only skips this one event.
        if (FSessions.RoleOf(it->SessionId) >= minimum)
            socket->write(text);
        ++it;
    }
    // Stopped once the last stream is dropped; the next Add starts it again.
    if (FClients.isEmpty())
        FKeepAlive.stop();
}
