#include "SingleInstance.h"

#include <QDir>
#include <QLockFile>

TSingleInstanceGuard::TSingleInstanceGuard(const QString &folder, const QString &name)
    : FFolder(folder)
    , FName(name)
{
}

TSingleInstanceGuard::~TSingleInstanceGuard() { Release(); }

bool TSingleInstanceGuard::TryAcquire()
{
    if (FLock && FLock->isLocked())
        return true;
    QDir().mkpath(FFolder);
    FLock = std::make_unique<QLockFile>(FFolder + QLatin1Char('/') + FName + QStringLiteral(".lock"));
    // A running copy may hold the lock for months; only a dead owner makes it stale.
    FLock->setStaleLockTime(0);
    return FLock->tryLock(0);
}

void TSingleInstanceGuard::Release()
{
    if (FLock)
        FLock->unlock();
    FLock.reset();
}
