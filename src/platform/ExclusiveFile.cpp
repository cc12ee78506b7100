/*
 * Wraps flock() so that readers and writers of a shared file keep out of each other's way. The
 * one-shot reader and TryLockFile both try the exclusive lock without blocking and return the
 * system error text when it is held. TExclusiveFileLock keeps a descriptor open and locked for as
 * long as the object lives.
 */
#include "ExclusiveFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QFile>

bool ReadFileExclusive(const QString &path, QByteArray *content, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // LOCK_NB makes a held lock fail at once instead of waiting. The QFile destructor closes the
    // descriptor on every return path.
    if (::flock(file.handle(), LOCK_EX | LOCK_NB) != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    *content = file.readAll();
    ::flock(file.handle(), LOCK_UN);
    return true;
}

bool TryLockFile(int handle, QString *error)
{
    // The caller owns the handle and must call UnlockFile after the last read step.
    if (::flock(handle, LOCK_EX | LOCK_NB) == 0)
        return true;
    if (error)
        *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
}

void UnlockFile(int handle) { ::flock(handle, LOCK_UN); }

TExclusiveFileLock::TExclusiveFileLock(const QString &path)
{
    // O_CREAT lets the lock be taken on a file that does not exist yet. O_CLOEXEC keeps started
    // child processes from inheriting the descriptor, and with it the lock.
    FHandle = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    // If the lock fails, the descriptor is closed and FHandle is set to -1. Locked() then reports
    // false, and the destructor has nothing to release.
    if (FHandle >= 0 && ::flock(FHandle, LOCK_EX | LOCK_NB) != 0) {
        ::close(FHandle);
        FHandle = -1;
    }
}

TExclusiveFileLock::~TExclusiveFileLock()
{
    if (FHandle >= 0) {
        ::flock(FHandle, LOCK_UN);
        ::close(FHandle);
    }
}
