#pragma once

#include <QObject>

class QWidget;
class TAppContext;
class TDebugSimulatorPanel;
class TDeviceSimulator;
class TSimulatorWindow;
class TBusMaster;
class TLoadSimulator;
class TMasterData;
class TNetworkUnits;
class TSimulatorLog;

// The device simulator in the window: the simulator engines, their window
// (created hidden; it keeps its values while hidden) and the controls of the
// Debug tab. What it fabricates goes into the bus and the units like real
// traffic.
class TSimulatorTools : public QObject
{
    Q_OBJECT

public:
    TSimulatorTools(
        TBusMaster &bus, TNetworkUnits &units, TMasterData &masterData, TAppContext &context, QWidget *window);

    TDeviceSimulator &DeviceSimulator() const { return *FDeviceSimulator; }
    TLoadSimulator &LoadSimulator() const { return *FLoadSimulator; }
    TSimulatorWindow *FormVTQ_Simulator() const { return FFormVTQ_Simulator; }
    // The Debug tab's panel; the tab places it.
    TDebugSimulatorPanel *Panel() const { return FPanel; }

    // Ends every load worker (close, restart): none may outlive the engines
    // it feeds.
    void StopAll();

private:
    TDeviceSimulator *FDeviceSimulator = nullptr;
    TSimulatorLog *FSimulatorLog = nullptr;
    TLoadSimulator *FLoadSimulator = nullptr;
    TSimulatorWindow *FFormVTQ_Simulator = nullptr;
    TDebugSimulatorPanel *FPanel = nullptr;
};
