#pragma once

#include <QString>
#include <QStringList>

// The system's serial ports, sorted, plus the stored port when it names an
// existing device path that the system list does not show (a pseudo-terminal
// or a /dev/serial/by-id link), so that a stored connection can be reopened.
QStringList AvailableSerialPorts(const QString &storedPort = {});

// The baud rates the controllers speak, as the connection tab offers them.
QStringList SerialBaudRates();
