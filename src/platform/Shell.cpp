/*
 * Starts detached programs and turns the program's Windows executable names into paths on this
 * platform.
 */
#include "Shell.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

bool StartProgram(const QString &program, const QStringList &arguments, const QString &workingDirectory)
{
    // startDetached returns false when the program cannot be started. The child is not tied to
    // this process.
    return QProcess::startDetached(program, arguments, workingDirectory);
}

QString PlatformExecutableName(const QString &windowsName)
{
#ifdef Q_OS_WIN
    return windowsName;
#else
    QString name = windowsName;
    // For example, "Watchdog.EXE" becomes "Watchdog". Names without the suffix stay as they are.
    if (name.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        name.chop(4);
    return name;
#endif
}

QString InstalledProgramPath(const QString &windowsName)
{
    // The folder is canonical, with symbolic links resolved, so the result compares equal to the
    // resolved /proc/<pid>/exe path. An example is "/opt/app/Watchdog".
    const QString folder = QFileInfo(QCoreApplication::applicationDirPath()).canonicalFilePath();
    return folder + QLatin1Char('/') + PlatformExecutableName(windowsName);
}
