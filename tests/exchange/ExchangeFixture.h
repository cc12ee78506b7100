/*
 * Test fixture that builds a throwaway application data layout inside a QTemporaryDir, with
 * exchange, export and backup folders. The constructor registers the settings, points the backup
 * setting and two ini entries at those folders, turns on a logger and creates the TAppContext from
 * logger, manager and paths. OpenDatabase is optional and creates a named SQLite connection with
 * two tables. InsertRecord and Marker use that connection, so they need OpenDatabase first. The
 * destructor closes and removes the connection only if it was opened.
 */
#pragma once

#include <memory>

#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include "AppContext.h"
#include "AppManager.h"
#include "Logger.h"
#include "Settings.h"
#include "SettingsKeys.h"

// A data folder in a temporary directory with an exchange folder, an export
// folder and a backup folder, and the engines every exchange class needs.
class TExchangeFixture
{
public:
    TExchangeFixture()
    {
        // FDir is declared first, so the temporary directory exists before this body uses its
        // path.
        const QString root = FDir.path();
        FPaths = TDataPaths::Compute(root + QStringLiteral("/bin"), root + QStringLiteral("/data"));
        QDir().mkpath(FPaths.DirUserData);
        QDir().mkpath(Exchange());
        QDir().mkpath(Export());
        QDir().mkpath(Backup());
        RegisterApplicationSettings(FManager.Settings(), FPaths);
        // Set after registration so it replaces the value that registration gave the backup key.
        FManager.Settings().GetValue(KEY_BACKUPFILES_FOLDER).SetAsString(Backup());
        FLogger.SetDirectory(root + QStringLiteral("/log/"));
        FLogger.SetFileFormat(QStringLiteral("yyyyMMdd"));
        FLogger.SetActive(true);
        // Created only after logger, manager and paths are configured, which is why it is held by
        // pointer.
        FContext = std::make_unique<TAppContext>(FLogger, FManager, FPaths);
        // Ini() opens a new TIniFile on the same file for each call.
        Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Network"), Exchange());
        Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("ExportDirectory"), Export());
    }

    ~TExchangeFixture()
    {
        // FConnection stays empty unless OpenDatabase ran.
        if (!FConnection.isEmpty()) {
            // The handle is fetched without opening it and closed before the name is removed from
            // Qt's connection list.
            QSqlDatabase::database(FConnection, false).close();
            QSqlDatabase::removeDatabase(FConnection);
        }
    }

    TAppContext &Context() { return *FContext; }
    TIniFile Ini() const { return TIniFile(FPaths.IniFile()); }
    // The trailing slash lets callers append a file name directly.
    QString Exchange() const { return FDir.path() + QStringLiteral("/exchange/"); }
    QString Export() const { return FDir.path() + QStringLiteral("/export/"); }
    QString Backup() const { return FDir.path() + QStringLiteral("/backup/"); }
    const TDataPaths &Paths() const { return FPaths; }

    QString LogText()
    {
        // Save first so buffered entries reach the log files before they are read.
        FLogger.Save();
        QString text;
        // Joins every file in the log folder in directory order; files that fail to open are
        // skipped.
        for (const QFileInfo &info : QDir(FDir.path() + QStringLiteral("/log/")).entryInfoList(QDir::Files)) {
            QFile file(info.filePath());
            if (file.open(QIODevice::ReadOnly))
                text += QString::fromLatin1(file.readAll());
        }
        return text;
    }

    static QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        // A missing or unreadable file gives an empty array, the same as an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void WriteAll(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        // Nothing is written, and nothing is reported, if the file cannot be opened.
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }

    // A SQLite file with the dispensing table and the quality names.
    QString OpenDatabase()
    {
        FConnection = QStringLiteral("exchange-test");
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
        // The database file sits in DirUserDataDatabase, whose folder is created before open.
        db.setDatabaseName(FPaths.DirUserDataDatabase + QStringLiteral("file.db"));
        QDir().mkpath(FPaths.DirUserDataDatabase);
        db.open();
        QSqlQuery query(db);
        query.exec(QStringLiteral(
            "CREATE TABLE [T_DISPENSING_DATA] ([ID] INTEGER PRIMARY KEY AUTOINCREMENT, [Ordernumber] VARCHAR(20), "
            "[Productnumber] VARCHAR(5), [Productname] VARCHAR(30), [KMX] VARCHAR(5), [POINT] VARCHAR(5), "
            "[SequenceNumber] VARCHAR(5), [Usernumber] VARCHAR(5), [Username] VARCHAR(30), [Volume] FLOAT, "
            "[Status] INTEGER, [DispensingDate] DATE, [DispensingTime] TIME, [CreateDateTime] DATETIME, "
            "[Xml] VARCHAR(1) NULL, [Sparepart] VARCHAR(25) NULL, [Country] VARCHAR(10) NULL, "
            "[Region] VARCHAR(10) NULL, [Dealer] VARCHAR(10) NULL, [OrderItemID] VARCHAR(12) NULL, "
            "[OrderStocks] FLOAT NULL, [RegistrationNo] VARCHAR(25) NULL, [ChassisNo] VARCHAR(25) NULL, "
            "[CostCentre] VARCHAR(100) NULL)"));
        query.exec(QStringLiteral(
            "CREATE TABLE [T_QUALITYNAME] ([Quality] INTEGER, [Qualityname] VARCHAR(25), [Designation] VARCHAR(25))"));
        return FConnection;
    }

    // Fills KMX, POINT, sequence, status, date and time with fixed values. The user argument goes
    // into both Usernumber and Username. A default xml stores NULL. Returns the new AUTOINCREMENT
    // ID.
    qint64 InsertRecord(const QString &order, const QString &product, const QString &productName, double volume,
        const QString &user = QStringLiteral("007"), const QVariant &xml = QVariant())
    {
        QSqlQuery query(QSqlDatabase::database(FConnection));
        query.prepare(QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, "
                                     "POINT, SequenceNumber, Usernumber, Username, Volume, Status, DispensingDate, "
                                     "DispensingTime, Xml) VALUES (:o, :p, :n, 'C', 2, '0001', :u, :u, :v, 1, "
                                     "'2020-12-01', '11:30:00', :x)"));
        query.bindValue(QStringLiteral(":o"), order);
        query.bindValue(QStringLiteral(":p"), product);
        query.bindValue(QStringLiteral(":n"), productName);
        query.bindValue(QStringLiteral(":u"), user);
        query.bindValue(QStringLiteral(":v"), volume);
        query.bindValue(QStringLiteral(":x"), xml);
        query.exec();
        return query.lastInsertId().toLongLong();
    }

    QString Marker(qint64 id)
    {
        QSqlQuery query(QSqlDatabase::database(FConnection));
        query.prepare(QStringLiteral("SELECT Xml FROM T_DISPENSING_DATA WHERE ID = :id"));
        query.bindValue(QStringLiteral(":id"), id);
        query.exec();
        return query.next() ? query.value(0).toString() : QStringLiteral("<none>");
    }

private:
    // Declared first, so it is destroyed last and the folder is removed after everything using it.
    QTemporaryDir FDir;
    TDataPaths FPaths;
    TLogger FLogger;
    TAppManager FManager;
    std::unique_ptr<TAppContext> FContext;
    QString FConnection;
};
