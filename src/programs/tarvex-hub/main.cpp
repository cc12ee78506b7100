#include <QTimer>

#include "AppContext.h"
#include "AppManager.h"
#include "DataFolder.h"
#include "DataPaths.h"
#include "Hub.h"
#include "Logger.h"
#include "ProgramLifecycle.h"
#include "RestartHandover.h"
#include "ServiceApplication.h"
#include "SingleInstance.h"
#include "TerminationSignals.h"
#include "WebServer.h"

// The hub as a service: the same data folder, the same single-instance lock
// and the same engines as the window program, without a display. Questions
// the window would ask take their safe default and are logged.
int main(int argc, char **argv)
{
    TLogger logger;
    TAppManager appManager;

    TServiceApplication app(argc, argv);
    app.setApplicationName(QStringLiteral("tarvex-hub"));

    // A copy started by the daily restart waits for the ending copy's process
    // and lock, and records it when it gives up; any other second copy ends at
    // once and silently.
    const TDataPaths paths = TDataPaths::Compute(QCoreApplication::applicationDirPath(), ProgramDataFolder());
    TSingleInstanceGuard guard(ProgramDataFolder(), QStringLiteral("T4rv3xFil3"));
    TRestartHandover handover(QCoreApplication::arguments());
    if (!handover.Acquire(guard, paths.IniFile())) {
        handover.RecordGiveUp(logger, appManager, paths);
        return handover.GaveUp() ? 1 : 0;
    }

    TAppContext context(logger, appManager, paths);
    app.SetErrorReport([&context](const QString &message) { context.WriteErrorMessageToIniFile(message); });
    THub hub(context);
    // The browser's view of the hub, once its engines run ([WEB] Enabled).
    TWebServer web(hub);
    QObject::connect(&hub, &THub::Ready, &web, &TWebServer::Start);

    TTerminationSignals termination;
    const auto close = [&hub] {
        hub.Stop();
        QCoreApplication::quit();
    };
    QObject::connect(&termination, &TTerminationSignals::TerminationRequested, &app, close);
    // Under systemd (the packaged unit passes the option) the daily restart
    // only ends in order and Restart=always starts the service again: a
    // detached copy would be ended with the old one's process group anyway.
    if (QCoreApplication::arguments().contains(QStringLiteral("--restart-by-service-manager")))
        hub.Lifecycle().SetLauncher([](const QString &, const QStringList &) { return true; });
    QObject::connect(&hub.Lifecycle(), &TProgramLifecycle::QuitRequested, &app, &QCoreApplication::quit);

    QTimer::singleShot(0, &hub, [&hub] {
        hub.LoadSettings();
        hub.Start();
    });
    return app.exec();
}
