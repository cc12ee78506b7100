/*
 * Creates the connector settings views and debug windows over the System page's groups and
 * connects them to the hub's connectors and settings facade. The constructor builds the XML,
 * Maximo, DRACAR+ and RAMOS views first, then the VaudisX, WEGOS and VOLVO windows. Each window
 * starts hidden, is parented to the main window and is toggled by a button on its System group.
 * VaudisX and VOLVO forward simulation requests to the shared simulator window. ShowStoredValues
 * fills the views once the hub has read its settings, and ApplyCaptions re-titles the Maximo and
 * RAMOS buttons on each language switch.
 */
#include "ConnectorViews.h"

#include <QPushButton>

#include "Database.h"
#include "DeviceSimulator.h"
#include "DracarConnector.h"
#include "DracarGroup.h"
#include "DracarSettingsView.h"
#include "Hub.h"
#include "LanguageSwitcher.h"
#include "LanguageTags.h"
#include "MaximoConnector.h"
#include "MaximoSettingsView.h"
#include "MonitorView.h"
#include "QntGroup.h"
#include "RamosConnector.h"
#include "RamosGroup.h"
#include "RamosSettingsView.h"
#include "SettingsFacade.h"
#include "SimulatorWindow.h"
#include "SystemPage.h"
#include "VaudisXConnector.h"
#include "VaudisXWindow.h"
#include "VolvoConnector.h"
#include "VolvoGroup.h"
#include "VolvoSettingsView.h"
#include "VolvoWindow.h"
#include "WebServiceGroup.h"
#include "WegosConnector.h"
#include "WegosGroup.h"
#include "WegosWindow.h"
#include "XmlConnector.h"
#include "XmlSettingsGroup.h"
#include "XmlWebServiceView.h"

namespace {

// Opens a connector window at the top-left corner or closes it again.
void ToggleWindow(QWidget *window)
{
    if (window->isVisible()) {
        window->hide();
        return;
    }
    // Each opening moves the window back to the corner, even if the user had moved it before
    // hiding it.
    window->move(0, 0);
    window->show();
    window->raise();
}

// Maps the VaudisX steps onto the simulator's: the two serial steps go to the Kmx3 steps and the
// LAN steps to the Vtq steps. SimLanSave, and any value outside the listed cases, ends at
// StepVtqSave.
TSimulatorWindow::TStep SimulatorStepOf(TVaudisXWindow::TSimulationStep step)
{
    switch (step) {
    case TVaudisXWindow::SimSerialOrder:
        return TSimulatorWindow::StepKmx3Release;
    case TVaudisXWindow::SimSerialSave:
        return TSimulatorWindow::StepKmx3Save;
    case TVaudisXWindow::SimLanOrder:
        return TSimulatorWindow::StepVtqCheck;
    case TVaudisXWindow::SimLanRelease:
        return TSimulatorWindow::StepVtqRelease;
    case TVaudisXWindow::SimLanSave:
        break;
    }
    return TSimulatorWindow::StepVtqSave;
}

} // namespace

