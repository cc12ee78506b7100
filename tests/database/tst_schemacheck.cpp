/*
 * Checks how the database module connects to a file.db and brings its schema to the current
 * version. init gives each test a fresh folder and module. Connect writes a script into the
 * folder's database file and connects, after which CheckDatabaseSchema runs the upgrade steps the
 * stored version still needs. The scripts below model files of three ages, and the tests compare
 * the resulting version row, columns, indexes, speech files and the lines written to the folder's
 * error list. Damaged and missing files are shown to be refused before any step can touch them.
 */
#include <sqlite3.h>

#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

#include "AppContext.h"
#include "Database.h"
#include "DbTestFolder.h"
#include "IniFile.h"
#include "SqlScript.h"

namespace {

// The tables as the oldest files have them: no T_KMX_XML, T_SETTING,
// T_VERSION or T_USER yet, and none of the columns added later.
const QByteArray OLDEST_TABLES = R"(
CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ordernumber VARCHAR(20), Productnumber VARCHAR(5),
  Productname VARCHAR(30), KMX VARCHAR(5), POINT VARCHAR(5), SequenceNumber VARCHAR(5), Usernumber VARCHAR(5),
  Username VARCHAR(30), Volume FLOAT, Status INTEGER, DispensingDate DATE, DispensingTime TIME, CreateDateTime DATETIME);
CREATE TABLE T_QUALITY (KMX INTEGER, POINT INTEGER, Quality INTEGER);
CREATE TABLE T_QUALITYNAME (Quality INTEGER, Qualityname VARCHAR(25));
CREATE TABLE T_MOBIDOS (ID INTEGER PRIMARY KEY AUTOINCREMENT, Mobidos VARCHAR(10));
INSERT INTO T_DISPENSING_DATA (Ordernumber, Volume, Status) VALUES ('4711', 2.5, 1);
INSERT INTO T_QUALITY VALUES (1, 1, 11);
INSERT INTO T_QUALITYNAME VALUES (11, 'Oil 11');
)";

// A file at 400 whose T_SETTING and T_KMX_XML predate the 410 columns.
const QByteArray VERSION_400 = R"(
CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ordernumber VARCHAR(20), DispensingDate DATE,
  Xml VARCHAR(1), RegistrationNo VARCHAR(25), ChassisNo VARCHAR(25), CostCentre VARCHAR(100));
CREATE TABLE T_QUALITY (KMX INTEGER, POINT INTEGER, Quality INTEGER, OrderItemId VARCHAR(12), OrderNo VARCHAR(12),
  OrderStocks FLOAT);
CREATE TABLE T_QUALITYNAME (Quality INTEGER, Qualityname VARCHAR(25), Designation VARCHAR(25));
CREATE TABLE T_KMX_XML (ID INTEGER PRIMARY KEY AUTOINCREMENT, KMX INTEGER, Country VARCHAR(10), Region VARCHAR(10),
  Dealer VARCHAR(10));
CREATE TABLE T_SETTING (ID INTEGER NOT NULL PRIMARY KEY, Url VARCHAR(250), Username VARCHAR(100), Passwort VARCHAR(100));
CREATE TABLE T_USER (Usernumber INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Username VARCHAR(25));
CREATE TABLE T_VERSION (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Softwareversion INTEGER NULL);
INSERT INTO T_VERSION VALUES (1, 400);
INSERT INTO T_SETTING (ID, Url) VALUES (1, 'http://127.0.0.1:8080/');
)";

// A file at 300 that already has Designation (added by hand at some workshop):
// step 393 fails, the later steps must still run.
const QByteArray VERSION_300 = R"(
CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ordernumber VARCHAR(20), DispensingDate DATE,
  Xml VARCHAR(1), RegistrationNo VARCHAR(25), ChassisNo VARCHAR(25));
CREATE TABLE T_QUALITY (KMX INTEGER, POINT INTEGER, Quality INTEGER, OrderItemId VARCHAR(12), OrderNo VARCHAR(12),
  OrderStocks FLOAT);
CREATE TABLE T_QUALITYNAME (Quality INTEGER, Qualityname VARCHAR(25), Designation VARCHAR(25));
CREATE TABLE T_KMX_XML (ID INTEGER PRIMARY KEY AUTOINCREMENT, KMX INTEGER, Country VARCHAR(10), Region VARCHAR(10),
  Dealer VARCHAR(10));
