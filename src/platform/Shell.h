#pragma once

#include <QString>
#include <QStringList>

// Starts a program detached from this process ("open" on an executable).
// Returns false when it could not be started.
bool StartProgram(const QString &program, const QStringList &arguments = {}, const QString &workingDirectory = {});

// The name of an executable on this platform: "Watchdog" for "Watchdog.exe" on Linux.
QString PlatformExecutableName(const QString &windowsName);

// The full path of a program of our own installation: the folder of the
// running executable plus the platform name. Processes are looked for and
// ended by this path, so that a system daemon of the same name or another
// installation's copy is never touched.
QString InstalledProgramPath(const QString &windowsName);
