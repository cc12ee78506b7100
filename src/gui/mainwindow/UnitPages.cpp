/*
 * Creates the network-unit pages of the main window and wires them to the hub's units, settings
 * and language. The constructor builds the unit request page, the network monitor page and the
 * Transact tab's unit data import. CreateAdministration must follow it, because it builds the
 * administration tab and FView. ShowStarted uses FView, so it must come after
 * CreateAdministration. On each language switch ApplyCaptions pushes fresh texts into the unit
 * registry and the request page.
 */
#include "UnitPages.h"

#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>

#include "AdminLockView.h"
#include "AppContext.h"
#include "Hub.h"
#include "LanguageSwitcher.h"
#include "LanguageTags.h"
#include "MonitorOutput.h"
#include "MonitorView.h"
#include "NetworkUnits.h"
#include "NetworkUnitsView.h"
#include "PageNetwork.h"
#include "PageTransact.h"
#include "PageUnitAdmin.h"
#include "PageUnitRequests.h"
#include "SettingsFacade.h"
#include "UnitDataImport.h"
#include "UnitLink.h"
#include "UnitRegistry.h"
#include "Version.h"
#include "WlanConfig.h"
#include "WlanDialog.h"

TUnitPages::TUnitPages(THub &hub, TLanguageSwitcher &language, const TWidgets &widgets, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FLanguage(language)
    , FWidgets(widgets)
{
    TNetworkUnits &units = FHub.Units();
    TAppContext &context = FHub.Context();
    // Both pages take the Pages tab widget as their parent; adding them as tabs is left to the
    // window.
    FMobidos = new TPageUnitRequests(units, FWidgets.Pages);
    FNetwork =
        new TPageNetwork(new TMonitorView(context.Output().NetworkModel(), true), units.Pending(), FWidgets.Pages);
    connect(&FHub.Settings(), &TSettingsFacade::SoftwareChanged, FMobidos, &TPageUnitRequests::SetSoftware);
    // The language is asked at each call: language number 0 counts as German.
    FMobidos->SetGerman([this] { return FLanguage.Sprache() == 0; });
    // The answer is yes only when the user picks Yes in the warning box; closing the box counts as
    // no.
    FMobidos->SetConfirm([this](const QString &question) {
        return QMessageBox::warning(FWidgets.Window,
                   QStringLiteral("PC Tarvex ") + QString::fromLatin1(TARVEX_RELEASE_TEXT), question,
                   QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    });
    // Unit data files imported on the Transact tab enter as the units' packets.
    FWidgets.Transact->SetUnitDataImport(new TUnitDataImport(
        context,
        [&units](
            const TUnitPacket &packet, const QString &clientIp) { units.GetOrderDataFromThread(packet, clientIp); },
        this));
    // Captions are not applied here, only on each language switch.
    connect(&FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TUnitPages::ApplyCaptions);
}

void TUnitPages::CreateAdministration(TAdminLockView &lock)
{
    QTabWidget *administration = FWidgets.Administration;
    FAdmin = new TPageUnitAdmin(administration);
    // The tag goes on the index that addTab returns for the new tab.
    SetTabTag(administration, administration->addTab(FAdmin, QStringLiteral("Abgabeeinheit")), 2023);
    // The view covers the Pages tab widget, the admin page and both unit pages, and it raises
    // LayoutChanged, which is passed on.
    FView = new TNetworkUnitsView(
        FHub.Units(), FHub.Context().Output(), { FWidgets.Pages, FAdmin, FMobidos, FNetwork }, this);
    connect(FView, &TNetworkUnitsView::LayoutChanged, this, &TUnitPages::LayoutChanged);
    // Switch and port go through the hub's settings; a change made elsewhere
    // (the web interface) shows here at once.
    TSettingsFacade &settings = FHub.Settings();
    // Each setter returns what the settings call returns for the new switch state or port.
    FView->SetSetters([&settings](bool on) { return settings.SetUdpActive(on); },
        [&settings](int port) { return settings.SetUdpPort(port); });
    // Either change redraws the stored switch and port in the view.
    connect(&settings, &TSettingsFacade::UdpActiveChanged, FView, &TNetworkUnitsView::ShowStoredSwitch);
    connect(&settings, &TSettingsFacade::UdpPortChanged, FView, &TNetworkUnitsView::ShowStoredSwitch);
    connect(FAdmin->ButtonConfigWLAN(), &QPushButton::clicked, this, &TUnitPages::OpenWlanDialog);
    // The unit controls and both groups of the admin page come under the admin lock.
    lock.AddProtectedControl(FMobidos->UnitControls());
    lock.AddProtectedControl(FAdmin->GroupBoxUDP());
    lock.AddProtectedControl(FAdmin->GroupBoxMobidosWLAN());
}

void TUnitPages::ShowStarted()
{
    // FView is created only in CreateAdministration, so this must run after it.
    FMobidos->SetSoftware(FHub.Software());
    FView->ShowStoredSwitch();
}

void TUnitPages::ApplyCaptions()
{
    QStringList captions;
    // The registry receives the texts in exactly this order.
    for (int number : { 8200, 8210, 8160, 4050, 8170, 8180, 8000, 8190 })
        captions.append(FLanguage.Text(number));
    FHub.Units().Registry().SetCaptions(captions);
    FMobidos->SetButtonCaptions(FLanguage.Captions().Ok, FLanguage.Captions().Save);
}

void TUnitPages::OpenWlanDialog()
{
    // The key is derived from the ini setting NETWORK/WlanKey each time the dialog opens, so a
    // changed setting applies on the next opening.
    const quint8 key =
        WlanKeyFromSetting(FHub.Context().Ini().ReadString(QStringLiteral("NETWORK"), QStringLiteral("WlanKey")));
    TWlanDialog dialog(
        key, [this](int number) { return FLanguage.Text(number); }, FWidgets.Window);
    dialog.SetStartValues(FHub.Units().Link().ServerIP());
    // The dialog is modal; the window stays blocked until it closes.
    dialog.exec();
}