CREATE TABLE T_SETTING (ID INTEGER NOT NULL PRIMARY KEY, Url VARCHAR(250), Username VARCHAR(100), Passwort VARCHAR(100));
CREATE TABLE T_USER (Usernumber INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, Username VARCHAR(25));
CREATE TABLE T_VERSION (Id INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, Softwareversion INTEGER NULL);
INSERT INTO T_VERSION VALUES (1, 300);
INSERT INTO T_SETTING (ID) VALUES (1);
)";

// The T_SETTING columns after a full upgrade, in the order a file at 400 receives them.
// upgradeFrom400 and failingStepIsRecordedAndLaterStepsRun compare this order exactly, while the
// oldest file compares it sorted.
const QStringList ALL_SETTING_COLUMNS { "ID", "Url", "Username", "Passwort", "SubSystemName", "APIservice", "name",
    "wsdllocation", "soapaction", "query_code", "query_quantity", "allow_zero", "send_mechanic_no", "timeout",
    "send_posquery" };

// Callback for sqlite3_trace_v2. With SQLITE_TRACE_STMT the last argument is the statement text,
// which is appended to the QStringList passed as context. The return code is not used.
int TraceStatement(unsigned, void *context, void *, void *sql)
{
    static_cast<QStringList *>(context)->append(QString::fromUtf8(static_cast<const char *>(sql)));
    return 0;
}

} // namespace

class TestSchemaCheck : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void missingFileIsNoDatabase();
    void unreadableFileReportsConnectionError();
    void damagedFileIsLeftAlone_data();
    void damagedFileIsLeftAlone();
    void connectionUsesWal();
    void upgradeWithoutVersionTable();
    void upgradeFrom400();
    void failingStepIsRecordedAndLaterStepsRun();
    void currentVersionRunsNoStep_data();
    void currentVersionRunsNoStep();
    void versionRowMissingIsGivenOne();

private:
    void Connect(const QByteArray &script);
    QVariant Scalar(const QString &sql);
    QStringList Columns(const QString &table);

    std::unique_ptr<TDbTestFolder> FFolder;
    std::unique_ptr<TDatabase> FModule;
};

void TestSchemaCheck::init()
{
    FFolder = std::make_unique<TDbTestFolder>();
    // A folder that could not be created would make every later file step fail, so the test stops
    // here.
    QVERIFY(FFolder->IsValid());
    FModule = std::make_unique<TDatabase>(FFolder->Context());
}

void TestSchemaCheck::cleanup()
{
    // The module goes before the folder whose context it was built from.
    FModule.reset();
    FFolder.reset();
}

// Builds the database file from the script and then connects. On failure, CreateDatabase's error
// text becomes the failure message.
void TestSchemaCheck::Connect(const QByteArray &script)
{
    QString error;
    QVERIFY2(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), script, &error), qPrintable(error));
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));
}

QVariant TestSchemaCheck::Scalar(const QString &sql)
{
    QSqlQuery query(FModule->Database());
    if (!query.exec(sql) || !query.next())
        return QVariant();
    return query.value(0);
}

// Column names in the order the connection's record reports them; checks such as last() depend on
// that order. An unknown table yields an empty list.
QStringList TestSchemaCheck::Columns(const QString &table)
{
    const QSqlRecord record = FModule->Database().record(table);
    QStringList names;
    for (int i = 0; i < record.count(); ++i)
        names.append(record.fieldName(i));
    return names;
}

