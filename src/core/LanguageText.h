#pragma once

#include <QString>

// Language number -> file name in the speech folder (0 german, 1 english,
// 2 custom, 3 spanish; any other number reads the English file).
QString LanguageFileName(int sprache);

// The longest text a caption or question takes from a language file. Longer
// texts (a damaged or hand-edited file) are cut to it, and the cut is
// reported once per file and number (error.ini and the log): a caption of
// tens of kilobytes would stretch the window beyond any screen.
constexpr int MAX_LANGUAGE_TEXT = 1000;

// [INDEX] text of a number from speechFolder + language + ".ini"; "Error" by default.
QString LanguageText(const QString &speechFolder, const QString &language, int number,
    const QString &defaultValue = QStringLiteral("Error"));

// [MESSAGES] question text of a number.
QString LanguageMessage(const QString &speechFolder, const QString &language, int number,
    const QString &defaultValue = QStringLiteral("Error"));
