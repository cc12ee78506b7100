/*
 * Builds one process-wide environment for the fuzz targets: a QCoreApplication, a temporary
 * directory with the settings, log, database, speech and exchange subdirectories, a logger, an app
 * manager and an app context whose paths are computed from that directory. It also opens a SQLite
 * connection named "fuzz" on database/file.db and creates the dispensing and quality tables with
 * one quality row. Instance creates the environment on its first call. WriteFile and ResetIni then
 * let a target place input files in the directory and remove the ini file between runs.
 */
#include "FuzzEnv.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "Logger.h"

namespace {

const QString CONNECTION = QStringLiteral("fuzz");

// The tables the engines under test read and write, as the installed
// database has them.
const char *const DDL[] = {
    ("CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ordernumber VARCHAR(20), "
     "Productnumber VARCHAR(5), Productname VARCHAR(30), KMX VARCHAR(5), POINT VARCHAR(5), SequenceNumber VARCHAR(5), "
     "Usernumber VARCHAR(5), Username VARCHAR(30), Volume FLOAT, Status INTEGER, DispensingDate DATE, "
     "DispensingTime TIME, CreateDateTime DATETIME, Xml VARCHAR(1) NULL, Sparepart VARCHAR(25) NULL, "
     "Country VARCHAR(10) NULL, Region VARCHAR(10) NULL, Dealer VARCHAR(10) NULL, OrderItemID VARCHAR(12) NULL, "
     "OrderStocks FLOAT NULL, RegistrationNo VARCHAR(25) NULL, ChassisNo VARCHAR(25) NULL, "
     "CostCentre VARCHAR(100) NULL)"),
    ("CREATE TABLE T_QUALITY (KMX NUMBER, POINT NUMBER, Quality NUMBER, OrderItemId VARCHAR(12) NULL, "
     "OrderNo VARCHAR(12) NULL, OrderStocks FLOAT NULL)"),
    "CREATE TABLE T_QUALITYNAME (Quality NUMBER, Qualityname VARCHAR(30), Designation VARCHAR(25) NULL)",
    "INSERT INTO T_QUALITY (KMX, POINT, Quality) VALUES (1, 1, 1)",
    "INSERT INTO T_QUALITYNAME (Quality, Qualityname, Designation) VALUES (1, '10W40', '10-W-40')",
};

// QCoreApplication keeps references to argc and argv, so both live at namespace scope for the
// whole process.
int ArgC = 1;
char ArgV0[] = "fuzz";
char *ArgV[] = { ArgV0, nullptr };

} // namespace

struct TFuzzEnv::TData
{
    // App is declared first, so it is built before the other members and destroyed after them.
    QCoreApplication App { ArgC, ArgV };
    QTemporaryDir Dir;
    TLogger Logger;
    TAppManager Manager;
    std::unique_ptr<TAppContext> Context;
};

TFuzzEnv &TFuzzEnv::Instance()
{
    // Never destroyed: libFuzzer ends the process with exit(), and tearing
    // Qt down from an atexit handler would only add noise.
    static TFuzzEnv *env = new TFuzzEnv;
    return *env;
}

TFuzzEnv::TFuzzEnv()
    : FData(std::make_unique<TData>())
{
    const QString root = FData->Dir.path();
    for (const char *sub : { "/settings", "/log", "/database", "/speech", "/exchange" })
        QDir().mkpath(root + QLatin1String(sub));
    // The context is created after the subdirectories exist, using the temporary directory as both
    // roots.
    FData->Context = std::make_unique<TAppContext>(FData->Logger, FData->Manager, TDataPaths::Compute(root, root));
    FContext = FData->Context.get();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), CONNECTION);
    db.setDatabaseName(root + QStringLiteral("/database/file.db"));
    // If the database cannot be opened, no tables are created. The result of each statement is
    // ignored.
    if (db.open())
        for (const char *sql : DDL)
            QSqlQuery(db).exec(QString::fromLatin1(sql));
}

TFuzzEnv::~TFuzzEnv() = default;

QString TFuzzEnv::Path() const { return FData->Dir.path(); }

QString TFuzzEnv::Connection() const { return CONNECTION; }

QString TFuzzEnv::WriteFile(const QString &name, const QByteArray &bytes) const
{
    // The path is returned even when the file could not be opened for writing.
    const QString path = FData->Dir.path() + QLatin1Char('/') + name;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(bytes);
    return path;
}

void TFuzzEnv::ResetIni() const { QFile::remove(FData->Context->Paths().IniFile()); }
