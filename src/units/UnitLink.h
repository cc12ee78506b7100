#pragma once

#include <chrono>

#include <QHostAddress>
#include <QObject>
#include <QString>

#include "UnitPacket.h"

class QTimer;
class QUdpSocket;
class TMonitorOutput;

// The UDP side of the unit link: the listener, the alive broadcast by which
// the server learns its own LAN address, and the packet check. Everything
// runs on the thread that owns it; datagrams are read in a loop that never
// stops on a bad one.
class TUnitLink : public QObject
{
    Q_OBJECT

public:
    static constexpr quint16 DEFAULT_PORT = 64936;
    static constexpr std::chrono::milliseconds SERVER_IP_INTERVAL { 2000 };
    // Asked of the system for the UDP socket; best effort.
    static constexpr int RECEIVE_BUFFER_BYTES = 4 * 1024 * 1024;

    explicit TUnitLink(TMonitorOutput &output, QObject *parent = nullptr);

    quint16 Port() const { return FPort; }
    void SetPort(quint16 port) { FPort = port; }
    // Where the alive packet goes ([NETWORK] Broadcast).
    void SetBroadcastAddress(const QString &address);
    QString BroadcastAddress() const { return FBroadcast.toString(); }
    // Address the listener binds to (tests: 127.0.0.1).
    void SetBindAddress(const QHostAddress &address) { FBind = address; }

    // Rebinds the listener on Port() when on; closes it when off.
    bool SetActive(bool on);
    bool IsActive() const;
    void SendAliveBroadcast();
    bool ServerIpTimerActive() const;

    const QString &ServerIP() const { return FServerIP; }
    void SetServerIP(const QString &ip);

    // Datagrams read and packets accepted since start.
    quint64 DatagramCount() const { return FDatagrams; }
    quint64 AcceptedCount() const { return FAccepted; }

    // Handles one datagram as if it had been received.
    void HandleDatagram(const QByteArray &bytes, const QHostAddress &sender);

signals:
    void ServerIpChanged(const QString &ip);
    void PacketReceived(const TUnitPacket &packet, const QString &senderIp);

private:
    void IdUDPServerUDPRead();
    void TimerServerIPTimer();
    bool IsOwnAddress(const QHostAddress &address) const;
    void EnlargeReceiveBuffer();
    void Debug(const QString &text, bool drawLine = false);

    TMonitorOutput &FOutput;
    QUdpSocket *FSocket = nullptr;
    QTimer *TimerServerIP = nullptr;
    quint16 FPort = DEFAULT_PORT;
    QHostAddress FBroadcast { QHostAddress::Broadcast };
    QHostAddress FBind { QHostAddress::AnyIPv4 };
    QString FServerIP;
    quint64 FDatagrams = 0;
    quint64 FAccepted = 0;
};
