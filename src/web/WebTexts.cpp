/*
 * Builds the JSON text table a page loads: it reads the keys of the [INDEX] section of the
 * language's ini file, keeps the whole numbers within FIRST..LAST, and looks up each text through
 * LanguageText.
 */
#include "WebTexts.h"

#include "IniFile.h"
#include "LanguageText.h"

bool TWebTexts::KnownLanguage(const QString &language)
{
    return language == QLatin1String("english") || language == QLatin1String("german")
        || language == QLatin1String("spanish") || language == QLatin1String("custom");
}

QJsonObject TWebTexts::Json(const QString &speechFolder, const QString &language)
{
    const QString file = speechFolder + language + QStringLiteral(".ini");
    QJsonObject texts;
    for (const QString &key : ReadIniSectionKeys(file, QStringLiteral("INDEX"))) {
        bool ok = false;
        const int number = key.toInt(&ok);
        // Keys such as "abc" or "6999" are dropped, so only the web range reaches the browser.
        if (!ok || number < FIRST || number > LAST)
            continue;
        texts.insert(QString::number(number), LanguageText(speechFolder, language, number, QString()));
    }
    return QJsonObject { { QStringLiteral("language"), language }, { QStringLiteral("texts"), texts } };
}
