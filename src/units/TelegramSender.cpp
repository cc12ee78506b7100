/*
 * Sends each telegram as one line on a TCP connection of its own and reports each outcome once
 * through Finished. Open connections are TConnection records in FOpen, oldest first; one
 * single-shot timer bounds first the connect and then the linger after the line, and the timer and
 * socket signals end in Finish. Before each new connection MakeRoomFor gives up old ones to keep
 * the waiting connections per address, all waiting ones and all open ones within their limits.
 */
#include "TelegramSender.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "MonitorOutput.h"

TTelegramSender::TTelegramSender(TMonitorOutput &output, QObject *parent)
    : QObject(parent)
    , FOutput(output)
{
}

// The sockets are children and go with this object, each taking its record.
TTelegramSender::~TTelegramSender() = default;

void TTelegramSender::Debug(const QString &text, bool emptyLine)
{
    if (!FOutput.DebugMode())
        return;
    if (FOutput.thread() == QThread::currentThread()) {
        FOutput.NetworkDebug(text, false, emptyLine);
        return;
    }
    // The monitor belongs to the main thread; the line travels there.
    TMonitorOutput *output = &FOutput;
    QMetaObject::invokeMethod(
        output, [output, text, emptyLine] { output->NetworkDebug(text, false, emptyLine); }, Qt::QueuedConnection);
}

// A connection waits until it is connected or has written its line; once written it no longer
// counts, whatever its socket state.
bool TTelegramSender::IsConnecting(const TConnection *connection)
{
    return connection->Socket->state() != QAbstractSocket::ConnectedState && !connection->Wrote;
}

int TTelegramSender::Connecting() const
{
    int count = 0;
    for (const TConnection *c : FOpen)
        count += IsConnecting(c) ? 1 : 0;
    return count;
}

int TTelegramSender::Connecting(const QString &host) const
{
    int count = 0;
    for (const TConnection *c : FOpen)
        count += c->Host == host && IsConnecting(c) ? 1 : 0;
    return count;
}

void TTelegramSender::Finish(TConnection *connection, bool written)
{
    // The Done mark turns every later call into a no-op, so Finished comes once even when the
    // timer and an error both end a connection.
    if (connection->Done)
        return;
    connection->Done = true;
    FOpen.removeOne(connection);
    connection->Timer->stop();
    // Drops only the handlers tied to this object; the destroyed handler, tied to the socket,
    // stays and deletes the record.
    connection->Socket->disconnect(this);
    // The record lives until its socket is gone: a handler of this socket may
    // still be running below this call.
    connection->Socket->deleteLater();
    emit Finished(connection->Message, written);
}

bool TTelegramSender::DropOldestConnecting(const QString &host)
{
    // FOpen keeps creation order, so the first match is the oldest; an empty host matches every
    // address.
    for (TConnection *c : std::as_const(FOpen)) {
        if ((host.isEmpty() || c->Host == host) && IsConnecting(c)) {
            c->Socket->abort();
            ++FDropped;
            ++FDroppedSinceLog;
            Finish(c, false);
            return true;
        }
    }
    return false;
}

void TTelegramSender::LimitReached(const QString &text)
{
    Debug(QStringLiteral("[TCP/IP] ") + text, true);
    // The FLog line comes at most once per LIMIT_LOG_INTERVAL; drops meanwhile accumulate in
    // FDroppedSinceLog and appear in the next one.
    if (FLastLimitLog.isValid() && !FLastLimitLog.hasExpired(LIMIT_LOG_INTERVAL.count()))
        return;
    FLastLimitLog.start();
    if (FLog)
        FLog(text + QStringLiteral(" (%1 answer(s) given up since the last such line)").arg(FDroppedSinceLog));
    FDroppedSinceLog = 0;
}

