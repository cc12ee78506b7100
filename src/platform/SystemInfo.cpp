/*
 * Reports the system name and whether the network is up, and sounds the console bell. All three
 * rely on Qt and stdio, so no Windows API is needed.
 */
#include "SystemInfo.h"

#include <cstdio>

#include <QNetworkInterface>
#include <QSysInfo>

// prettyProductName is used on every platform, so outside Windows this returns the name of the
// Linux distribution or other system.
QString GetWindowsVersionText() { return QSysInfo::prettyProductName().trimmed(); }

bool IsNetworkAlive()
{
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface &iface : interfaces) {
        const auto flags = iface.flags();
        // An interface counts only when it is up, running and not loopback. Being up alone is not
        // enough.
        if (!flags.testFlag(QNetworkInterface::IsUp) || !flags.testFlag(QNetworkInterface::IsRunning)
            || flags.testFlag(QNetworkInterface::IsLoopBack))
            continue;
        // Any address entry counts, whether IPv4, IPv6 or link-local.
        if (!iface.addressEntries().isEmpty())
            return true;
    }
    return false;
}

void ConsoleBeep(int frequencyHz, int durationMs)
{
    // The parameters are ignored, because the bell character carries no pitch or length.
    Q_UNUSED(frequencyHz);
    Q_UNUSED(durationMs);
    std::fputc('\a', stderr);
    // The flush makes the bell go out at once, even if stderr is buffered.
    std::fflush(stderr);
}
