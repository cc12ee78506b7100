#include "SimulatorTools.h"

#include "AppContext.h"
#include "DebugSettings.h"
#include "DebugSimulatorPanel.h"
#include "DeviceSimulator.h"
#include "FrmVTQ_Simulator.h"
#include "FrmVerbindung.h"
#include "LoadSimulator.h"
#include "SimulatorLog.h"

TSimulatorTools::TSimulatorTools(
    TFormVerbindung &bus, TNetworkUnits &units, TMasterData &masterData, TAppContext &context, QWidget *window)
    : QObject(window)
    , FDeviceSimulator(new TDeviceSimulator(bus, units, masterData, this))
    , FSimulatorLog(new TSimulatorLog(this))
    , FLoadSimulator(new TLoadSimulator(
          context, [&bus](const QString &telegram) { bus.DataTelegram(telegram, true); }, this))
    , FFormVTQ_Simulator(new TFormVTQ_Simulator(*FDeviceSimulator, *FSimulatorLog, window))
    , FPanel(new TDebugSimulatorPanel(*FLoadSimulator, window))
{
    FPanel->SetTestButtonVisible(TDebugSettings::Read(context.Ini()).TestButton);
    connect(
        FPanel, &TDebugSimulatorPanel::SimulatorRequested, FFormVTQ_Simulator, &TFormVTQ_Simulator::ToggleSimulator);
    connect(FPanel, &TDebugSimulatorPanel::GenerateDispensingDataRequested, FDeviceSimulator,
        [this] { FDeviceSimulator->GenerateDispensingData(); });
}

void TSimulatorTools::StopAll() { FLoadSimulator->StopAll(); }