void TTelegramSender::MakeRoomFor(const QString &host)
{
    // The per-address check runs first, so a flood to one unit gives up its own oldest answers
    // before those of other units.
    if (Connecting(host) >= MAX_CONNECTING_PER_ADDRESS && DropOldestConnecting(host))
        LimitReached(QStringLiteral("Unit %1 does not accept connections: %2 answers wait for it, the oldest is "
                                    "given up for the newer one")
                         .arg(host)
                         .arg(MAX_CONNECTING_PER_ADDRESS));
    if (Connecting() >= MAX_CONNECTING && DropOldestConnecting(QString()))
        LimitReached(QStringLiteral("%1 answers wait for units that do not accept connections: the oldest is given up")
                         .arg(MAX_CONNECTING));
    if (FOpen.size() >= MAX_OPEN) {
        // Only connections that still linger after their line are left: the
        // oldest one is closed early, its line is sent.
        if (!DropOldestConnecting(QString())) {
            TConnection *oldest = FOpen.first();
            oldest->Socket->abort();
            Finish(oldest, true);
        }
        LimitReached(QStringLiteral("%1 connections to units are open: the oldest is closed").arg(MAX_OPEN));
    }
}

void TTelegramSender::Send(const QString &host, quint16 port, const QString &message)
{
    QHostAddress address;
    // An unparseable address is reported as not written at once, without touching any connection
    // or limit.
    if (!address.setAddress(host)) {
        Debug(QStringLiteral("[TCP/IP] Connection error: invalid address ") + host, true);
        emit Finished(message, false);
        return;
    }
    MakeRoomFor(host);
    // The socket is a child of this object, the timer a child of the socket, and the record goes
    // when the socket is destroyed, so the deleteLater in Finish frees all three.
    auto *c = new TConnection;
    c->Socket = new QTcpSocket(this);
    c->Timer = new QTimer(c->Socket);
    c->Timer->setSingleShot(true);
    c->Host = host;
    c->Message = message;
    FOpen.append(c);
    QTcpSocket *socket = c->Socket;
    connect(socket, &QObject::destroyed, [c] { delete c; });
    connect(c->Timer, &QTimer::timeout, this, [this, c] {
        // Connected here means the linger is over: the close is graceful, and aborted when it does
        // not complete at once, since waitForDisconnected(0) does not wait.
        if (c->Socket->state() == QAbstractSocket::ConnectedState) {
            c->Socket->disconnectFromHost();
            if (c->Socket->state() != QAbstractSocket::UnconnectedState && !c->Socket->waitForDisconnected(0))
                c->Socket->abort();
            Finish(c, true);
            return;
        }
        Debug(QStringLiteral("[TCP/IP] Connection error: connect timed out"), true);
        c->Socket->abort();
        Finish(c, false);
    });
    connect(socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectingState)
            Debug(QStringLiteral("[TCP/IP] Status = Connecting"));
        else if (state == QAbstractSocket::UnconnectedState)
            Debug(QStringLiteral("[TCP/IP] Status = Disconnected"), true);
    });
    connect(socket, &QTcpSocket::connected, this, [this, c] {
        Debug(QStringLiteral("[TCP/IP] Send: ") + c->Message);
        // Handed to the system at once, not on the loop's next pass: the
        // unit waits for it.
        if (c->Socket->write(c->Message.toLatin1() + "\r\n") < 0)
            Debug(QStringLiteral("[TCP/IP] Exception: ") + c->Socket->errorString());
        else
            c->Wrote = true;
        c->Socket->flush();
        c->Timer->start(LINGER);
    });
    connect(socket, &QTcpSocket::errorOccurred, this, [this, c](QAbstractSocket::SocketError) {
        if (c->Socket->state() == QAbstractSocket::ConnectedState)
            return; // the linger timer still closes it
        if (c->Wrote) {
            Finish(c, true); // the unit closed first
            return;
        }
        Debug(QStringLiteral("[TCP/IP] Connection error: ") + c->Socket->errorString(), true);
        Finish(c, false);
    });
    // Started before connectToHost, so a host that never answers is given up after
    // CONNECT_TIMEOUT.
    c->Timer->start(CONNECT_TIMEOUT);
    socket->connectToHost(address, port);
}
