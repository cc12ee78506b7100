/*
 * Gives each test its own copy of a data folder that the installation setup lays out once, then
 * builds the engines the simulator drives on top of that copy. The constructor only copies the
 * template and computes the paths. That leaves room for SetIni calls before Start, which creates
 * the context, database module, serial engine and network units in that order. Context,
 * DataModule, Serial, Units, Rows and Queued dereference what Start created, so Start must have
 * returned true first. The destructor tears the objects down in the reverse order of Start.
 */
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

#include "AppContext.h"
#include "AppManager.h"
#include "BusMaster.h"
#include "DataFolderSetup.h"
#include "DataPaths.h"
#include "Database.h"
#include "IniFile.h"
#include "Logger.h"
#include "NetworkUnits.h"
#include "SerialTestEnv.h"

// A data folder laid out by the installation's setup (template database with
// its master data, default INI), the database module connected to it, and the
// serial engine and network units that the simulator feeds, on that database.
class TSimulatorFixture
{
public:
    TSimulatorFixture()
    {
        // The copy lands inside FDir, this fixture's own temporary directory, so every test starts
        // from untouched files and the copy goes away with the fixture.
        const QString folder = FDir.path() + QStringLiteral("/PC Tarvex File 3");
        // If the setup failed, Template returns an empty path, CopyFolder then returns false, and
        // Start refuses to build anything.
        FSetupOk = CopyFolder(Template(FSetupError), folder);
        // The paths are computed even when the copy failed; they only name locations inside the
        // per-test folder.
        FPaths = TDataPaths::Compute(QCoreApplication::applicationDirPath(), folder);
    }

    ~TSimulatorFixture()
    {
        // Units and serial engine go first: they were built on the context and the database
        // module's connection, and the units hold the serial engine's release decision by pointer.
        FUnits.reset();
        FSerial.reset();
        // The module is null when Start never ran or stopped before creating it.
        if (FDataModule)
            FDataModule->DisconnectDatabase();
        FDataModule.reset();
        FContext.reset();
    }

    // Settings go into the INI before Start: the engines read them there.
    void SetIni(const QString &section, const QString &key, const QString &value) const
    {
        WriteIniString(FPaths.IniFile(), section, key, value);
    }

    bool Start()
    {
        // Nothing is created here, so the accessors must not be used after a false return.
        if (!FSetupOk)
            return false;
        FContext = std::make_unique<TAppContext>(FLogger, FManager, FPaths);
        FDataModule = std::make_unique<TDatabase>(*FContext);
        // On a failed connection the context and module exist but no serial engine or units; the
        // destructor handles that through its null check.
        if (!FDataModule->ConnectDatabase(FPaths.DirUserDataDatabase))
            return false;
        // The serial engine and the units both work on the database module's connection, named
        // here rather than opened anew.
        FSerial = std::make_unique<TBusMaster>(*FContext, FDataModule->ConnectionName());
        FSerial->SetOrderLookup(&FOrders);
        FUnits = std::make_unique<TNetworkUnits>(*FContext, FDataModule->ConnectionName());
        FUnits->ReadConfiguration();
        // The units use the serial engine's release decision, so FSerial must outlive FUnits.
        FUnits->SetReleaseDecision(&FSerial->ReleaseDecision());
        FUnits->SetOrderLookup(&FOrders);
        return true;
    }

    const QString &SetupError() const { return FSetupError; }
    const TDataPaths &Paths() const { return FPaths; }
    TAppContext &Context() { return *FContext; }
    TDatabase &DataModule() { return *FDataModule; }
    TBusMaster &Serial() { return *FSerial; }
    TNetworkUnits &Units() { return *FUnits; }
    TTestOrderList &Orders() { return FOrders; }

    QList<QSqlRecord> Rows() const
    {
        QList<QSqlRecord> rows;
        QSqlQuery q(FDataModule->Database());
        // Ordered by ID, so index 0 is the first stored record; the tests compare rows by
        // position.
        q.exec(QStringLiteral("SELECT * FROM T_DISPENSING_DATA ORDER BY ID"));
        while (q.next())
            rows.append(q.record());
        return rows;
    }

    // The payloads of the queued answers to the controllers.
    QStringList Queued() const
    {
        QStringList payloads;
        // Read straight from the serial engine's send list, in queue order.
        for (const TSendItem &item : FSerial->State().SENDELISTE.Items())
            payloads.append(item.Payload);
        return payloads;
    }

    QStringList Errors() const
    {
        QStringList values;
        // The error INI is opened anew on each call, so it reflects everything written up to now.
        const TIniFile errors(FPaths.ErrorIniFile());
        for (const QString &key : errors.SectionKeys(QStringLiteral("EXCEPTION")))
            values.append(errors.ReadString(QStringLiteral("EXCEPTION"), key));
        return values;
    }

private:
    // The setup runs once per test program; every test gets a fresh copy of
    // what it laid out.
    static QString Template(QString &error)
    {
        // Function-local statics: the template folder lives until the program ends and is shared
        // by all fixtures. A failed setup leaves folder empty, so the next fixture runs the setup
        // again at the same path.
        static QTemporaryDir dir;
        static QString folder;
        static QString setupError;
        if (folder.isEmpty()) {
            const QString path = dir.path() + QStringLiteral("/template");
            TDataFolderSetup setup(path);
            if (setup.Run())
                folder = path;
            else
                setupError = setup.Error();
        }
        error = setupError;
        return folder;
    }

    static bool CopyFolder(const QString &from, const QString &to)
    {
        // An empty source (failed setup) or a target that cannot be created fails at once.
        if (from.isEmpty() || !QDir().mkpath(to))
            return false;
        const QDir source(from);
        // Subdirectories are copied recursively; the first failing copy returns false and leaves a
        // partial copy behind.
        for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = to + QLatin1Char('/') + entry.fileName();
            if (entry.isDir() ? !CopyFolder(entry.filePath(), target) : !QFile::copy(entry.filePath(), target))
                return false;
        }
        return true;
    }

    // Declared first, so it is destroyed after every other member and the folder is removed last.
    QTemporaryDir FDir;
    bool FSetupOk = false;
    QString FSetupError;
    TDataPaths FPaths;
    TLogger FLogger;
    TAppManager FManager;
    // Serial engine and units hold this list by pointer; as a member declared before them it
    // outlives them.
    TTestOrderList FOrders;
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<TDatabase> FDataModule;
    std::unique_ptr<TBusMaster> FSerial;
    std::unique_ptr<TNetworkUnits> FUnits;
};
