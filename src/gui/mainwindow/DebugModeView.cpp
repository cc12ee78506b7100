/*
 * Shows or hides the diagnostic tabs and resizes the main window whenever the monitor output's
 * debug mode changes; Toggle only flips that mode and lets the signal do the rest.
 */
#include "DebugModeView.h"

#include <QTabWidget>
#include <QWidget>

#include "MonitorOutput.h"

TDebugModeView::TDebugModeView(TMonitorOutput &output, const TWidgets &widgets, QObject *parent)
    : QObject(parent)
    , FOutput(output)
    , FWidgets(widgets)
{
    connect(&FOutput, &TMonitorOutput::DebugModeChanged, this, &TDebugModeView::ApplyDebugMode);
}

void TDebugModeView::Toggle() { FOutput.SetDebugMode(!FOutput.DebugMode()); }

void TDebugModeView::SetTabVisible(QTabWidget *tabs, QWidget *page, bool visible)
{
    // A page that is not in the given tab widget is skipped.
    const int index = tabs->indexOf(page);
    if (index >= 0)
        tabs->setTabVisible(index, visible);
}

void TDebugModeView::ApplyDebugMode(bool on)
{
    // The network tab needs debug mode and an active UDP callback; an unset callback counts as
    // inactive.
    const bool udp = on && FUdpActive && FUdpActive();
    SetTabVisible(FWidgets.Pages, FWidgets.MonitorPage, on);
    SetTabVisible(FWidgets.Pages, FWidgets.NetworkPage, udp);
    SetTabVisible(FWidgets.Administration, FWidgets.DebugSettingsPage, on);
    QWidget *window = FWidgets.Window;
    if (on) {
        // Only the width changes; the height stays as it is.
        window->resize(udp ? WIDTH_DEBUG_UDP : WIDTH_DEBUG, window->height());
        SetTabVisible(FWidgets.Pages, FWidgets.DebugPage, FDebugSectionExists && FDebugSectionExists());
    } else {
        // The Debug tab is a diagnostic tab like the others and goes with them.
        SetTabVisible(FWidgets.Pages, FWidgets.DebugPage, false);
        window->resize(WIDTH_NORMAL, window->height());
        // Switching back to the Start page keeps a hidden tab from staying current.
        FWidgets.Pages->setCurrentWidget(FWidgets.StartPage);
    }
    emit LayoutChanged();
}
