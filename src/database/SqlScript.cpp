/*
 * Runs SQL texts of several statements directly on SQLite, using the raw handle taken from an open
 * Qt connection. RunSqlScript hands the whole text to sqlite3_exec. RunSqlScriptWithProgress
 * prepares and steps one statement at a time, so it can report progress and be stopped between
 * statements. Both start from a successful result and turn it into a failure with a message at the
 * first error; a null handle gives "database not connected".
 */
#include "SqlScript.h"

#include <sqlite3.h>

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

sqlite3 *SqliteHandle(const QSqlDatabase &database)
{
    // A closed connection, or one without a driver, gives nullptr, which the runners report as not
    // connected.
    if (!database.isOpen() || database.driver() == nullptr)
        return nullptr;
    const QVariant handle = database.driver()->handle();
    // A "sqlite3*" handle comes only from the QSQLITE driver; any other driver, or an empty
    // variant, gives nullptr.
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(handle.constData());
}

TSqlScriptResult RunSqlScript(sqlite3 *handle, const QString &script)
{
    TSqlScriptResult result;
    if (handle == nullptr) {
        result.Ok = false;
        result.Error = QStringLiteral("database not connected");
        return result;
    }
    char *message = nullptr;
    const QByteArray text = script.toUtf8();
    if (sqlite3_exec(handle, text.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        result.Ok = false;
        // sqlite3_exec may leave message unset, so the connection's last error text takes its
        // place.
        result.Error = message != nullptr ? QString::fromUtf8(message) : QString::fromUtf8(sqlite3_errmsg(handle));
    }
    // SQLite allocated the message, so it must go back through sqlite3_free; freeing nullptr does
    // nothing.
    sqlite3_free(message);
    return result;
}

TSqlScriptResult RunSqlScript(const QSqlDatabase &database, const QString &script)
{
    return RunSqlScript(SqliteHandle(database), script);
}

TSqlScriptResult RunSqlScriptWithProgress(sqlite3 *handle, const QByteArray &script, const TScriptProgress &progress)
{
    TSqlScriptResult result;
    if (handle == nullptr) {
        result.Ok = false;
        result.Error = QStringLiteral("database not connected");
        return result;
    }
    const char *begin = script.constData();
    const char *end = begin + script.size();
    const char *next = begin;
    int lastPercent = -1;
    while (next < end) {
        sqlite3_stmt *statement = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(handle, next, static_cast<int>(end - next), &statement, &tail) != SQLITE_OK) {
            result.Ok = false;
            result.Error = QString::fromUtf8(sqlite3_errmsg(handle));
            return result;
        }
        // A tail that did not move forward would prepare the same text forever, so the loop stops
        // here.
        if (tail == nullptr || tail <= next) {
            sqlite3_finalize(statement);
            break;
        }
        next = tail;
        if (statement == nullptr) // only blanks or a comment
            continue;
        int rc = SQLITE_ROW;
        // Any rows a statement returns are stepped through and dropped; only the final code
        // counts.
        while (rc == SQLITE_ROW)
            rc = sqlite3_step(statement);
        sqlite3_finalize(statement);
        if (rc != SQLITE_DONE) {
            result.Ok = false;
            result.Error = QString::fromUtf8(sqlite3_errmsg(handle));
            return result;
        }
        // Share of bytes consumed: after a statement ending at byte 250 of a 1000-byte text, this
        // gives 25. qMax keeps the divisor at least 1.
        const int percent = static_cast<int>((next - begin) * 100 / qMax<qsizetype>(1, script.size()));
        if (percent != lastPercent && progress) {
            lastPercent = percent;
            if (!progress(percent)) {
                result.Ok = false;
                result.Error = QStringLiteral("cancelled");
                return result;
            }
        }
    }
    // Makes sure the caller sees 100 once, e.g. when the text ends in blanks or a comment; the
    // answer to this last call is not checked.
    if (progress && lastPercent != 100)
        progress(100);
    return result;
}
