#pragma once

#include <QByteArrayView>
#include <QChar>
#include <QString>

#include "KmxCodec.h" // PadLeft, PadRight

// Small text helpers shared by the order-list formats and the export layouts.

// Characters from position (1-based) on, at most count of them; shorter or
// empty when the text ends earlier, as the DMS line layouts are read.
QString Copy(const QString &text, int position, int count);
// Views of 8-bit text that stay inside it, as QString::left and mid do.
QByteArrayView LeftOf(QByteArrayView text, qsizetype count);
QByteArrayView MidOf(QByteArrayView text, qsizetype position, qsizetype count);
// 8-bit text without the characters at both ends that QString::trimmed()
// removes from the same text read as Latin-1.
QByteArrayView TrimmedLatin1(QByteArrayView text);
bool IsBlankLatin1(QByteArrayView text);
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
