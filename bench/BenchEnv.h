/*
 * Creates the folder layout that benchmark engines expect and builds one TAppContext over it. The
 * logger and manager are declared before the context, so they are built first and destroyed after
 * it.
 */
#pragma once

#include <memory>

#include <QDir>
#include <QString>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "Logger.h"

// A data folder with the application context the engines take.
class TBenchEnv
{
public:
    explicit TBenchEnv(const QString &folder)
        : FFolder(folder)
    {
        for (const char *sub : { "/settings", "/database", "/speech", "/log" })
            QDir().mkpath(folder + QLatin1String(sub));
        // The folder serves as both path arguments, so every data path lies inside it.
        FContext = std::make_unique<TAppContext>(FLogger, FManager, TDataPaths::Compute(folder, folder));
    }

    TAppContext &Context() { return *FContext; }
    const TDataPaths &Paths() const { return FContext->Paths(); }
    const QString &Folder() const { return FFolder; }

private:
    QString FFolder;
    TLogger FLogger;
    TAppManager FManager;
    std::unique_ptr<TAppContext> FContext;
};
