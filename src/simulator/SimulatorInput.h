#pragma once

#include <QChar>
#include <QLocale>
#include <QString>

// Reading the typed values of the simulator window. Every reader falls back to
// a fixed value when the text is no number, so a half-typed field still plays
// a complete step.

// round(text * factor) with the locale's decimal separator; fallbackLiter
// scaled the same way when the text is no number.
qint64 SimQuantity(const QString &text, const QLocale &locale, int factor, double fallbackLiter);
// The text as an integer, fallback when it is none.
int SimInteger(const QString &text, int fallback);
// The position left-padded with "0" to four characters.
QString SimPosition(const QString &text);
// The first character of a field; a null character for an empty field.
QChar SimFirstChar(const QString &text);
// A log line with every character outside 32..127 (line breaks too) replaced
// by a blank.
QString SimLogText(const QString &text);
