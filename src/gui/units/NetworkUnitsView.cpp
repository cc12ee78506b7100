/*
 * Connects the unit admin page to TNetworkUnits: the UDP checkbox switches the listener, the save
 * button stores the port, and the server IP flows to the page. ShowSwitch keeps the port edit, the
 * save button and the unit and network tabs in line with FUnits.Connected(); the network tab also
 * needs debug mode. Setters given to SetSetters take over switching and saving when they are set.
 */
#include "NetworkUnitsView.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>

#include "MonitorOutput.h"
#include "NetworkUnits.h"
#include "PageUnitAdmin.h"
#include "PageUnitRequests.h"
#include "UnitLink.h"

TNetworkUnitsView::TNetworkUnitsView(
    TNetworkUnits &units, TMonitorOutput &output, const TWidgets &widgets, QObject *parent)
    : QObject(parent)
    , FUnits(units)
    , FOutput(output)
    , FWidgets(widgets)
{
    TPageUnitAdmin *admin = FWidgets.Admin;
    connect(admin->cbUDPAktivieren(), &QCheckBox::toggled, this, &TNetworkUnitsView::SetUdpActive);
    connect(admin->ButtonSaveUdpPort(), &QPushButton::clicked, this, &TNetworkUnitsView::ButtonSaveUdpPortClick);
    connect(&FUnits.Link(), &TUnitLink::ServerIpChanged, admin, &TPageUnitAdmin::ShowServerIP);
    // The debug-mode view shows the monitor tabs; this keeps the network
    // tab to the listener's state whenever debug mode changes.
    connect(&FOutput, &TMonitorOutput::DebugModeChanged, this, [this] {
        SetTabVisible(FWidgets.NetworkPage, FUnits.Connected() && FOutput.DebugMode());
        emit LayoutChanged();
    });
    ShowSwitch();
}

void TNetworkUnitsView::ApplyStoredSwitch()
{
    FUnits.ReadConfiguration();
    {
        // Blocks toggled, so syncing the box does not call SetUdpActive again.
        const QSignalBlocker blocker(FWidgets.Admin->cbUDPAktivieren());
        FWidgets.Admin->cbUDPAktivieren()->setChecked(FUnits.Connected());
    }
    FUnits.SetUdpActive(FUnits.Connected(), true);
    ShowSwitch();
}

void TNetworkUnitsView::ShowStoredSwitch()
{
    {
        const QSignalBlocker blocker(FWidgets.Admin->cbUDPAktivieren());
        FWidgets.Admin->cbUDPAktivieren()->setChecked(FUnits.Connected());
    }
    ShowSwitch();
}

void TNetworkUnitsView::SetSetters(std::function<bool(bool)> setActive, std::function<bool(int)> setPort)
{
    FSetActive = std::move(setActive);
    FSetPort = std::move(setPort);
}

void TNetworkUnitsView::SetUdpActive(bool on)
{
    if (FSetActive)
        FSetActive(on);
    else
        FUnits.SetUdpActive(on);
    // The box is reset from Connected(), so a refused switch flips it back.
    ShowStoredSwitch();
}

void TNetworkUnitsView::ButtonSaveUdpPortClick()
{
    QLineEdit *edit = FWidgets.Admin->EditUDP();
    bool number = false;
    // Only the first six characters count: "5000" gives 5000, while "50x" fails.
    const int port = edit->text().left(6).trimmed().toInt(&number);
    // With a setter, a non-number never reaches it; without one, FUnits gets the whole raw text.
    const bool saved = FSetPort ? number && FSetPort(port) : FUnits.ButtonSaveUdpPortClick(edit->text());
    if (!saved) {
        // Focus returns to the edit so the port can be corrected, and the display stays as it is.
        edit->setFocus();
        return;
    }
    ShowSwitch();
}

void TNetworkUnitsView::ShowSwitch()
{
    const bool on = FUnits.Connected();
    TPageUnitAdmin *admin = FWidgets.Admin;
    admin->EditUDP()->setText(QString::number(FUnits.Link().Port()));
    // The port edit and save button are usable only while the listener is off.
    admin->EditUDP()->setEnabled(!on);
    admin->ButtonSaveUdpPort()->setEnabled(!on);
    SetTabVisible(FWidgets.UnitPage, on);
    SetTabVisible(FWidgets.NetworkPage, on && FOutput.DebugMode());
    emit LayoutChanged();
}

void TNetworkUnitsView::SetTabVisible(QWidget *page, bool visible)
{
    const int index = FWidgets.Pages->indexOf(page);
    // A page not in Pages gives -1 and is left alone.
    if (index >= 0)
        FWidgets.Pages->setTabVisible(index, visible);
}
