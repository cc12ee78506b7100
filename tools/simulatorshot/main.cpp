// Renders the device simulator window offscreen to a PNG file after a few
// simulated steps, so that its layout can be looked at without a display:
//   QT_QPA_PLATFORM=offscreen tarvex-simulatorshot <file.png> [<debug panel file.png>]
// Only the simulator's own steps run: nothing is sent on a port or network.
#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextStream>

#include "AppContext.h"
#include "AppManager.h"
#include "BusMaster.h"
#include "DataFolderSetup.h"
#include "DataPaths.h"
#include "Database.h"
#include "DebugSimulatorPanel.h"
#include "DeviceSimulator.h"
#include "LoadSimulator.h"
#include "Logger.h"
#include "NetworkUnits.h"
#include "SimulatorLog.h"
#include "SimulatorWindow.h"

int main(int argc, char **argv)
{
    // A QApplication, not a core one, since widgets are created and grabbed.
    QApplication app(argc, argv);
    QTextStream err(stderr);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 2) {
        err << "usage: tarvex-simulatorshot <file.png> [<debug panel file.png>]\n";
        return 2;
    }
    // The temporary folder is removed at exit, so each run starts from a fresh payload and
    // database.
    QTemporaryDir dataRoot;
    const QString dataFolder = dataRoot.path() + QStringLiteral("/PC Tarvex File 3");
    TDataFolderSetup setup(dataFolder);
    if (!setup.Run()) {
        err << setup.Error() << '\n';
        return 1;
    }
    const TDataPaths paths = TDataPaths::Compute(QCoreApplication::applicationDirPath(), dataFolder);
    TLogger logger;
    TAppManager manager;
    TAppContext context(logger, manager, paths);
    TDatabase dataModule(context);
    if (!dataModule.ConnectDatabase(paths.DirUserDataDatabase)) {
        err << "no database\n";
        return 1;
    }
    int result = 0;
    {
        TBusMaster serial(context, dataModule.ConnectionName());
        TNetworkUnits units(context, dataModule.ConnectionName());
        units.SetReleaseDecision(&serial.ReleaseDecision());
        TDeviceSimulator simulator(serial, units, dataModule.MasterData());
        TSimulatorLog log;
        TSimulatorWindow form(simulator, log);
        form.setAttribute(Qt::WA_DontShowOnScreen);
        form.ShowSimulator();
        const TSimulatorFields &fields = form.Fields();
        // The clicks run before the grab, so the picture shows the window after these steps.
        fields.ButtonKmx3Freigabe->click();
        fields.ButtonKmx3Sichern->click();
        fields.ButtonVtqAuftragCheck->click();
        // Without an event loop the posted layout requests are handled only here; otherwise the
        // grab could show the layout from before the clicks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!form.grab().save(args.at(1))) {
            err << "cannot write " << args.at(1) << '\n';
            result = 1;
        }
        if (args.size() > 2) {
            // The load simulator's text callback ignores every text.
            TLoadSimulator load(context, [](const QString &) {});
            TDebugSimulatorPanel panel(load);
            panel.SetTestButtonVisible(true);
            panel.setAttribute(Qt::WA_DontShowOnScreen);
            // The width is fixed at 620 and the height taken from sizeHint, so the picture size
            // does not depend on a screen.
            panel.resize(620, panel.sizeHint().height());
            panel.show();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            // A failed write sets result to 1 even when the first picture was saved.
            if (!panel.grab().save(args.at(2))) {
                err << "cannot write " << args.at(2) << '\n';
                result = 1;
            }
        }
    }
    dataModule.DisconnectDatabase();
    return result;
}
