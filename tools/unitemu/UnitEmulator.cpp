/*
 * Plays a LAN unit over two sockets: a UDP socket sends sealed field text to FServerPort on the
 * local host, and a TCP server accepts connections whose data is split into lines, stored in
 * FTelegrams and signalled one by one. SetServerPort must be called before any Send, since
 * FServerPort starts at 0. The Send methods build space-separated field text, SealUnitPacket adds
 * the check digits, and the result goes out as Latin-1.
 */
#include "UnitEmulator.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>

#include "UnitPacket.h"

TUnitEmulator::TUnitEmulator(QObject *parent)
    : QObject(parent)
    , FUdp(new QUdpSocket(this))
    , FServer(new QTcpServer(this))
{
    connect(FServer, &QTcpServer::newConnection, this, &TUnitEmulator::Accept);
}

// This form leaves the UDP socket unbound, so Qt binds it to a chosen address when the first
// datagram is written.
bool TUnitEmulator::Listen(quint16 port) { return FServer->listen(QHostAddress::LocalHost, port); }

bool TUnitEmulator::Listen(quint16 port, const QHostAddress &address)
{
    // Refuses non-loopback and IPv6 addresses without binding anything.
    if (!address.isLoopback() || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    // Port 0 lets the system choose the source port; only the source address is fixed.
    return FUdp->bind(address, 0) && FServer->listen(address, port);
}

void TUnitEmulator::Accept()
{
    // One newConnection signal can stand for several connections, so every pending one is taken.
    while (QTcpSocket *socket = FServer->nextPendingConnection()) {
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            // Only complete lines are handled; a partial line stays buffered until the next
            // readyRead.
            while (socket->canReadLine()) {
                QByteArray line = socket->readLine();
                // Strips every trailing CR and LF, so "abc\r\n" is stored as "abc".
                while (line.endsWith('\n') || line.endsWith('\r'))
                    line.chop(1);
                const QString text = QString::fromLatin1(line);
                FTelegrams.append(text);
                emit TelegramReceived(text);
            }
        });
    }
}

bool TUnitEmulator::SendRaw(const QByteArray &datagram)
{
    // True only when the whole datagram was written.
    return FUdp->writeDatagram(datagram, QHostAddress::LocalHost, FServerPort) == datagram.size();
}

bool TUnitEmulator::SendFields(const QString &fields) { return SendRaw(SealUnitPacket(fields).toLatin1()); }

bool TUnitEmulator::SendReport(const QString &werknummer, const QString &firmware, int wlan)
{
    // The two-string arg fills %1 and %2, and the chained int arg then fills %3.
    return SendFields(QStringLiteral("KMXNG 1 3 %1 x %2 01 %3").arg(werknummer, firmware).arg(wlan));
}

bool TUnitEmulator::SendOrder(const QString &werknummer, int status, const QString &auftrag, int position, int ml,
    int user, const QString &date, const QString &time)
{
    return SendFields(QStringLiteral("KMXNG 2 3 %1 %2 %3 %4 %5 %6 %7 %8")
                          .arg(werknummer)
                          .arg(status)
                          .arg(auftrag)
                          .arg(position)
                          .arg(ml)
                          .arg(user)
                          .arg(date, time));
}

bool TUnitEmulator::SendOrderWithProduct(const QString &werknummer, int status, const QString &auftrag, int position,
    int ml, int product, int point, int user, const QString &date, const QString &time)
{
    // Date and time are joined by a space into the one last field, unlike SendOrder, which gives
    // them two separate fields.
    return SendFields(QStringLiteral("KMXNG 3 4 %1 %2 %3 %4 %5 %6 %7 %8 %9")
                          .arg(werknummer)
                          .arg(status)
                          .arg(auftrag)
                          .arg(position)
                          .arg(ml)
                          .arg(product)
                          .arg(point)
                          .arg(user)
                          .arg(date + QLatin1Char(' ') + time));
}
