/*
 * Keeps the program-settings radio buttons and check boxes in step with the hub in both
 * directions. A user click calls the matching hub setter. The hub's change signals, a failed write
 * and a software change redraw the boxes from the hub's getters. Every redraw goes through Show,
 * so a shown value emits no signal from the button and cannot feed back into a setter.
 */
#include "ProgramSettingsView.h"

#include <QCheckBox>
#include <QRadioButton>
#include <QSignalBlocker>

#include "Hub.h"

namespace {

// Shows a value without announcing it as the user's change.
void Show(QAbstractButton *button, bool checked)
{
    // The blocker restores the button's earlier blocking state when it goes out of scope at the
    // end of the function.
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}

} // namespace

TProgramSettingsView::TProgramSettingsView(THub &hub, const TSystemGroups &groups, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FGroups(groups)
{
    // Only the user's clicks are settings; what the view shows is not.
    connect(FGroups.CheckDispensingData, &QRadioButton::clicked, this, [this] { FHub.SetReleaseMode(rmCheck); });
    connect(FGroups.AllowAll, &QRadioButton::clicked, this, [this] { FHub.SetReleaseMode(rmAllowAll); });
    connect(FGroups.RefuseAll, &QRadioButton::clicked, this, [this] { FHub.SetReleaseMode(rmRefuseAll); });
    // Each check box passes the checked state carried by clicked straight to the hub setter.
    connect(FGroups.EdvJa, &QCheckBox::clicked, &FHub, &THub::SetTransfer);
    connect(FGroups.Tarvex1000, &QCheckBox::clicked, &FHub, &THub::SetTarvex1000);
    connect(FGroups.DeleteAfterDispensing, &QCheckBox::clicked, &FHub, &THub::SetDeleteAfterDispensing);
    connect(FGroups.Watchdog, &QCheckBox::clicked, &FHub, &THub::SetWatchdogOnStart);
    connect(FGroups.StartMinimized, &QCheckBox::clicked, &FHub, &THub::SetStartMinimized);

    // A refused write leaves the box showing what is really in effect.
    connect(&FHub, &THub::ReleaseModeChanged, this, &TProgramSettingsView::ShowReleaseMode);
    // A failed write or a software change redraws every box through Load, not only the box that
    // changed.
    connect(&FHub, &THub::WriteFailed, this, &TProgramSettingsView::Load);
    connect(&FHub, &THub::SoftwareChanged, this, &TProgramSettingsView::Load);
    // This lambda takes no argument and reads TransferJa back from the hub, unlike the others,
    // which show the value the signal carries.
    connect(&FHub, &THub::TransferChanged, this, [this] { Show(FGroups.EdvJa, FHub.TransferJa()); });
    connect(&FHub, &THub::Tarvex1000Changed, this, [this](bool on) { Show(FGroups.Tarvex1000, on); });
    connect(
        &FHub, &THub::DeleteAfterDispensingChanged, this, [this](bool on) { Show(FGroups.DeleteAfterDispensing, on); });
    connect(&FHub, &THub::WatchdogOnStartChanged, this, [this](bool on) { Show(FGroups.Watchdog, on); });
    connect(&FHub, &THub::StartMinimizedChanged, this, [this](bool on) { Show(FGroups.StartMinimized, on); });
}

// The release mode is redrawn first, then each check box from its hub getter.
void TProgramSettingsView::Load()
{
    ShowReleaseMode();
    Show(FGroups.EdvJa, FHub.TransferJa());
    Show(FGroups.Tarvex1000, FHub.Tarvex1000());
    Show(FGroups.DeleteAfterDispensing, FHub.DeleteAfterDispensing());
    Show(FGroups.Watchdog, FHub.WatchdogOnStart());
    Show(FGroups.StartMinimized, FHub.StartMinimized());
}

void TProgramSettingsView::ShowReleaseMode()
{
    // Each radio is set from its own comparison; for example, rmAllowAll checks AllowAll and
    // clears CheckDispensingData and RefuseAll.
    const TReleaseMode mode = FHub.ReleaseMode();
    Show(FGroups.CheckDispensingData, mode == rmCheck);
    Show(FGroups.AllowAll, mode == rmAllowAll);
    Show(FGroups.RefuseAll, mode == rmRefuseAll);
}
