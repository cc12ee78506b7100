/*
 * Maps a language number to the name of its speech file and reads numbered texts from that file's
 * [INDEX] or [MESSAGES] section.
 */
#include "LanguageText.h"

#include "IniFile.h"

QString LanguageFileName(int sprache)
{
    switch (sprache) {
    case 0:
        return QStringLiteral("german");
    case 2:
        return QStringLiteral("custom");
    case 3:
        return QStringLiteral("spanish");
    // Number 1 and every unknown number read the English file.
    default:
        return QStringLiteral("english");
    }
}

QString LanguageText(const QString &speechFolder, const QString &language, int number, const QString &defaultValue)
{
    // The path is joined by plain concatenation, so speechFolder must end with a separator:
    // "/speech/", "german" and 1010 read key 1010 of /speech/german.ini.
    return ReadIniString(speechFolder + language + QStringLiteral(".ini"), QStringLiteral("INDEX"),
        QString::number(number), defaultValue);
}

QString LanguageMessage(const QString &speechFolder, const QString &language, int number, const QString &defaultValue)
{
    return ReadIniString(speechFolder + language + QStringLiteral(".ini"), QStringLiteral("MESSAGES"),
        QString::number(number), defaultValue);
}
