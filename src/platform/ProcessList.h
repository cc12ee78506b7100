#pragma once

#include <QList>
#include <QString>

// Process names are compared without regard to case, and a ".exe" suffix on
// either side is ignored, so "TarvexFile.exe" finds the Linux "TarvexFile".
bool ProcessNameMatches(const QString &executablePath, const QString &name);

// PIDs of the running processes whose executable matches (the caller's own
// process included).
QList<qint64> FindProcesses(const QString &name);

bool IsProcessRunning(const QString &name);
// Whether the process with that id still runs (a zombie that was not yet
// reaped has ended).
bool IsProcessAlive(qint64 pid);

// Terminates every matching process except the caller. Returns the result of
// the last termination (false when nothing matched).
bool KillProcess(const QString &name);
