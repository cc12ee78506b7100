#pragma once

#include <QString>
#include <QStringList>

// Starts a program detached from this process ("open" on an executable).
// Returns false when it could not be started.
bool StartProgram(const QString &program, const QStringList &arguments = {}, const QString &workingDirectory = {});

// Opens a document, folder or URL with the desktop's handler.
bool OpenDocument(const QString &pathOrUrl);

// Opens a folder in the file manager.
bool OpenFolder(const QString &folder);

// The name of an executable on this platform: "Watchdog" for "Watchdog.exe" on Linux.
QString PlatformExecutableName(const QString &windowsName);
