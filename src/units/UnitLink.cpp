#include "UnitLink.h"

#include <QNetworkDatagram>
#include <QNetworkInterface>
#include <QTimer>
#include <QUdpSocket>

#include "MonitorOutput.h"

TUnitLink::TUnitLink(TMonitorOutput &output, QObject *parent)
    : QObject(parent)
    , FOutput(output)
    , FSocket(new QUdpSocket(this))
    , TimerServerIP(new QTimer(this))
{
    TimerServerIP->setInterval(SERVER_IP_INTERVAL);
    connect(TimerServerIP, &QTimer::timeout, this, &TUnitLink::TimerServerIPTimer);
    connect(FSocket, &QUdpSocket::readyRead, this, &TUnitLink::IdUDPServerUDPRead);
}

void TUnitLink::Debug(const QString &text, bool drawLine)
{
    if (FOutput.DebugMode())
        FOutput.NetworkDebug(text, drawLine);
}

void TUnitLink::SetBroadcastAddress(const QString &address)
{
    QHostAddress parsed;
    FBroadcast = parsed.setAddress(address.trimmed()) ? parsed : QHostAddress(QHostAddress::Broadcast);
}

bool TUnitLink::SetActive(bool on)
{
    FSocket->close();
    if (!on) {
        TimerServerIP->stop();
        return true;
    }
    if (!FSocket->bind(FBind, FPort, QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        Debug(QStringLiteral("[UDP] EXCEPTION: ") + FSocket->errorString());
        return false;
    }
    EnlargeReceiveBuffer();
    SendAliveBroadcast();
    return true;
}

void TUnitLink::EnlargeReceiveBuffer()
{
    // Requests arrive in bursts (and junk with them) while the event loop may
    // be busy storing a record; the system's default buffer of about 200 kB
    // then overflows and requests are lost. A smaller buffer than asked for
    // (the system's limit) still works, so it is only reported.
    FSocket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, RECEIVE_BUFFER_BYTES);
    const int granted = FSocket->socketOption(QAbstractSocket::ReceiveBufferSizeSocketOption).toInt();
    if (granted < RECEIVE_BUFFER_BYTES)
        Debug(QStringLiteral("[UDP] receive buffer %1 bytes, asked for %2").arg(granted).arg(RECEIVE_BUFFER_BYTES));
}

bool TUnitLink::IsActive() const { return FSocket->state() == QAbstractSocket::BoundState; }

bool TUnitLink::ServerIpTimerActive() const { return TimerServerIP->isActive(); }

void TUnitLink::SendAliveBroadcast()
{
    const QString packet = AlivePacket();
    Debug(QStringLiteral("[UDP] - Send Broadcast: ") + packet);
    QUdpSocket sender;
    if (sender.writeDatagram(packet.toLatin1(), FBroadcast, FPort) < 0)
        Debug(QStringLiteral("[UDP] Broadcast: ") + sender.errorString());
    TimerServerIP->start();
}

void TUnitLink::TimerServerIPTimer()
{
    if (!FServerIP.isEmpty()) {
        TimerServerIP->stop();
        return;
    }
    SendAliveBroadcast();
}

void TUnitLink::SetServerIP(const QString &ip)
{
    if (FServerIP == ip)
        return;
    FServerIP = ip;
    emit ServerIpChanged(ip);
}

bool TUnitLink::IsOwnAddress(const QHostAddress &address) const
{
    const QHostAddress v4 = QHostAddress(address.toIPv4Address());
    for (const QHostAddress &own : QNetworkInterface::allAddresses())
        if (own.isEqual(address, QHostAddress::TolerantConversion) || own == v4)
            return true;
    return false;
}

void TUnitLink::IdUDPServerUDPRead()
{
    // Bounded by what is queued now; each datagram is handled on its own, and
    // a bad one never ends the loop.
    while (FSocket->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = FSocket->receiveDatagram();
        if (!datagram.isValid())
            break;
        HandleDatagram(datagram.data(), datagram.senderAddress());
    }
}

void TUnitLink::HandleDatagram(const QByteArray &bytes, const QHostAddress &sender)
{
    ++FDatagrams;
    const QString text = QString::fromLatin1(bytes).trimmed();
    const QHostAddress v4(sender.toIPv4Address());
    const QString senderIp = v4.isNull() ? sender.toString() : v4.toString();
    if (FOutput.DebugMode())
        FOutput.NetworkDebug(QStringLiteral("[UDP] ") + senderIp + QStringLiteral(" = ") + text, true);
    TUnitPacket packet;
    if (!ParseUnitPacket(text, packet))
        return;
    ++FAccepted;
    if (packet.Type == uptAlive) {
        // Only this PC's own broadcast may tell the server its address; a
        // unit or a stranger on the LAN must not redirect the answers.
        if (IsOwnAddress(sender))
            SetServerIP(senderIp);
        else
            Debug(QStringLiteral("[UDP] Alive packet from a foreign address ignored: ") + senderIp);
        return;
    }
    emit PacketReceived(packet, senderIp);
}
