#pragma once

#include <QChar>
#include <QString>

#include "UnitComDecoder.h" // PadLeft, PadRight

// Small text helpers shared by the order-list formats and the export layouts.

// Characters from position (1-based) on, at most count of them; shorter or
// empty when the text ends earlier, as the DMS line layouts are read.
QString Copy(const QString &text, int position, int count);
// Removes leading "0" characters, keeping at least one character.
QString DeleteLeadingZeros(const QString &text);
// The number with the given number of decimals and the given separator.
QString FormatFixed(double value, int decimals, QChar separator);
// The integer value of text, or fallback when it is not a number.
int IntegerOr(const QString &text, int fallback);
// A piece of a file name that comes from data (product names, order numbers,
// numbers from the database): it must never move the file into another folder,
// so path separators, ".." and control characters are replaced by "_".
QString SafeFileNamePart(const QString &text);
