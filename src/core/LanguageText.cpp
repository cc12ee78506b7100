/*
 * Maps a language number to its file name and reads numbered texts from the INDEX or MESSAGES
 * section of that language's INI file. Over-long texts are cut to MAX_LANGUAGE_TEXT, and each cut
 * is reported once.
 */
#include "LanguageText.h"

#include <QMutex>
#include <QMutexLocker>
#include <QSet>

#include "FileWrite.h"
#include "IniFile.h"

namespace {

QString Capped(const QString &file, const QString &section, int number, const QString &text)
{
    if (text.size() <= MAX_LANGUAGE_TEXT)
        return text;
    // Static, so the record of reported texts is shared by all threads and calls. The mutex guards
    // the set, while the report itself runs outside the lock.
    static QMutex mutex;
    static QSet<QString> reported;
    // There is one key per file, section and number, so the same number that is over-long in both
    // sections is reported twice.
    const QString key = file + QLatin1Char('|') + section + QLatin1Char('|') + QString::number(number);
    bool first = false;
    {
        QMutexLocker lock(&mutex);
        first = !reported.contains(key);
        reported.insert(key);
    }
    if (first)
        ReportFileError(QStringLiteral("Language text %1 in [%2] of %3 has %4 characters; only the first %5 are used")
                            .arg(number)
                            .arg(section, file)
                            .arg(text.size())
                            .arg(MAX_LANGUAGE_TEXT));
    return text.left(MAX_LANGUAGE_TEXT);
}

} // namespace

QString LanguageFileName(int sprache)
{
    switch (sprache) {
    case 0:
        return QStringLiteral("german");
    case 2:
        return QStringLiteral("custom");
    case 3:
        return QStringLiteral("spanish");
    default:
        return QStringLiteral("english");
    }
}

QString LanguageText(const QString &speechFolder, const QString &language, int number, const QString &defaultValue)
{
    // Nothing is put between folder and language, so speechFolder must end in a path separator.
    const QString file = speechFolder + language + QStringLiteral(".ini");
    const QString section = QStringLiteral("INDEX");
    return Capped(file, section, number, ReadIniString(file, section, QString::number(number), defaultValue));
}

QString LanguageMessage(const QString &speechFolder, const QString &language, int number, const QString &defaultValue)
{
    const QString file = speechFolder + language + QStringLiteral(".ini");
    const QString section = QStringLiteral("MESSAGES");
    return Capped(file, section, number, ReadIniString(file, section, QString::number(number), defaultValue));
}
