/*
 * Sets up a temporary folder tree for database tests: database, settings, speech and backup
 * folders, copies of the speech ini files from the source tree, and a TAppContext whose paths
 * point into it. Helpers create a database from a SQL script and dump tables as text through the
 * SQLite C API, for comparing in tests. The error sink gets a clock that starts at a fixed moment
 * and moves one second per call, so logged error times are repeatable.
 */
#include "DbTestFolder.h"

#include <sqlite3.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "ErrorSink.h"
#include "IniFile.h"
#include "Logger.h"

TDbTestFolder::TDbTestFolder()
    : FLogger(std::make_unique<TLogger>())
    , FAppManager(std::make_unique<TAppManager>())
{
    const QString root = FDir.path();
    for (const char *folder : { "database", "settings", "speech", "backup" })
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(folder));
    const QString source = qEnvironmentVariable("TARVEX_SOURCE_DIR") + QStringLiteral("/data/speech/");
    for (const char *language : { "german", "english", "custom", "spanish" }) {
        const QString name = QLatin1String(language) + QStringLiteral(".ini");
        QFile::copy(source + name, root + QStringLiteral("/speech/") + name);
        // Owner read and write are set so tests can change the copied files even when the source
        // files are read-only.
        QFile::setPermissions(root + QStringLiteral("/speech/") + name, QFile::ReadOwner | QFile::WriteOwner);
    }
    FContext = std::make_unique<TAppContext>(*FLogger, *FAppManager, TDataPaths::Compute(root, root));
    // The counter lives on the heap and is shared by every copy of the lambda, so each call of the
    // clock, in whichever copy, returns one second later than the last.
    auto second = std::make_shared<int>(0);
    FContext->ErrorSink().SetClock([second] { return QDateTime(QDate(2026, 1, 1), QTime(0, 0)).addSecs((*second)++); });
}

TDbTestFolder::~TDbTestFolder() = default;

bool TDbTestFolder::IsValid() const { return FDir.isValid(); }

QString TDbTestFolder::DatabaseFolder() const { return FContext->Paths().DirUserDataDatabase; }

QString TDbTestFolder::DatabaseFile() const { return DatabaseFolder() + QStringLiteral("file.db"); }

QString TDbTestFolder::SpeechFile(const QString &language) const
{
    return FContext->Paths().DirUserSpeechFiles + language + QStringLiteral(".ini");
}

QString TDbTestFolder::Path(const QString &relative) const { return FDir.path() + QLatin1Char('/') + relative; }

// Returns the values of the EXCEPTION section ordered by key, not by their order in the file.
QStringList TDbTestFolder::Errors() const
{
    const QString file = FContext->Paths().ErrorIniFile();
    QStringList keys = ReadIniSectionKeys(file, QStringLiteral("EXCEPTION"));
    keys.sort();
    QStringList messages;
    for (const QString &key : keys)
        messages.append(ReadIniString(file, QStringLiteral("EXCEPTION"), key, QString()));
    return messages;
}

// Opens or creates the file and runs the whole script. On failure the message from sqlite3_exec,
// or else the handle's error, goes to error if one is given. The handle is closed even when
// opening failed, and sqlite3_free accepts a null message.
bool TDbTestFolder::CreateDatabase(const QString &file, const QByteArray &script, QString *error)
{
    sqlite3 *db = nullptr;
    int rc = sqlite3_open(QFile::encodeName(file).constData(), &db);
    char *message = nullptr;
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(db, script.constData(), nullptr, nullptr, &message);
    if (rc != SQLITE_OK && error != nullptr)
        *error = QString::fromUtf8(message != nullptr ? message : sqlite3_errmsg(db));
    sqlite3_free(message);
    sqlite3_close(db);
    return rc == SQLITE_OK;
}

// Returns the schema script from the source tree, or an empty array if it cannot be read.
QByteArray TDbTestFolder::TemplateScript()
{
    QFile file(qEnvironmentVariable("TARVEX_SOURCE_DIR") + QStringLiteral("/data/database/file.sql"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

// Runs one statement and returns each result row as its columns joined by '|', each written as the
// SQLite type code and the text, or as <null>. A prepare failure yields a single "ERROR ..." row
// instead, so it shows up in the compared dump.
QStringList Query(sqlite3 *db, const QByteArray &sql)
{
    QStringList rows;
    sqlite3_stmt *statement = nullptr;
    if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) != SQLITE_OK) {
        rows.append(QStringLiteral("ERROR ") + QString::fromUtf8(sqlite3_errmsg(db)));
        return rows;
    }
    while (sqlite3_step(statement) == SQLITE_ROW) {
        QStringList values;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            const int type = sqlite3_column_type(statement, c);
            // The type is read before the text, because sqlite3_column_text may convert the value
            // and change the type reported afterwards.
            const QString text = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, c)));
            values.append(type == SQLITE_NULL ? QStringLiteral("<null>") : QStringLiteral("%1:%2").arg(type).arg(text));
        }
        rows.append(values.join(QLatin1Char('|')));
    }
    sqlite3_finalize(statement);
    return rows;
}

} // namespace

QStringList TableRows(const QString &databaseFile, const QString &table)
{
    sqlite3 *db = nullptr;
    // Opens read-only and dumps the table ordered by its first column; the quoted name also allows
    // names with spaces or keywords.
    sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    const QStringList rows = Query(db, "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY 1");
    sqlite3_close(db);
    return rows;
}

QMap<QString, QStringList> DatabaseRows(const QString &databaseFile)
{
    sqlite3 *db = nullptr;
    sqlite3_open_v2(QFile::encodeName(databaseFile).constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    QMap<QString, QStringList> result;
    for (const QString &row : Query(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name")) {
        // Query rows read "<type>:<name>", so the table name is everything after the first colon.
        const QString table = row.section(QLatin1Char(':'), 1);
        result.insert(table, Query(db, "SELECT * FROM \"" + table.toUtf8() + "\" ORDER BY 1"));
    }
    // The "#schema" entry holds every sqlite_master object with its SQL, so schema changes also
    // show in comparisons.
    result.insert(QStringLiteral("#schema"), Query(db, "SELECT type, name, sql FROM sqlite_master ORDER BY name"));
    sqlite3_close(db);
    return result;
}
