#include <QStringList>

#include "AppContext.h"
#include "AppManager.h"
#include "Application.h"
#include "DataFolder.h"
#include "DataPaths.h"
#include "Hub.h"
#include "Logger.h"
#include "MainWindow.h"
#include "RestartHandover.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "WebServer.h"

int main(int argc, char **argv)
{
    // The logger and the application manager exist before anything else.
    TLogger logger;
    TAppManager appManager;

    // A second copy ends silently, before any window and without a log line;
    // a copy started by the daily restart waits for the ending copy's process
    // and lock, and records it when it gives up.
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    TSingleInstanceGuard guard(ProgramDataFolder(), QStringLiteral("T4rv3xFil3"));
    TRestartHandover handover(arguments);
    const TDataPaths startPaths = TDataPaths::Compute(QString(), ProgramDataFolder());
    if (!handover.Acquire(guard, startPaths.IniFile())) {
        handover.RecordGiveUp(logger, appManager, startPaths);
        return handover.GaveUp() ? 1 : 0;
    }

    TApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("TarvexFile"));
    app.setQuitOnLastWindowClosed(false);

    const TDataPaths paths = TDataPaths::Compute(QCoreApplication::applicationDirPath(), ProgramDataFolder());
    TAppContext context(logger, appManager, paths);
    app.SetErrorReport([&context](const QString &message) { context.WriteErrorMessageToIniFile(message); });

    // The hub exists before the window that shows it; its database connects
    // at the window's first show.
    THub hub(context);
    // The browser's view of the hub, once its engines run ([WEB] Enabled).
    TWebServer web(hub);
    QObject::connect(&hub, &THub::Ready, &web, &TWebServer::Start);
    TMainWindow formMain(context, hub);

    TTerminationSignals termination;
    QObject::connect(
        &termination, &TTerminationSignals::TerminationRequested, &formMain, &TMainWindow::CloseWithoutQuestion);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &formMain, &TMainWindow::CloseWithoutQuestion);

    formMain.show();
    return app.exec();
}
