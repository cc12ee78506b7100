#pragma once

#include <functional>

#include <QByteArray>
#include <QString>

class QSqlDatabase;
struct sqlite3;

// Running whole SQL texts. QSqlQuery refuses text with more than one
// statement, so schema steps and restores go to SQLite directly through the
// handle of the Qt connection: the statements run in order and the first
// failing one ends the text.
struct TSqlScriptResult
{
    bool Ok = true;
    QString Error;
};

// The raw handle behind an open QSQLITE connection, or nullptr.
sqlite3 *SqliteHandle(const QSqlDatabase &database);

TSqlScriptResult RunSqlScript(sqlite3 *handle, const QString &script);
TSqlScriptResult RunSqlScript(const QSqlDatabase &database, const QString &script);

// Statement by statement, reporting the share of the text done (0-100) after
// each statement that changed it; the caller can stop the run by returning false.
using TScriptProgress = std::function<bool(int percent)>;
TSqlScriptResult RunSqlScriptWithProgress(sqlite3 *handle, const QByteArray &script, const TScriptProgress &progress);
