// The language files of the dictionary: any content loads, and a dictionary
// written back reads in again with the same translations.
#include <cstdlib>

#include <QDir>

#include "FileDictionary.h"
#include "FuzzEnv.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzEnv &env = TFuzzEnv::Instance();
    const QString dir = env.Path() + QStringLiteral("/speech/");
    QFile::remove(dir + QStringLiteral("Copy.txt"));
    env.WriteFile(QStringLiteral("speech/Fuzz.txt"), Bytes(data, size));

    TFileDictionary dictionary;
    dictionary.SetDirectory(dir);
    dictionary.SetLanguage(QStringLiteral("Fuzz"));
    const QStringList words { QStringLiteral("Order"), QStringLiteral("Quantity"), QString() };
    for (const QString &word : words)
        dictionary.Translate(word);

    // Keys and texts as the reader delivers them: the copy must agree for
    // every entry without line-break characters (those cannot survive a
    // line-based file).
    QStringList lines = QString::fromUtf8(Bytes(data, size)).split(QLatin1Char('\n'));
    if (!dictionary.CreateDefaultLanguage(QStringLiteral("Copy")))
        return 0;
    TFileDictionary copy;
    copy.SetDirectory(dir);
    copy.SetLanguage(QStringLiteral("Copy"));
    for (const QString &line : lines) {
        QString key;
        QString text;
        if (line.contains(QLatin1Char('\r')) || !TFileDictionary::ParseLine(line, &key, &text))
            continue;
        if (copy.Translate(key) != dictionary.Translate(key))
            abort();
    }
    return 0;
}
