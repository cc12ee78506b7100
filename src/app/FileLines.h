#pragma once

#include <QString>
#include <QStringList>

// Appends each line and a CR LF to the text file, creating it when missing.
// False, with nothing written, when the file cannot be opened. Lines are
// written in the 8-bit Windows character set that the DMS programs read.
bool AppendLinesToFile(const QString &path, const QStringList &lines, QString *error = nullptr);
