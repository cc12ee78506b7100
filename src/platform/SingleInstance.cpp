/*
 * Keeps a second copy of the program from running, using a QLockFile named after the guard in the
 * given folder. Acquire creates the folder and the lock file and waits only as long as it is told
 * to. RestartWaitFor gives that wait: RESTART_LOCK_WAIT for a copy started with "-newinstance",
 * zero for any other. Release, which the destructor also calls, unlocks and drops the lock object.
 */
#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>

TSingleInstanceGuard::TSingleInstanceGuard(const QString &folder, const QString &name)
    : FFolder(folder)
    , FName(name)
{
}

// Destroying the guard releases the lock, so a scope that holds it frees it on every exit path.
TSingleInstanceGuard::~TSingleInstanceGuard() { Release(); }

std::chrono::milliseconds RestartWaitFor(const QStringList &arguments)
{
    // For example, arguments containing "-newinstance" give 20000 ms, and anything else gives
    // zero, which means a single try.
    return arguments.contains(QStringLiteral("-newinstance")) ? RESTART_LOCK_WAIT : std::chrono::milliseconds::zero();
}

bool TSingleInstanceGuard::Acquire(std::chrono::milliseconds wait)
{
    // A guard that already holds the lock succeeds again without creating a new QLockFile.
    if (FLock && FLock->isLocked())
        return true;
    // The data folder may not exist on first start. Without it the lock file could not be created.
    QDir().mkpath(FFolder);
    FLock = std::make_unique<QLockFile>(FFolder + QLatin1Char('/') + FName + QStringLiteral(".lock"));
    // A running copy may hold the lock for months; only a dead owner makes it stale.
    FLock->setStaleLockTime(0);
    // A wait of zero makes one attempt.
    return FLock->tryLock(static_cast<int>(wait.count()));
}

void TSingleInstanceGuard::Release()
{
    if (FLock)
        FLock->unlock();
    // Dropping the object leaves the guard ready for a new Acquire.
    FLock.reset();
}
