#pragma once

#include <memory>

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "Hub.h"
#include "Logger.h"
#include "TarvexInstance.h"

// The composed program inside the test process: a data folder laid out by
// the setup tool and configured through its INI file like the process tests,
// and the hub started on it as the window or the service starts it.
class THubRig
{
public:
    THubRig()
        : FFolder(std::make_unique<TTarvexInstance>())
    {
    }
    ~THubRig()
    {
        if (FHub)
            FHub->Stop();
    }

    // Lays the folder out with the process tests' baseline configuration.
    bool Setup(const QString &comPort, quint16 udpPort)
    {
        return FFolder->Setup() && FFolder->Configure(comPort, udpPort);
    }
    TTarvexInstance &Folder() { return *FFolder; }
    // The product a controller's point dispenses, as the Einstellung tab stores it.
    bool SetPointQuality(int kmx, int point, int quality)
    {
        return Exec(
            QStringLiteral("UPDATE T_QUALITY SET Quality = ? WHERE KMX = ? AND POINT = ?"), { quality, kmx, point });
    }
    // A product's name, as the Einstellung tab stores it.
    bool SetQualityName(int quality, const QString &name)
    {
        return Exec(QStringLiteral("UPDATE T_QUALITYNAME SET Qualityname = ?, Designation = ? WHERE Quality = ?"),
            { name, name + QStringLiteral(" long"), quality });
    }
    TIniFile Ini() const { return FFolder->Ini(); }

    // Creates the hub on the folder; Start() then runs its start sequence.
    // programFilesDir: where the hub finds the programs installed beside it
    // (default: the test's own folder).
    THub &Create(const QString &programFilesDir = QString())
    {
        qputenv("TARVEX_PROGRAMDATA", FFolder->Root().toUtf8());
        FContext = std::make_unique<TAppContext>(FLogger, FManager,
            TDataPaths::Compute(programFilesDir.isEmpty() ? QCoreApplication::applicationDirPath() : programFilesDir,
                FFolder->ProgramData()));
        FHub = std::make_unique<THub>(*FContext);
        return *FHub;
    }
    bool Start() { return (FHub ? *FHub : Create()).Start(); }
    THub &Hub() { return *FHub; }
    // Deletes the hub as it runs, without its Stop.
    void Destroy() { FHub.reset(); }
    TAppContext &Context() { return *FContext; }

private:
    // One statement on the folder's database, before the hub opens it; true
    // when it changed exactly one row.
    bool Exec(const QString &sql, const QVariantList &values)
    {
        bool ok = false;
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hub-rig"));
            db.setDatabaseName(FFolder->DatabaseFile());
            if (db.open()) {
                QSqlQuery q(db);
                q.prepare(sql);
                for (const QVariant &value : values)
                    q.addBindValue(value);
                ok = q.exec() && q.numRowsAffected() == 1;
                q.finish();
                db.close();
            }
        }
        QSqlDatabase::removeDatabase(QStringLiteral("hub-rig"));
        return ok;
    }

    std::unique_ptr<TTarvexInstance> FFolder;
    TLogger FLogger;
    TAppManager FManager;
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<THub> FHub;
};
