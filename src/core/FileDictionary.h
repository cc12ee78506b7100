#pragma once

#include <QMap>

#include "Dictionary.h"

// A dictionary kept as one text file per language in a folder: "<language>.txt",
// one entry per line written as "[" + key + "]  " + text.
class TFileDictionary : public TDictionary
{
public:
    // Lists the languages found in the folder and loads the first of them.
    void SetDirectory(const QString &directory);
    const QString &Directory() const { return FDirectory; }

    // Loads the language's file if it exists; otherwise nothing changes.
    void SetLanguage(const QString &language);
    const QString &Language() const { return FLanguage; }

    QString Translate(const QString &word) override;
    void SetDefaultTranslation(const QString &word, const QString &text) override;
    bool CreateDefaultLanguage(const QString &language) override;

    // Parses one file line; false for lines that are not an entry.
    static bool ParseLine(const QString &line, QString *key, QString *text);

private:
    QString FileOf(const QString &language) const;
    void ListLanguages();

    QString FLanguage;
    QString FDirectory;
    QMap<QString, QString> FWordMaps;
};
