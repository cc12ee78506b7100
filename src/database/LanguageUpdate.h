#pragma once

#include <QString>

// The language entries that came with schema steps 410 and 420. They are
// written into all four language files of the speech folder; the result is an
// error text naming the files that could not be written, or an empty string.
QString WriteLanguageUpdate(const QString &speechFolder, int step);
