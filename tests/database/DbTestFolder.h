#pragma once

#include <memory>

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

class TAppContext;
class TAppManager;
class TLogger;

// A data folder in a temporary directory with the language files of the
// source tree and an application context whose error sink gives every
// message its own second, so no error overwrites another in "error.ini".
class TDbTestFolder
{
public:
    TDbTestFolder();
    ~TDbTestFolder();

    bool IsValid() const;
    TAppContext &Context() const { return *FContext; }
    QString DatabaseFolder() const;
    QString DatabaseFile() const;
    QString SpeechFile(const QString &language) const;
    QString Path(const QString &relative) const;

    // The messages written to "error.ini", oldest first.
    QStringList Errors() const;

    // Runs an SQL script into a new database file (the installation template
    // when no script is given).
    static bool CreateDatabase(const QString &file, const QByteArray &script, QString *error = nullptr);
    static QByteArray TemplateScript();

private:
    QTemporaryDir FDir;
    std::unique_ptr<TLogger> FLogger;
    std::unique_ptr<TAppManager> FAppManager;
    std::unique_ptr<TAppContext> FContext;
};

// Every row of a table as text, ordered by its first column, for comparing states.
QStringList TableRows(const QString &databaseFile, const QString &table);
// Every row of every table.
QMap<QString, QStringList> DatabaseRows(const QString &databaseFile);
