#include "TelegramSender.h"

#include <memory>

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>

#include "MonitorOutput.h"

TTelegramSender::TTelegramSender(TMonitorOutput &output, QObject *parent)
    : QObject(parent)
    , FOutput(output)
{
}

void TTelegramSender::Debug(const QString &text, bool emptyLine)
{
    if (FOutput.DebugMode())
        FOutput.NetworkDebug(text, false, emptyLine);
}

void TTelegramSender::Send(const QString &host, quint16 port, const QString &message)
{
    QHostAddress address;
    if (!address.setAddress(host)) {
        Debug(QStringLiteral("[TCP/IP] Connection error: invalid address ") + host, true);
        emit Finished(message, false);
        return;
    }
    auto *socket = new QTcpSocket(this);
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    ++FPending;
    // Ends the connection exactly once, however it ends.
    auto done = std::make_shared<bool>(false);
    auto wrote = std::make_shared<bool>(false);
    auto finish = [this, socket, message, done](bool written) {
        if (*done)
            return;
        *done = true;
        --FPending;
        socket->deleteLater();
        emit Finished(message, written);
    };
    connect(timer, &QTimer::timeout, socket, [this, socket, finish] {
        if (socket->state() == QAbstractSocket::ConnectedState) {
            socket->disconnectFromHost();
            if (socket->state() != QAbstractSocket::UnconnectedState && !socket->waitForDisconnected(0))
                socket->abort();
            finish(true);
            return;
        }
        Debug(QStringLiteral("[TCP/IP] Connection error: connect timed out"), true);
        socket->abort();
        finish(false);
    });
    connect(socket, &QTcpSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::ConnectingState)
            Debug(QStringLiteral("[TCP/IP] Status = Connecting"));
        else if (state == QAbstractSocket::UnconnectedState)
            Debug(QStringLiteral("[TCP/IP] Status = Disconnected"), true);
    });
    connect(socket, &QTcpSocket::connected, socket, [this, socket, timer, message, wrote] {
        Debug(QStringLiteral("[TCP/IP] Send: ") + message);
        if (socket->write(message.toLatin1() + "\r\n") < 0)
            Debug(QStringLiteral("[TCP/IP] Exception: ") + socket->errorString());
        else
            *wrote = true;
        timer->start(LINGER);
    });
    connect(socket, &QTcpSocket::errorOccurred, socket, [this, socket, finish, wrote](QAbstractSocket::SocketError) {
        if (socket->state() == QAbstractSocket::ConnectedState)
            return; // the linger timer still closes it
        if (*wrote) {
            finish(true); // the unit closed first
            return;
        }
        Debug(QStringLiteral("[TCP/IP] Connection error: ") + socket->errorString(), true);
        finish(false);
    });
    timer->start(CONNECT_TIMEOUT);
    socket->connectToHost(address, port);
}
