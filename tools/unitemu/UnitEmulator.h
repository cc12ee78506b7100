#pragma once

#include <QHostAddress>
#include <QObject>
#include <QStringList>

class QTcpServer;
class QUdpSocket;

// A LAN dispensing unit as the server sees it: sends its packets by UDP to the
// server and listens on TCP for the telegrams back. Talks to 127.0.0.1 only.
class TUnitEmulator : public QObject
{
    Q_OBJECT

public:
    explicit TUnitEmulator(QObject *parent = nullptr);

    // Listens for telegrams on 127.0.0.1:port (the server's UDP port number).
    bool Listen(quint16 port);
    // The same on another loopback address (127.0.0.0/8 only): many units on
    // one machine each need their own address, as the server answers every
    // unit on the sender address of its datagrams and the one port. The
    // datagrams then leave from that address too.
    bool Listen(quint16 port, const QHostAddress &address);
    void SetServerPort(quint16 port) { FServerPort = port; }

    // Sends raw datagram text unchanged.
    bool SendRaw(const QByteArray &datagram);
    // Adds the check digits and sends.
    bool SendFields(const QString &fields);
    bool SendReport(const QString &werknummer, const QString &firmware = QStringLiteral("8696"), int wlan = 17);
    // Type 2 order data: status 0 request, 1 finished.
    bool SendOrder(const QString &werknummer, int status, const QString &auftrag, int position, int ml, int user = 1,
        const QString &date = QStringLiteral("010124"), const QString &time = QStringLiteral("101500"));
    bool SendOrderWithProduct(const QString &werknummer, int status, const QString &auftrag, int position, int ml,
        int product, int point, int user = 1, const QString &date = QStringLiteral("010124"),
        const QString &time = QStringLiteral("101500"));

    // The telegram lines received so far, without CR LF.
    const QStringList &Telegrams() const { return FTelegrams; }
    void ClearTelegrams() { FTelegrams.clear(); }

signals:
    void TelegramReceived(const QString &line);

private:
    void Accept();

    QUdpSocket *FUdp = nullptr;
    QTcpServer *FServer = nullptr;
    quint16 FServerPort = 0;
    QStringList FTelegrams;
};
