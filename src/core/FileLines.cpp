/*
 * Turns each line into Latin-1 bytes followed by CR LF, then appends all of them in one call.
 */
#include "FileLines.h"

#include "FileWrite.h"

bool AppendLinesToFile(const QString &path, const QStringList &lines, QString *error)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    return AppendToFile(path, bytes, true, error);
}
