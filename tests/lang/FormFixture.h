/*
 * Builds a main window for the language tests on a temporary data folder, with the shipped
 * language files copied in. The constructor sets the environment, computes the paths and copies
 * the files; Create then builds context, hub and window, each taking the one before by reference.
 * Members are destroyed in reverse order, so the window goes first and the temporary folder last.
 */
#pragma once

#include <memory>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "Database.h"
#include "Hub.h"
#include "IniFile.h"
#include "Logger.h"
#include "MainWindow.h"

// A main window on a temporary data folder with the shipped language files.
// The window is not shown, so the first-show sequence (database) never runs.
class TFormFixture
{
public:
    TFormFixture()
    {
        // Set before any path is computed, and it stays set for the rest of the process.
        qputenv("TARVEX_PROGRAMDATA", FRoot.path().toUtf8());
        FPaths = TDataPaths::Compute(
            QCoreApplication::applicationDirPath(), FRoot.path() + QStringLiteral("/PC Tarvex File 3"));
        QDir().mkpath(FPaths.DirUserData);
        QDir().mkpath(FPaths.DirUserSpeechFiles);
        // TARVEX_SOURCE_DIR must name the source tree holding data/speech.
        const QString source = qEnvironmentVariable("TARVEX_SOURCE_DIR") + QStringLiteral("/data/speech/");
        for (const char *name : { "german.ini", "english.ini", "spanish.ini", "custom.ini" })
            QFile::copy(source + QLatin1String(name), FPaths.DirUserSpeechFiles + QLatin1String(name));
    }

    // Must be called before Form(), which otherwise dereferences a null pointer.
    TMainWindow &Create()
    {
        FContext = std::make_unique<TAppContext>(FLogger, FManager, FPaths);
        FHub = std::make_unique<THub>(*FContext);
        FForm = std::make_unique<TMainWindow>(*FContext, *FHub);
        return *FForm;
    }

    TMainWindow &Form() { return *FForm; }
    const TDataPaths &Paths() const { return FPaths; }
    QString Ini(const QString &section, const QString &key) const
    {
        return ReadIniString(FPaths.IniFile(), section, key, QStringLiteral("<none>"));
    }
    void SetIni(const QString &section, const QString &key, const QString &value) const
    {
        WriteIniString(FPaths.IniFile(), section, key, value);
    }

private:
    QTemporaryDir FRoot;
    TDataPaths FPaths;
    TLogger FLogger;
    TAppManager FManager;
    std::unique_ptr<TAppContext> FContext;
    std::unique_ptr<THub> FHub;
    std::unique_ptr<TMainWindow> FForm;
};
