#pragma once

#include <memory>

#include <QString>

class QLockFile;

// The named single-instance lock. On Windows the design uses a named mutex;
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
    bool TryAcquire();
    void Release();

private:
    QString FFolder;
    QString FName;
    std::unique_ptr<QLockFile> FLock;
};
