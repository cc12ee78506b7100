#include "FileDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include "FileWrite.h"
#include "LanguageText.h"

namespace {

QString WithoutLeadingBlanks(const QString &text)
{
    int i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    return text.mid(i);
}

// A language name becomes a file name in the dictionary folder; it must not
// lead out of it.
bool IsPlainName(const QString &language)
{
    return !language.isEmpty() && !language.contains(QLatin1Char('/')) && !language.contains(QLatin1Char('\\'))
        && language != QStringLiteral("..") && language != QStringLiteral(".");
}

} // namespace

void TFileDictionary::SetDirectory(const QString &directory)
{
    FDirectory = directory;
    if (!FDirectory.isEmpty() && !FDirectory.endsWith(QLatin1Char('/')))
        FDirectory += QLatin1Char('/');
    ListLanguages();
    if (!FLanguages.isEmpty())
        SetLanguage(FLanguages.first());
}

void TFileDictionary::ListLanguages()
{
    FLanguages.clear();
    const QFileInfoList files = QDir(FDirectory).entryInfoList(QDir::Files, QDir::Name);
    for (const QFileInfo &file : files)
        FLanguages.append(file.completeBaseName());
}

QString TFileDictionary::FileOf(const QString &language) const
{
    return FDirectory + language + QStringLiteral(".txt");
}

bool TFileDictionary::ParseLine(const QString &line, QString *key, QString *text)
{
    // "[key]  text": with every "[" turned into "]" the line splits into
    // exactly an empty part, the key and the text. Anything else is not an
    // entry (a text holding a bracket included).
    QString normalised = line;
    normalised.replace(QLatin1Char('['), QLatin1Char(']'));
    const QStringList parts = normalised.split(QLatin1Char(']'));
    if (parts.size() != 3)
        return false;
    *key = parts.at(1).trimmed();
    *text = WithoutLeadingBlanks(parts.at(2));
    // A carriage return left at the end (the last line of a CRLF file written
    // without its line feed) is line end, not text: kept, it would not survive
    // the next write of the file either.
    while (text->endsWith(QLatin1Char('\r')))
        text->chop(1);
    return true;
}

void TFileDictionary::SetLanguage(const QString &language)
{
    if (!IsPlainName(language))
        return;
    QFile file(FileOf(language));
    if (!file.open(QIODevice::ReadOnly))
        return;
    FLanguage = language;
    const QByteArray bytes = file.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString content = utf8.decode(bytes);
    if (utf8.hasError())
        content = QString::fromLatin1(bytes);
    content.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    const QStringList lines = content.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        QString key;
        QString text;
        if (!ParseLine(line, &key, &text))
            continue;
        if (text.size() > MAX_LANGUAGE_TEXT) {
            ReportFileError(QStringLiteral("Dictionary text %1 in %2 has %3 characters; only the first %4 are used")
                                .arg(key.left(40), FileOf(language))
                                .arg(text.size())
                                .arg(MAX_LANGUAGE_TEXT));
            text.truncate(MAX_LANGUAGE_TEXT);
        }
        FWordMaps.insert(key, text);
    }
}

QString TFileDictionary::Translate(const QString &word)
{
    const QString key = word.trimmed();
    const auto it = FWordMaps.constFind(key);
    if (it != FWordMaps.constEnd())
        return it.value();
    FWordMaps.insert(key, key);
    return key;
}

void TFileDictionary::SetDefaultTranslation(const QString &word, const QString &text)
{
    FWordMaps.insert(word.trimmed(), text);
}

bool TFileDictionary::CreateDefaultLanguage(const QString &language)
{
    if (!IsPlainName(language))
        return false;
    FLanguage = language;
    QByteArray content;
    for (auto it = FWordMaps.constBegin(); it != FWordMaps.constEnd(); ++it)
        content += (QLatin1Char('[') + it.key() + QStringLiteral("]  ") + it.value() + QLatin1Char('\n')).toUtf8();
    const bool ok = SaveWholeFile(FileOf(language), content);
    ListLanguages();
    return ok;
}
