/*
 * Brings an SQLite file to the current schema at start. Run first creates the base tables when
 * T_KMX_XML or T_VERSION is missing, then reads the stored version. When the version differs from
 * CURRENT_VERSION, Run applies every upgrade step above it, adds any T_SETTING column still
 * missing and writes the current version. Indexes and web tables are then checked on every run.
 * Each failure goes to the error sink and the check goes on, except that an unreadable version
 * ends it before any upgrade. FStoredVersion is set by ReadVersion and read by RunUpgradeChain.
 */
#include "SchemaCheck.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

#include "SqlScript.h"
#include "WebAuditTable.h"
#include "WebSessionTable.h"
#include "WebUserTable.h"

namespace {

const QString PREFIX = QStringLiteral("SQL EXCEPTION: ");

struct TUpgradeStep
{
    // A step runs when the stored version is below Threshold; LanguageStep selects the language
    // entries written before its script.
    int Threshold;
    QString Prefix;
    QString Script;
    int LanguageStep; // 0: none
};

const QList<TUpgradeStep> &UpgradeSteps()
{
    // Steps are listed in ascending Threshold order. A stored version of 399 runs 410, 420 and
    // 422, while a version of 0 runs all six.
    static const QList<TUpgradeStep> steps {
        { 39, QStringLiteral("SQL EXCEPTION 39: "),
            QStringLiteral("ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [RegistrationNo] VARCHAR(25) NULL;"
                           "ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [ChassisNo] VARCHAR(25) NULL;"),
            0 },
        { 393, QStringLiteral("SQL EXCEPTION 393_1: "),
            QStringLiteral("ALTER TABLE [T_QUALITYNAME] ADD COLUMN [Designation] VARCHAR(25) NULL;"), 0 },
        { 399, QStringLiteral("SQL EXCEPTION 399: "),
            QStringLiteral("ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [CostCentre] VARCHAR(100) NULL;"), 0 },
        { 410, QStringLiteral("SQL EXCEPTION 410: "),
            QStringLiteral("ALTER TABLE [T_SETTING] ADD COLUMN [SubSystemName] VARCHAR(100) NULL;"
                           "ALTER TABLE [T_SETTING] ADD COLUMN [APIservice] VARCHAR(100) NULL;"
                           "ALTER TABLE [T_KMX_XML] ADD COLUMN [Brand] VARCHAR(10) NULL;"),
            410 },
        { 420, QStringLiteral("SQL EXCEPTION 420: "),
            QStringLiteral("ALTER TABLE [T_SETTING] ADD COLUMN [name] VARCHAR(100) NULL;"
                           "ALTER TABLE [T_SETTING] ADD COLUMN [wsdllocation] VARCHAR(250) NULL;"
                           "ALTER TABLE [T_SETTING] ADD COLUMN [soapaction] VARCHAR(250) NULL;"
                           "ALTER TABLE [T_SETTING] ADD COLUMN [query_code] INTEGER NULL;"
                           "ALTER TABLE [T_SETTING] ADD COLUMN [query_quantity] INTEGER NULL;"
                           "ALTER TABLE [T_SETTING] ADD COLUMN [allow_zero] INTEGER NULL;"
                           "ALTER TABLE [T_SETTING] ADD COLUMN [send_mechanic_no] INTEGER NULL;"
                           "ALTER TABLE [T_SETTING] ADD COLUMN [timeout] INTEGER NULL;"),
            420 },
        { 422, QStringLiteral("SQL EXCEPTION 422: "),
            QStringLiteral("ALTER TABLE [T_SETTING] ADD COLUMN [send_posquery] INTEGER NULL;"), 0 },
    };
    return steps;
}

// Every column of T_SETTING in its final order with its type.
const QList<QPair<QString, QString>> &SettingColumns()
{
    // CompleteSettingColumns adds whichever of these the table lacks; ADD COLUMN appends, so a
    // column missing from the middle lands at the end.
    static const QList<QPair<QString, QString>> columns {
        { QStringLiteral("Url"), QStringLiteral("VARCHAR(250)") },
        { QStringLiteral("Username"), QStringLiteral("VARCHAR(100)") },
        { QStringLiteral("Passwort"), QStringLiteral("VARCHAR(100)") },
        { QStringLiteral("SubSystemName"), QStringLiteral("VARCHAR(100)") },
        { QStringLiteral("APIservice"), QStringLiteral("VARCHAR(100)") },
        { QStringLiteral("name"), QStringLiteral("VARCHAR(100)") },
        { QStringLiteral("wsdllocation"), QStringLiteral("VARCHAR(250)") },
        { QStringLiteral("soapaction"), QStringLiteral("VARCHAR(250)") },
        { QStringLiteral("query_code"), QStringLiteral("INTEGER") },
        { QStringLiteral("query_quantity"), QStringLiteral("INTEGER") },
        { QStringLiteral("allow_zero"), QStringLiteral("INTEGER") },
        { QStringLiteral("send_mechanic_no"), QStringLiteral("INTEGER") },
        { QStringLiteral("timeout"), QStringLiteral("INTEGER") },
        { QStringLiteral("send_posquery"), QStringLiteral("INTEGER") },
    };
    return columns;
}

struct TIndex
{
    QString Name;
    QString Sql;
};

// Without these the duplicate check and the data view scan the whole record
// table, which at a million rows costs tens of milliseconds per record.
const QList<TIndex> &RecordIndexes()
{
    // The third is a partial index over rows whose Xml is still NULL, so it needs the Xml column
    // that creation step A adds.
    static const QList<TIndex> indexes {
        { QStringLiteral("IX_DISPENSING_ORDERNUMBER"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS IX_DISPENSING_ORDERNUMBER ON T_DISPENSING_DATA (Ordernumber)") },
        { QStringLiteral("IX_DISPENSING_DATE"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS IX_DISPENSING_DATE ON T_DISPENSING_DATA (DispensingDate)") },
        { QStringLiteral("IX_DISPENSING_XML_OPEN"),
            QStringLiteral(
                "CREATE INDEX IF NOT EXISTS IX_DISPENSING_XML_OPEN ON T_DISPENSING_DATA (ID) WHERE Xml IS NULL") },
    };
    return indexes;
}

} // namespace

TSchemaCheck::TSchemaCheck(QSqlDatabase database, TErrorSink errorSink, TLanguageUpdate languageUpdate)
    : FDatabase(std::move(database))
    , FErrorSink(std::move(errorSink))
    , FLanguageUpdate(std::move(languageUpdate))
{
}

void TSchemaCheck::Run()
{
    // Reset so that a failed read leaves no value from an earlier run.
    FStoredVersion = -1;
    // The table list is read once; the two creation steps below do not refresh it.
    const QStringList tables = FDatabase.tables();
    if (!tables.contains(QStringLiteral("T_KMX_XML")))
        CreationStepA();
    if (!tables.contains(QStringLiteral("T_VERSION")))
        CreationStepB();
    if (!ReadVersion())
        return;
    // Any difference, lower or higher, starts the chain; steps whose threshold is at or below the
    // stored version are then skipped.
    if (FStoredVersion != CURRENT_VERSION) {
        RunUpgradeChain();
        CompleteSettingColumns();
        SetVersion();
    }
    // Reached only when the version could be read.
    EnsureIndexes();
    EnsureWebTables();
}

// Runs one statement with ":key" bindings from the map. On failure the driver text goes into error
// when one is given, without any report, so the caller chooses the prefix.
bool TSchemaCheck::ExecBound(const QString &sql, const QVariantMap &values, QString *error)
{
    QSqlQuery query(FDatabase);
    if (!query.prepare(sql)) {
        if (error != nullptr)
            *error = query.lastError().text();
        return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec()) {
        if (error != nullptr)
            *error = query.lastError().text();
        return false;
    }
    return true;
}

// For a file without T_KMX_XML: creates T_KMX_XML and T_SETTING and adds the order and export
// columns to T_QUALITY and T_DISPENSING_DATA, reporting each text separately.
void TSchemaCheck::CreationStepA()
{
    const QStringList texts {
        QStringLiteral("CREATE TABLE [T_KMX_XML] ([ID] INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, [KMX] INTEGER NULL, "
                       "[Country] VARCHAR(10) NULL, [Region] VARCHAR(10) NULL, [Dealer] VARCHAR(10) NULL, "
                       "[Brand] VARCHAR(10) NULL)"),
        QStringLiteral(
            "CREATE TABLE [T_SETTING] ([ID] INTEGER NOT NULL PRIMARY KEY, [Url] VARCHAR(250) NULL, "
            "[Username] VARCHAR(100) NULL, [Passwort] VARCHAR(100) NULL, [SubSystemName] VARCHAR(100) NULL)"),
        QStringLiteral("ALTER TABLE [T_QUALITY] ADD COLUMN [OrderItemId] VARCHAR(12) NULL;"
                       "ALTER TABLE [T_QUALITY] ADD COLUMN [OrderNo] VARCHAR(12) NULL;"
                       "ALTER TABLE [T_QUALITY] ADD COLUMN [OrderStocks] FLOAT NULL;"),
        QStringLiteral("ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [Xml] VARCHAR(1) NULL;"
                       "ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [Sparepart] VARCHAR(25) NULL;"
                       "ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [Country] VARCHAR(10) NULL;"
                       "ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [Region] VARCHAR(10) NULL;"
                       "ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [Dealer] VARCHAR(10) NULL;"
                       "ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [OrderItemID] VARCHAR(12) NULL;"
                       "ALTER TABLE [T_DISPENSING_DATA] ADD COLUMN [OrderStocks] FLOAT NULL;"),
    };
    // Seeding goes ahead if at least one text succeeded, for example when only the ALTERs on an
    // existing table failed.
    bool anySucceeded = false;
    for (const QString &text : texts)
        anySucceeded = RunStepScript(PREFIX, text) || anySucceeded;
    if (!anySucceeded)
        return;
    QString error;
    // Inserts one row per address number from 0 to KMX_XML_ROWS - 1; the first failed insert stops
    // the rest and is reported once.
    for (int kmx = 0; kmx < KMX_XML_ROWS; ++kmx) {
        if (!ExecBound(QStringLiteral("INSERT INTO T_KMX_XML (KMX) VALUES (:KMX);"), { { QStringLiteral("KMX"), kmx } },
                &error)) {
            FErrorSink(PREFIX + error);
            break;
        }
    }
    // Adds the single T_SETTING row, with ID 1.
    if (!ExecBound(QStringLiteral("INSERT INTO T_SETTING (ID) VALUES (1);"), {}, &error))
        FErrorSink(PREFIX + error);
}

// For a file without T_VERSION: creates it with row 1 at INITIAL_VERSION, so ReadVersion finds a
// value and the chain upgrades from there. It also creates T_USER and fills it with USER_COUNT
// users.
void TSchemaCheck::CreationStepB()
{
    QString error;
    if (!ExecBound(QStringLiteral("CREATE TABLE IF NOT EXISTS T_VERSION ("
                                  "Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
                                  "Softwareversion INTEGER NULL )"),
            {}, &error))
        FErrorSink(PREFIX + error);
    if (!ExecBound(QStringLiteral("INSERT INTO T_VERSION (Id, Softwareversion) VALUES (1, :Softwareversion)"),
            { { QStringLiteral("Softwareversion"), INITIAL_VERSION } }, &error))
        FErrorSink(PREFIX + error);
    if (!ExecBound(QStringLiteral("CREATE TABLE T_USER ("
                                  "Usernumber INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT,"
                                  "Username VARCHAR(25) NULL )"),
            {}, &error))
        FErrorSink(PREFIX + error);

    // One transaction for the thousand rows: a failing row only undoes itself,
    // and the file is synced once instead of a thousand times.
    const bool inTransaction = FDatabase.transaction();
    QSqlQuery insert(FDatabase);
    insert.prepare(QStringLiteral("INSERT INTO T_USER (Usernumber, Username) VALUES (:Usernumber, :Username);"));
    for (int n = 0; n < USER_COUNT; ++n) {
        QString name = QString::number(n);
        // Numbers 1-99 get three-digit names (7 becomes "007"); 0 and numbers from 100 on keep the
        // plain number.
        if (n >= 1 && n <= 99)
            name = name.rightJustified(3, QLatin1Char('0'));
        insert.bindValue(QStringLiteral(":Usernumber"), n);
        insert.bindValue(QStringLiteral(":Username"), name);
        if (!insert.exec())
            FErrorSink(PREFIX + insert.lastError().text());
    }
    // If no transaction could be opened, each insert has already committed on its own and nothing
    // is left to commit.
    if (inTransaction && !FDatabase.commit())
        FErrorSink(PREFIX + FDatabase.lastError().text());
}

bool TSchemaCheck::ReadVersion()
{
    QSqlQuery query(FDatabase);
    if (!query.exec(QStringLiteral("SELECT Softwareversion FROM T_VERSION WHERE Id = 1"))) {
        // Without a version nothing can be decided: the check ends here.
        FErrorSink(PREFIX + query.lastError().text());
        return false;
    }
    // A T_VERSION without row 1 reads as version 0, which is below every threshold, so all steps
    // run.
    FStoredVersion = query.next() ? query.value(0).toInt() : 0;
    return true;
}

// Reports a failed script with the step's own prefix; the result lets CreationStepA tell whether
// any text succeeded.
bool TSchemaCheck::RunStepScript(const QString &prefix, const QString &script)
{
    const TSqlScriptResult result = RunSqlScript(FDatabase, script);
    if (!result.Ok)
        FErrorSink(prefix + result.Error);
    return result.Ok;
}

void TSchemaCheck::RunUpgradeChain()
{
    // Without a native SQLite handle no step runs, and this is reported with its own prefix.
    if (SqliteHandle(FDatabase) == nullptr) {
        FErrorSink(QStringLiteral("SQL/93:") + QStringLiteral("database not connected"));
        return;
    }
    for (const TUpgradeStep &step : UpgradeSteps()) {
        if (FStoredVersion >= step.Threshold)
            continue;
        // The language entries are written before the step's ALTERs, and a failure there does not
        // stop the ALTERs.
        if (step.LanguageStep != 0 && FLanguageUpdate) {
            const QString error = FLanguageUpdate(step.LanguageStep);
            if (!error.isEmpty())
                FErrorSink(QStringLiteral("SpeechUpdate EXCEPTION %1: ").arg(step.LanguageStep) + error);
        }
        // A failed step is reported, and the chain goes on with the next one.
        RunStepScript(step.Prefix, step.Script);
    }
}

void TSchemaCheck::CompleteSettingColumns()
{
    // A file that got T_SETTING from creation step A already has SubSystemName,
    // so step 410 stops at its first statement and APIservice would be missing
    // for good. Add whatever the steps could not.
    const QSqlRecord record = FDatabase.record(QStringLiteral("T_SETTING"));
    // The record is empty when T_SETTING does not exist, and then nothing is added.
    if (record.isEmpty())
        return;
    for (const auto &[name, type] : SettingColumns()) {
        if (record.contains(name))
            continue;
        // Each column is added in its own script, so one failure does not keep the others from
        // being added.
        RunStepScript(PREFIX, QStringLiteral("ALTER TABLE [T_SETTING] ADD COLUMN [%1] %2 NULL;").arg(name, type));
    }
}

void TSchemaCheck::SetVersion()
{
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("UPDATE T_VERSION SET Softwareversion = :Softwareversion WHERE Id = 1"));
    query.bindValue(QStringLiteral(":Softwareversion"), CURRENT_VERSION);
    if (!query.exec()) {
        FErrorSink(PREFIX + query.lastError().text());
        return;
    }
    // One matched row means the version is stored; zero means row 1 is absent.
    if (query.numRowsAffected() > 0)
        return;
    // T_VERSION without its row: give it one, or every start runs the chain again.
    QString error;
    if (!ExecBound(QStringLiteral("INSERT INTO T_VERSION (Id, Softwareversion) VALUES (1, :Softwareversion)"),
            { { QStringLiteral("Softwareversion"), CURRENT_VERSION } }, &error))
        FErrorSink(PREFIX + error);
}

void TSchemaCheck::EnsureIndexes()
{
    const QSqlRecord record = FDatabase.record(QStringLiteral("T_DISPENSING_DATA"));
    // Without the record table there is nothing to index.
    if (record.isEmpty())
        return;
    QStringList existing;
    QSqlQuery query(FDatabase);
    // If listing the indexes fails, the list stays empty and every index is attempted; IF NOT
    // EXISTS in each statement keeps that harmless.
    if (query.exec(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index'"))) {
        while (query.next())
            existing.append(query.value(0).toString());
    }
    for (const TIndex &index : RecordIndexes()) {
        // Names are compared case-insensitively, as SQLite treats them.
        if (existing.contains(index.Name, Qt::CaseInsensitive))
            continue;
        // The partial index filters on Xml, so it is skipped until that column exists.
        if (index.Name == QStringLiteral("IX_DISPENSING_XML_OPEN") && !record.contains(QStringLiteral("Xml")))
            continue;
        QString error;
        if (!ExecBound(index.Sql, {}, &error))
            FErrorSink(PREFIX + error);
    }
}

void TSchemaCheck::EnsureWebTables()
{
    // Checked on every start rather than tied to a version step, as the
    // indexes are: a file of any version, restored from an old backup too,
    // gets them; the template script has them already.
    QString error;
    // Each table is checked even when an earlier one failed.
    if (!TWebUserTable::EnsureTable(FDatabase, &error))
        FErrorSink(PREFIX + error);
    if (!TWebAuditTable::EnsureTable(FDatabase, &error))
        FErrorSink(PREFIX + error);
    if (!TWebSessionTable::EnsureTable(FDatabase, &error))
        FErrorSink(PREFIX + error);
}
