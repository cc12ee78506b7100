#pragma once

#include <QString>
#include <QStringList>

// A word dictionary: maps a word to its text in the current language. The
// application manager owns one; which storage backs it is the subclass's job.
class TDictionary
{
public:
    virtual ~TDictionary();

    virtual QString Translate(const QString &word) = 0;
    virtual void SetDefaultTranslation(const QString &word, const QString &text) = 0;
    virtual bool CreateDefaultLanguage(const QString &language) = 0;

    const QStringList &Languages() const { return FLanguages; }

protected:
    QStringList FLanguages;
};
