#pragma once

#include <QString>

// Language number -> file name in the speech folder (0 german, 1 english,
// 2 custom, 3 spanish; any other number reads the English file).
QString LanguageFileName(int sprache);

// [INDEX] text of a number from speechFolder + language + ".ini"; "Error" by default.
QString LanguageText(const QString &speechFolder, const QString &language, int number,
    const QString &defaultValue = QStringLiteral("Error"));

// [MESSAGES] question text of a number.
QString LanguageMessage(const QString &speechFolder, const QString &language, int number,
    const QString &defaultValue = QStringLiteral("Error"));
