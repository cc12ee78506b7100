/*
 * Collects, with a single stat() call, the facts that show whether a file changed: size,
 * modification and change times in nanoseconds, inode and device. If stat fails, the result is a
 * default stamp with Exists false.
 */
#include "FileStamp.h"

#include <sys/stat.h>

#include <QFile>

TFileStamp StampOfFile(const QString &path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    TFileStamp stamp;
    stamp.Exists = true;
    stamp.Size = st.st_size;
    // Seconds and nanoseconds are folded into one count. For example, tv_sec 2 and tv_nsec 500
    // give 2000000500, so a change within the same second still alters the stamp.
    stamp.ModifiedNs = qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    stamp.ChangedNs = qint64(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    stamp.Inode = st.st_ino;
    stamp.Device = st.st_dev;
    return stamp;
}
