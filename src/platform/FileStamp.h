#pragma once

#include <QString>
#include <QtGlobal>

// What one stat() says about a file: enough to tell that it changed since it
// was last read without opening it. Size and modification time catch an edit
// in place; the change time and the inode catch a file replaced by another of
// the same size and time stamp (an editor saving beside and renaming over).
struct TFileStamp
{
    bool Exists = false;
    qint64 Size = 0;
    qint64 ModifiedNs = 0;
    qint64 ChangedNs = 0;
    quint64 Inode = 0;
    quint64 Device = 0;

    bool operator==(const TFileStamp &) const = default;
};

TFileStamp StampOfFile(const QString &path);
