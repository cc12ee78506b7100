#pragma once

#include <QString>
#include <QStringList>

// Appends each line and a CR LF to the text file, creating it when missing.
// Lines are written in the 8-bit Windows character set that the DMS programs
// read, and are on the disk when it returns true. False when any write, the
// flush, the sync or the close failed; the file then holds none of the lines
// (what reached it is cut off again), so the caller can simply write them
// again later.
bool AppendLinesToFile(const QString &path, const QStringList &lines, QString *error = nullptr);
