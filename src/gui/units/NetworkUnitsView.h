#pragma once

#include <functional>

#include <QObject>

class QTabWidget;
class QWidget;
class TMonitorOutput;
class TNetworkUnits;
class TPageUnitRequests;
class TPageUnitAdmin;

// Shows the listener switch of the network units: the port field only while
// the listener is off, the unit tab only while it is on, the network monitor
// tab only while it is on in debug mode; the server address as it is learned.
class TNetworkUnitsView : public QObject
{
    Q_OBJECT

public:
    struct TWidgets
    {
        QTabWidget *Pages = nullptr;
        TPageUnitAdmin *Admin = nullptr;
        TPageUnitRequests *UnitPage = nullptr;
        QWidget *NetworkPage = nullptr;
    };

    TNetworkUnitsView(TNetworkUnits &units, TMonitorOutput &output, const TWidgets &widgets, QObject *parent = nullptr);

    // The stored switch at the first show: applied, not written back.
    void ApplyStoredSwitch();
    // Shows the listener switch as the engine runs it (the hub applied the
    // stored one at its start).
    void ShowStoredSwitch();
    void SetUdpActive(bool on);
    void ButtonSaveUdpPortClick();
    // The program stores the switch and the port through its settings, which
    // announce the change to every view; a view on its own hands them to the
    // engine.
    void SetSetters(std::function<bool(bool)> setActive, std::function<bool(int)> setPort);

signals:
    void LayoutChanged();

private:
    void ShowSwitch();
    void SetTabVisible(QWidget *page, bool visible);

    TNetworkUnits &FUnits;
    TMonitorOutput &FOutput;
    TWidgets FWidgets;
    std::function<bool(bool)> FSetActive;
    std::function<bool(int)> FSetPort;
};
