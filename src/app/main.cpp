#include <QDir>
#include <QTimer>

#include "AppContext.h"
#include "AppManager.h"
#include "Application.h"
#include "DataFolder.h"
#include "DataPaths.h"
#include "FrmDataModul.h"
#include "FrmMain.h"
#include "Logger.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"

int main(int argc, char **argv)
{
    // The logger and the application manager exist before anything else.
    TLogger logger;
    TAppManager appManager;

    // A second copy ends silently, before any window and without a log line.
    TSingleInstanceGuard guard(ProgramDataFolder(), QStringLiteral("T4rv3xFil3"));
    if (!guard.TryAcquire())
        return 0;

    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("TarvexFile"));
    app.setQuitOnLastWindowClosed(false);

    const TDataPaths paths = TDataPaths::Compute(QCoreApplication::applicationDirPath(), ProgramDataFolder());
    TAppContext context(logger, appManager, paths);
    app.SetErrorReport([&context](const QString &message) { context.WriteErrorMessageToIniFile(message); });

    // The database module is created before the window that uses it, but it
    // connects only at the window's first show, as the design has it.
    TDataModule1 dataModule(context);
    TFormMain formMain(context, dataModule);

    TTerminationSignals termination;
    QObject::connect(
        &termination, &TTerminationSignals::TerminationRequested, &formMain, &TFormMain::CloseWithoutQuestion);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &formMain, &TFormMain::CloseWithoutQuestion);

    formMain.show();
    return app.exec();
}
