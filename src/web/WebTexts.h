#pragma once

#include <QJsonObject>
#include <QString>

// The pages' texts from the program's language files: the numbers of the web
// range in [INDEX], so that a page reads as the window does and a workshop's
// own custom.ini reaches the browser too.
class TWebTexts
{
public:
    static constexpr int FIRST = 7000;
    static constexpr int LAST = 7999;

    // "english", "german", "spanish" or "custom"; anything else is refused, so
    // that a request never names a file of its own choosing.
    static bool KnownLanguage(const QString &language);
    // {"language": ..., "texts": {"7001": "Overview", ...}}
    static QJsonObject Json(const QString &speechFolder, const QString &language);
};