// With no file.db, connecting fails without a ConnectionError signal and without creating the
// file, which tells a missing database apart from a broken one.
void TestSchemaCheck::missingFileIsNoDatabase()
{
    QSignalSpy errors(FModule.get(), &TDatabase::ConnectionError);
    QVERIFY(!FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    QVERIFY(!FModule->Connected());
    QCOMPARE(errors.count(), 0);
    QVERIFY(!QFileInfo::exists(FFolder->DatabaseFile()));
}

void TestSchemaCheck::unreadableFileReportsConnectionError()
{
    QFile file(FFolder->DatabaseFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 8192 bytes of 'x' carry no SQLite header, so the connect fails and emits exactly one
    // ConnectionError with a non-empty text.
    file.write(QByteArray(8192, 'x'));
    file.close();
    QSignalSpy errors(FModule.get(), &TDatabase::ConnectionError);
    QVERIFY(!FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    QCOMPARE(errors.count(), 1);
    QVERIFY(!errors.at(0).at(0).toString().isEmpty());
}

void TestSchemaCheck::damagedFileIsLeftAlone_data()
{
    QTest::addColumn<QByteArray>("script");
    QTest::addColumn<QString>("reason");
    // An empty script means a zero-byte file; the test builds only rows whose script starts with
    // CREATE as a real database.
    QTest::newRow("empty file") << QByteArray() << QStringLiteral("the file is empty");
    QTest::newRow("database without the record table")
        << QByteArray("CREATE TABLE T_VERSION (Id INTEGER PRIMARY KEY, Softwareversion INTEGER);")
        << QStringLiteral("no table T_DISPENSING_DATA");
    QTest::newRow("not a database") << QByteArray(8192, 'x') << QStringLiteral("not a database");
}

// A file.db that is empty or no database of ours is not stamped with half a
// schema: the module refuses it, says so where a service's owner looks (log
// and error.ini, not only a message box), and leaves the file as it was.
void TestSchemaCheck::damagedFileIsLeftAlone()
{
    QFETCH(QByteArray, script);
    QFETCH(QString, reason);
    const QString file = FFolder->DatabaseFile();
    // Only SQL goes through CreateDatabase; the empty and garbage rows are written as raw bytes so
    // the file holds exactly that content.
    if (script.startsWith("CREATE")) {
        QVERIFY(TDbTestFolder::CreateDatabase(file, script));
    } else {
        QFile raw(file);
        QVERIFY(raw.open(QIODevice::WriteOnly));
        raw.write(script);
    }
    // Snapshot of the file's bytes before connecting, compared at the end to prove nothing was
    // written.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    QSignalSpy errors(FModule.get(), &TDatabase::ConnectionError);
    QVERIFY(!FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    QVERIFY(FModule->Damaged());
    QVERIFY(!FModule->Connected());
    QCOMPARE(errors.count(), 1);
    const QString message = errors.at(0).at(0).toString();
    // The message must carry the fixed prefix and this row's reason, and the same single line must
    // reach the folder's error list.
    QVERIFY2(message.startsWith(QStringLiteral("database damaged: ")) && message.contains(reason), qPrintable(message));
    QCOMPARE(FFolder->Errors(), QStringList { message });
    // The schema check has nothing to work on.
    FModule->CheckDatabaseSchema();
    // The byte comparison against the snapshot covers both the refused connect and the schema
    // check call.
    QFile after(file);
    QVERIFY(after.open(QIODevice::ReadOnly));
    QCOMPARE(after.readAll(), before);
}

void TestSchemaCheck::connectionUsesWal()
{
    Connect(TDbTestFolder::TemplateScript());
    QCOMPARE(Scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    QCOMPARE(Scalar(QStringLiteral("PRAGMA busy_timeout")).toInt(), TDatabase::BUSY_TIMEOUT_MS);
    FModule->DisconnectDatabase();
    QVERIFY(!FModule->Connected());
}

void TestSchemaCheck::upgradeWithoutVersionTable()
{
    // OLDEST_TABLES has no T_VERSION, so the check starts from the earliest step.
    Connect(OLDEST_TABLES);
    QSignalSpy language(FModule.get(), &TDatabase::LanguageUpdated);
    FModule->CheckDatabaseSchema();

    // 422 is the version stamped after the last step; every upgrade test here ends on it.
    QCOMPARE(Scalar(QStringLiteral("SELECT Softwareversion FROM T_VERSION WHERE Id = 1")).toInt(), 422);
    // 1000 users are created, including numbers 0 and 999. Names are the number padded to three
    // digits, except 0, which stays "0".
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER")).toInt(), 1000);
    QCOMPARE(Scalar(QStringLiteral("SELECT group_concat(Username, ',') FROM T_USER WHERE Usernumber IN (0, 1, 9, "
                                   "10, 99, 100, 999) ORDER BY Usernumber"))
                 .toString(),
        QStringLiteral("0,001,009,010,099,100,999"));
    // T_KMX_XML gets 41 rows whose highest KMX is 40.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_KMX_XML")).toInt(), 41);
    QCOMPARE(Scalar(QStringLiteral("SELECT MAX(KMX) FROM T_KMX_XML")).toInt(), 40);
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_SETTING WHERE ID = 1")).toInt(), 1);
    // Step A gave T_SETTING SubSystemName, so step 410 stops at its first
    // statement; the columns still all arrive (APIservice last).
    QStringList setting = Columns(QStringLiteral("T_SETTING"));
    // last() is checked before sorting, because only the unsorted order shows which column arrived
    // last.
    QCOMPARE(setting.last(), QStringLiteral("APIservice"));
    QStringList expected = ALL_SETTING_COLUMNS;
    setting.sort();
    expected.sort();
    QCOMPARE(setting, expected);
    const QStringList record = Columns(QStringLiteral("T_DISPENSING_DATA"));
    for (const char *column : { "Xml", "Sparepart", "Country", "Region", "Dealer", "OrderItemID", "OrderStocks",
             "RegistrationNo", "ChassisNo", "CostCentre" })
        QVERIFY2(record.contains(QLatin1String(column)), column);
    QVERIFY(Columns(QStringLiteral("T_QUALITYNAME")).contains(QStringLiteral("Designation")));
    // T_QUALITY grows from three to six columns.
    QCOMPARE(Columns(QStringLiteral("T_QUALITY")).size(), 6);
    QCOMPARE(Columns(QStringLiteral("T_KMX_XML")).last(), QStringLiteral("Brand"));
    // The stored record survives.
    QCOMPARE(Scalar(QStringLiteral("SELECT Ordernumber FROM T_DISPENSING_DATA")).toString(), QStringLiteral("4711"));
    // Three IX_ indexes exist afterwards, the same count the template carries, as
    // currentVersionRunsNoStep drops and checks.
    QCOMPARE(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'IX_%'")).toInt(),
        3);
    // The upgrade also writes texts into the speech files and emits LanguageUpdated once for the
    // whole run.
    QCOMPARE(ReadIniString(FFolder->SpeechFile("german"), "INDEX", "6700", ""), QStringLiteral("Werksnummer"));
    QCOMPARE(language.count(), 1);
    const QStringList errors = FFolder->Errors();
    // The error list must hold exactly one line with the step number after the fixed prefix; on
    // failure all lines are printed.
    QVERIFY2(errors.size() == 1 && errors.first().startsWith("SQL EXCEPTION 410: "), qPrintable(errors.join('\n')));
}

void TestSchemaCheck::upgradeFrom400()
{
    // VERSION_400 has every table but none of the 410 columns.
    Connect(VERSION_400);
    FModule->CheckDatabaseSchema();

    // A run from 400 writes no error line at all.
    QCOMPARE(FFolder->Errors(), QStringList());
    QCOMPARE(Scalar(QStringLiteral("SELECT Softwareversion FROM T_VERSION WHERE Id = 1")).toInt(), 422);
    QCOMPARE(Columns(QStringLiteral("T_SETTING")), ALL_SETTING_COLUMNS);
    QVERIFY(Columns(QStringLiteral("T_KMX_XML")).contains(QStringLiteral("Brand")));
    // An existing setting value survives the steps that add columns.
    QCOMPARE(Scalar(QStringLiteral("SELECT Url FROM T_SETTING WHERE ID = 1")).toString(),
        QStringLiteral("http://127.0.0.1:8080/"));
    // Only 410 and later ran: T_USER keeps its (empty) rows, nothing was created.
    QCOMPARE(Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER")).toInt(), 0);

    // Each of the four speech files gets the new index texts; 6709 only has to be non-empty.
    for (const char *language : { "german", "english", "custom", "spanish" }) {
        const QString file = FFolder->SpeechFile(QLatin1String(language));
        QCOMPARE(ReadIniString(file, "INDEX", "6690", ""), QStringLiteral("SubSystemName"));
        QCOMPARE(ReadIniString(file, "INDEX", "7200", ""), QStringLiteral("Brand"));
        QCOMPARE(ReadIniString(file, "INDEX", "6709", "").isEmpty(), false);
        // The files' own texts stay.
        QVERIFY(!ReadIniString(file, "MESSAGES", "100", "").isEmpty());
    }
    // These texts differ per language, so they are checked one file at a time.
    QCOMPARE(ReadIniString(FFolder->SpeechFile("english"), "INDEX", "6700", ""), QStringLiteral("Factory number"));
    QCOMPARE(
        ReadIniString(FFolder->SpeechFile("custom"), "INDEX", "6705", ""), QStringLiteral("Request mechanic code"));
    QCOMPARE(ReadIniString(FFolder->SpeechFile("spanish"), "INDEX", "6700", ""), QStringLiteral("Número de la planta"));
    QCOMPARE(
        ReadIniString(FFolder->SpeechFile("german"), "INDEX", "6708", ""), QStringLiteral("<MechanicNo> übertragen"));
}

void TestSchemaCheck::failingStepIsRecordedAndLaterStepsRun()
{
    // VERSION_300 already has Designation, so the step adding it fails.
    Connect(VERSION_300);
    FModule->CheckDatabaseSchema();

    const QStringList errors = FFolder->Errors();
    QCOMPARE(errors.size(), 1);
    // The error names the sub-step 393_1, and its text mentions the column that was already
    // present.
    QVERIFY2(errors.first().startsWith(QStringLiteral("SQL EXCEPTION 393_1: ")), qPrintable(errors.first()));
    QVERIFY(errors.first().contains(QStringLiteral("Designation")));
    // CostCentre is absent from VERSION_300 and present afterwards, which proves the steps after
    // the failure ran.
    QVERIFY(Columns(QStringLiteral("T_DISPENSING_DATA")).contains(QStringLiteral("CostCentre")));
    QCOMPARE(Columns(QStringLiteral("T_SETTING")), ALL_SETTING_COLUMNS);
    QCOMPARE(Scalar(QStringLiteral("SELECT Softwareversion FROM T_VERSION WHERE Id = 1")).toInt(), 422);
}

void TestSchemaCheck::currentVersionRunsNoStep_data()
{
    // The second row removes the template's three indexes, so the check has to recreate them.
    QTest::addColumn<bool>("dropIndexes");
    QTest::newRow("indexes present") << false;
    QTest::newRow("indexes missing") << true;
}

void TestSchemaCheck::currentVersionRunsNoStep()
{
    QFETCH(bool, dropIndexes);
    QByteArray script = TDbTestFolder::TemplateScript();
    if (dropIndexes)
        script +=
            "DROP INDEX IX_DISPENSING_ORDERNUMBER; DROP INDEX IX_DISPENSING_DATE; DROP INDEX IX_DISPENSING_XML_OPEN;";
    Connect(script);
    // Content and modification time of the speech files are kept, so the test can show an
    // up-to-date database leaves them untouched.
    QMap<QString, QByteArray> speechBefore;
    QMap<QString, QDateTime> speechTimes;
    for (const char *language : { "german", "english", "custom", "spanish" }) {
        QFile file(FFolder->SpeechFile(QLatin1String(language)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        speechBefore.insert(QLatin1String(language), file.readAll());
        speechTimes.insert(QLatin1String(language), QFileInfo(file).lastModified());
    }

    QStringList statements;
    // The raw sqlite3 handle behind the Qt connection, so every statement the check sends can be
    // traced.
    sqlite3 *handle = SqliteHandle(FModule->Database());
    QVERIFY(handle != nullptr);
    // Tracing spans exactly the CheckDatabaseSchema call and is switched off before the test's own
    // queries run.
    sqlite3_trace_v2(handle, SQLITE_TRACE_STMT, &TraceStatement, &statements);
    QSignalSpy language(FModule.get(), &TDatabase::LanguageUpdated);
    FModule->CheckDatabaseSchema();
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);

    // The check reads the version row, which is how it finds that no step is due.
    QVERIFY(statements.contains(QStringLiteral("SELECT Softwareversion FROM T_VERSION WHERE Id = 1")));
    // Matches statements that change tables or rows. CREATE INDEX does not match, because only
    // CREATE TABLE is listed, and is counted separately below.
    static const QRegularExpression change(QStringLiteral("^\\s*(ALTER|INSERT|UPDATE|DELETE|DROP|CREATE\\s+TABLE)"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression createIndex(
        QStringLiteral("^\\s*CREATE\\s+INDEX"), QRegularExpression::CaseInsensitiveOption);
    int indexStatements = 0;
    for (const QString &sql : statements) {
        QVERIFY2(!change.match(sql).hasMatch(), qPrintable(sql));
        indexStatements += createIndex.match(sql).hasMatch() ? 1 : 0;
    }
    // Indexes are recreated only when missing: three CREATE INDEX statements in the second row,
    // none in the first.
    QCOMPARE(indexStatements, dropIndexes ? 3 : 0);
    QCOMPARE(
        Scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name LIKE 'IX_%'")).toInt(),
        3);
    // No speech texts were written, so no LanguageUpdated signal either.
    QCOMPARE(language.count(), 0);
    QCOMPARE(FFolder->Errors(), QStringList());
    for (auto it = speechBefore.cbegin(); it != speechBefore.cend(); ++it) {
        QFile file(FFolder->SpeechFile(it.key()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), it.value());
        QCOMPARE(QFileInfo(file).lastModified(), speechTimes.value(it.key()));
    }
}

// With the template's T_VERSION row deleted, the check still ends at 422, so it adds the row
// instead of failing on its absence.
void TestSchemaCheck::versionRowMissingIsGivenOne()
{
    Connect(TDbTestFolder::TemplateScript() + "DELETE FROM T_VERSION;");
    FModule->CheckDatabaseSchema();
    QCOMPARE(Scalar(QStringLiteral("SELECT Softwareversion FROM T_VERSION WHERE Id = 1")).toInt(), 422);
}

QTEST_GUILESS_MAIN(TestSchemaCheck)
#include "tst_schemacheck.moc"
