/*
 * Creates the simulator engines, their window and the Debug panel under one QObject parented to
 * the main window. It then wires the panel's requests to the window and the device simulator.
 */
#include "SimulatorTools.h"

#include "AppContext.h"
#include "BusMaster.h"
#include "DebugSettings.h"
#include "DebugSimulatorPanel.h"
#include "DeviceSimulator.h"
#include "LoadSimulator.h"
#include "SimulatorLog.h"
#include "SimulatorWindow.h"

// Members are built in declaration order, so the engines exist before the window and panel
// dereference them. The load simulator's lambda keeps bus by reference, so bus must outlive it.
TSimulatorTools::TSimulatorTools(
    TBusMaster &bus, TNetworkUnits &units, TMasterData &masterData, TAppContext &context, QWidget *window)
    : QObject(window)
    , FDeviceSimulator(new TDeviceSimulator(bus, units, masterData, this))
    , FSimulatorLog(new TSimulatorLog(this))
    , FLoadSimulator(new TLoadSimulator(
          context, [&bus](const QString &telegram) { bus.DataTelegram(telegram, true); }, this))
    , FFormVTQ_Simulator(new TSimulatorWindow(*FDeviceSimulator, *FSimulatorLog, window))
    , FPanel(new TDebugSimulatorPanel(*FLoadSimulator, window))
{
    // Read once here, so a later change to the setting does not show the test button.
    FPanel->SetTestButtonVisible(TDebugSettings::Read(context.Ini()).TestButton);
    connect(FPanel, &TDebugSimulatorPanel::SimulatorRequested, FFormVTQ_Simulator, &TSimulatorWindow::ToggleSimulator);
    connect(FPanel, &TDebugSimulatorPanel::GenerateDispensingDataRequested, FDeviceSimulator,
        [this] { FDeviceSimulator->GenerateDispensingData(); });
}

void TSimulatorTools::StopAll() { FLoadSimulator->StopAll(); }
