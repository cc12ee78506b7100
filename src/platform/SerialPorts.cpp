/*
 * Builds the port list for the connection tab from QSerialPortInfo, and supplies the fixed list of
 * baud rates it offers.
 */
#include "SerialPorts.h"

#include <QFileInfo>
#include <QSerialPortInfo>

QStringList AvailableSerialPorts(const QString &storedPort)
{
    QStringList ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        ports.append(info.portName());
    // The list is sorted before the stored port is appended, so an added stored path always comes
    // last.
    ports.sort();
    // Only an absolute path that exists on disk is added. A stored short name that the system no
    // longer lists is dropped.
    if (!storedPort.isEmpty() && !ports.contains(storedPort) && storedPort.startsWith(QLatin1Char('/'))
        && QFileInfo::exists(storedPort))
        ports.append(storedPort);
    return ports;
}

QStringList SerialBaudRates() { return { QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400") }; }
