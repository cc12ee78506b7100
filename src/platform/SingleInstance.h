#pragma once

#include <chrono>
#include <memory>

#include <QString>
#include <QStringList>

class QLockFile;

// The daily restart starts the new copy with "-newinstance" while the ending
// copy still holds the lock: such a copy waits this long for it, any other
// copy not at all.
inline constexpr std::chrono::milliseconds RESTART_LOCK_WAIT { 20000 };
std::chrono::milliseconds RestartWaitFor(const QStringList &arguments);

// The named single-instance lock. On Windows this is a named mutex;
// here a lock file in the data folder plays that part, so two installations
// with different data folders do not block each other. A lock left behind by a
// crashed process is taken over (the owner's PID is checked).
class TSingleInstanceGuard
{
public:
    TSingleInstanceGuard(const QString &folder, const QString &name);
    ~TSingleInstanceGuard();

    // True when this process now holds the lock; false when another live
    // process holds it.
    bool TryAcquire() { return Acquire(std::chrono::milliseconds::zero()); }
    // The same, waiting up to that long for another process to let go.
    bool Acquire(std::chrono::milliseconds wait);
    void Release();

private:
    QString FFolder;
    QString FName;
    std::unique_ptr<QLockFile> FLock;
};