TConnectorViews::TConnectorViews(THub &hub, TLanguageSwitcher &language, const TWidgets &widgets, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FLanguage(language)
    , FWidgets(widgets)
{
    // All four need FWidgets.System, and the windows also need FWidgets.Window to be set before
    // construction.
    CreateXmlViews();
    CreateVaudisXWindow();
    CreateWegosViews();
    CreateVolvoViews();
    connect(&FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TConnectorViews::ApplyCaptions);
}

void TConnectorViews::CreateXmlViews()
{
    const TSystemPage &system = *FWidgets.System;
    const TWebServiceGroup &web = *system.WebService();
    TAppContext &context = FHub.Context();
    // The view works on the web-service group's URL, user and password edits plus the XML
    // settings' sub-system edit.
    FXmlView = new TXmlWebServiceView(
        { web.UrlEdit(), web.UserEdit(), web.PasswordEdit(), system.XmlSettings()->SubSystemEdit(), web.ApiService(),
            web.AliveTest(), web.AliveResult() },
        FHub.Xml(), this);

    FMaximoView = new TMaximoSettingsView(
        { system.Qnt(), system.WebService(), web.UrlEdit(), web.UserEdit(), web.PasswordEdit(), web.ApiService() },
        FHub.Maximo(), context, FHub.DataModule().ConnectionName(), this);
    // The Maximo view asks for the current XML connection when it needs it, rather than keeping a
    // copy.
    FMaximoView->SetCurrentConnection([this] { return FHub.Xml().Connection(); });
    FWidgets.XmlPage->AddButton(FMaximoView->ButtonMaximoTest());
    // The saved access data are in effect at once for every web-service system.
    connect(FMaximoView, &TMaximoSettingsView::ConnectionSaved, &FHub.Settings(),
        &TSettingsFacade::SetWebServiceConnection);
    // Together with the connection above, a save in the Maximo view goes through the facade and
    // comes back to the XML view through WebServiceConnectionChanged.
    connect(
        &FHub.Settings(), &TSettingsFacade::WebServiceConnectionChanged, FXmlView, &TXmlWebServiceView::ShowConnection);
    // Every software change reaches both the Maximo and the DRACAR+ views.
    connect(&FHub.Settings(), &TSettingsFacade::SoftwareChanged, FMaximoView, &TMaximoSettingsView::SetSoftware);

    TDracarSettingsView *dracar = system.Dracar()->View();
    FWidgets.XmlPage->AddButton(dracar->ButtonDracarTest());
    connect(&FHub.Settings(), &TSettingsFacade::SoftwareChanged, dracar, &TDracarSettingsView::SetSoftware);
    connect(dracar, &TDracarSettingsView::WriteFailed, this, &TConnectorViews::WriteFailed);
    connect(system.Ramos()->View(), &TRamosSettingsView::WriteFailed, this, &TConnectorViews::WriteFailed);
}

void TConnectorViews::CreateVaudisXWindow()
{
    FFormVaudisX = new TVaudisXWindow(FHub.VaudisX(), FWidgets.Window);
    FFormVaudisX->hide();
    connect(FWidgets.System->WebService()->VaudisXAdmin(), &QPushButton::clicked, this,
        [this] { ToggleWindow(FFormVaudisX); });
    TSimulatorWindow *simulator = FWidgets.Simulator;
    connect(FFormVaudisX, &TVaudisXWindow::SimulatorToggleRequested, simulator, &TSimulatorWindow::ToggleSimulator);
    connect(FFormVaudisX, &TVaudisXWindow::SimulationRequested, simulator,
        [simulator](TVaudisXWindow::TSimulationStep step, const QString &order, const QString &quantity,
            const QString &position) {
            // The order, quantity and position strings are passed to the simulator as one
            // TSimOrder.
            simulator->Play(SimulatorStepOf(step), TSimOrder { order, quantity, position });
        });
}

void TConnectorViews::CreateWegosViews()
{
    FFormWEGOS = new TWegosWindow(FHub.Wegos(), FWidgets.Window);
    FFormWEGOS->hide();
    connect(FWidgets.System->Wegos()->DebugButton(), &QPushButton::clicked, this, [this] { ToggleWindow(FFormWEGOS); });
}

void TConnectorViews::CreateVolvoViews()
{
    FFormVolvo = new TVolvoWindow(FHub.Volvo(), FWidgets.Window);
    FFormVolvo->hide();
    connect(FWidgets.System->Volvo()->DebugButton(), &QPushButton::clicked, this, [this] { ToggleWindow(FFormVolvo); });
    TSimulatorWindow *simulator = FWidgets.Simulator;
    connect(FFormVolvo, &TVolvoWindow::SimulatorToggleRequested, simulator, &TSimulatorWindow::ToggleSimulator);
    connect(FFormVolvo, &TVolvoWindow::SimulationRequested, simulator, [simulator](const TVolvoWindow::TSimulation &s) {
        // The position goes into both the order and the unit; the unit's third field is left
        // empty.
        simulator->PlayUnit(s.Dispensing, TSimOrder { s.Order, s.Quantity, s.Pos },
            TSimUnit { s.Branch, s.Pos, QString(), s.Partoperation });
    });
}

void TConnectorViews::ShowStoredValues()
{
    const TSystemPage &system = *FWidgets.System;
    // The XML view is filled from the connector's current connection, not from the facade.
    FXmlView->ShowConnection(FHub.Xml().Connection());
    FMaximoView->ShowStoredValues();
    // The software is set after the stored values, so the views start with the hub's current
    // system.
    FMaximoView->SetSoftware(FHub.Software());
    system.Dracar()->View()->ShowStoredValues();
    system.Dracar()->View()->SetSoftware(FHub.Software());
    system.Ramos()->View()->ShowStoredValues();
    // The hub read the settings at its start; the view only shows them.
    system.Volvo()->Settings()->ShowSettings(FHub.Volvo().Settings());
}

void TConnectorViews::ApplyCaptions()
{
    const TButtonCaptions &captions = FLanguage.Captions();
    FMaximoView->SetButtonCaptions(captions.Ok, captions.Save);
    // The Ok and Save texts come from the current language's button captions.
    FWidgets.System->Ramos()->View()->SetButtonCaptions(captions.Ok, captions.Save);
}
