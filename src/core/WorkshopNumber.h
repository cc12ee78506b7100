#pragma once

#include <QString>

#include "Software.h"

// Rules of the workshop-number field. The number goes into the DMS's data
// files, where Autoline CSV takes a one-character company code and the others
// a four-digit workshop number.

// The text read as an integer (0 when not numeric) and left-padded with "0";
// padding never shortens.
QString PadWorkshopNumber(const QString &text, int width);

// Letters are accepted besides digits while "Extended Fields" is on or the
// system is Autoline CSV.
bool WorkshopNumberAcceptsLetters(TSoftware software, bool extendedFields);
bool IsWorkshopNumberChar(QChar c, bool lettersAllowed);

// The text after the edit is left: empty becomes "0" (Autoline CSV) or "0000";
// Autoline XML without "Extended Fields" pads a text to four characters.
QString WorkshopNumberOnExit(const QString &text, TSoftware software, bool extendedFields);

// The text as the system selection pads it (rule of the selection change).
QString WorkshopNumberForSoftware(const QString &text, TSoftware software, bool extendedFields);
