/*
 * Appends lines to a text file as 8-bit bytes, each followed by CR LF, and reports failure through
 * an optional error text.
 */
#include "FileLines.h"

#include <QFile>

bool AppendLinesToFile(const QString &path, const QStringList &lines, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // The whole text is built first so that a single write covers all lines.
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toLatin1() + "\r\n";
    if (file.write(bytes) != bytes.size()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}
