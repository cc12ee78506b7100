/*
 * Looks up, matches and signals processes by executable name. On Linux, FindProcesses walks the
 * numeric entries of /proc and reads each exe link. ProcessNameMatches compares that link with the
 * wanted name both as a bare file name and as a full path, ignoring case and ".exe".
 * IsProcessRunning and KillProcess build on FindProcesses. Everywhere except Linux the lookup
 * finds nothing.
 */
#include "ProcessList.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

namespace {

QString WithoutExe(QString name)
{
    // chop(4) removes exactly the four characters of ".exe".
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
}

#ifdef Q_OS_LINUX
// /proc/<pid>/exe is the real executable; a zombie has none, so a killed child
// that is not yet reaped does not count as running.
QString ExecutableOf(const QString &pid)
{
    // The link cannot be read for other users' processes or for kernel threads. They give an empty
    // path and never match.
    return QFileInfo(QStringLiteral("/proc/") + pid + QStringLiteral("/exe")).symLinkTarget();
}
#endif

} // namespace

bool ProcessNameMatches(const QString &executablePath, const QString &name)
{
    if (executablePath.isEmpty() || name.isEmpty())
        return false;
    const QString wanted = WithoutExe(name);
    // A bare name matches by file name. For example, "/opt/x/TarvexFile" matches "tarvexfile.exe",
    // because both sides reduce to "tarvexfile".
    if (WithoutExe(QFileInfo(executablePath).fileName()).compare(wanted, Qt::CaseInsensitive) == 0)
        return true;
    // A full path matches only the whole path. This lets InstalledProgramPath pick out one
    // installation.
    return WithoutExe(executablePath).compare(wanted, Qt::CaseInsensitive) == 0;
}

QList<qint64> FindProcesses(const QString &name)
{
    QList<qint64> found;
#ifdef Q_OS_LINUX
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool numeric = false;
        const qint64 pid = entry.toLongLong(&numeric);
        // Entries such as "self" or "sys" are not PIDs.
        if (!numeric)
            continue;
        QString exe = ExecutableOf(entry);
        // The kernel appends " (deleted)" when the binary was replaced by a rebuild.
        exe.remove(QStringLiteral(" (deleted)"));
        if (ProcessNameMatches(exe, name))
            found.append(pid);
    }
#else
    Q_UNUSED(name);
#endif
    return found;
}

bool IsProcessRunning(const QString &name) { return !FindProcesses(name).isEmpty(); }

bool IsProcessAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
#ifdef Q_OS_LINUX
    return !ExecutableOf(QString::number(pid)).isEmpty();
#elif defined(Q_OS_UNIX)
    // Signal 0 only checks that the PID exists, without sending anything.
    return ::kill(static_cast<pid_t>(pid), 0) == 0;
#else
    return false;
#endif
}

bool KillProcess(const QString &name)
{
    bool result = false;
#ifdef Q_OS_UNIX
    const qint64 self = QCoreApplication::applicationPid();
    for (const qint64 pid : FindProcesses(name)) {
        // The caller's own PID is skipped so that a program never terminates itself.
        if (pid == self)
            continue;
        // Each kill overwrites result, so an earlier failure is hidden by a later success.
        result = ::kill(static_cast<pid_t>(pid), SIGTERM) == 0;
    }
#else
    Q_UNUSED(name);
#endif
    return result;
}
