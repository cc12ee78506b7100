#pragma once

#include <QByteArray>
#include <QString>

// Reads a whole file only when nobody else holds it: a DMS that is still
// writing its order file keeps it locked, and the reader must try again later
// instead of importing half a file. On POSIX systems the writer's lock is an
// flock() lock; a file that cannot be opened at all counts as held, too.
bool ReadFileExclusive(const QString &path, QByteArray *content, QString *error = nullptr);

// Takes the writer's lock of an open file without waiting, for a reader that
// reads it in several steps; false (with the reason) while a writer holds it.
bool TryLockFile(int handle, QString *error = nullptr);
void UnlockFile(int handle);

// Holds an exclusive lock on a file for as long as the object lives (writers
// and tests use it to keep readers out while a file is being written).
class TExclusiveFileLock
{
public:
    explicit TExclusiveFileLock(const QString &path);
    ~TExclusiveFileLock();
    TExclusiveFileLock(const TExclusiveFileLock &) = delete;
    TExclusiveFileLock &operator=(const TExclusiveFileLock &) = delete;

    bool Locked() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};
