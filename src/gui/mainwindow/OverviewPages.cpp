/*
 * Builds the Overview and Reports pages over the hub's data, inserts them as tabs and keeps them
 * translated through the language switcher. A click on a record count on the Overview page filters
 * the data view by delivery state and date range, then switches to the Transact tab. A resend
 * request asks the hub to resend pending records and shows the count in the status bar. The
 * connected system's health is redrawn whenever the health data, the software or the language
 * changes.
 */
#include "OverviewPages.h"

#include <QTabWidget>

#include "AppContext.h"
#include "DataView.h"
#include "DmsHealth.h"
#include "Hub.h"
#include "LanguageSwitcher.h"
#include "LanguageTags.h"
#include "MonitorOutput.h"
#include "PageOverview.h"
#include "PageReports.h"
#include "PageTransact.h"
#include "Reports.h"
#include "SettingsFacade.h"

namespace {

// "In total" reaches back past any record a workshop could hold.
const QDate EARLIEST_RECORD(1900, 1, 1);
constexpr int STATUS_PANEL = 3;

} // namespace

TOverviewPages::TOverviewPages(THub &hub, TLanguageSwitcher &language, const TTabs &tabs, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FLanguage(language)
    , FTabs(tabs)
    , FOverview(new TPageOverview(hub.Overview(), hub.Reports(), tabs.Pages))
    , FReports(new TPageReports(hub.Reports(), tabs.Pages))
{
    // Both pages fetch their texts through this one lookup, so their Retranslate slots only need
    // the switch signal.
    const auto text = [this](int number) { return FLanguage.Text(number); };
    FOverview->SetTextSource(text);
    FReports->SetTextSource(text);
    connect(&FLanguage, &TLanguageSwitcher::LanguageSwitched, FOverview, &TPageOverview::Retranslate);
    connect(&FLanguage, &TLanguageSwitcher::LanguageSwitched, FReports, &TPageReports::Retranslate);
    connect(&FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TOverviewPages::ShowHealth);
    InsertTaggedTab(tabs.Pages, 0, FOverview, QStringLiteral("Übersicht"), 2013);
    // Reports is placed right after Transact, so Transact must already be in the tab widget; if it
    // is absent, indexOf gives -1 and the position becomes 0.
    InsertTaggedTab(tabs.Pages, tabs.Pages->indexOf(tabs.Transact) + 1, FReports, QStringLiteral("Auswertung"), 2014);

    connect(FOverview, &TPageOverview::ShowRecordsRequested, this, &TOverviewPages::ShowRecords);
    connect(FOverview, &TPageOverview::ResendRequested, this, &TOverviewPages::ResendPending);
    connect(&FHub.DmsHealth(), &TDmsHealth::Changed, this, &TOverviewPages::ShowHealth);
    connect(&FHub.Settings(), &TSettingsFacade::SoftwareChanged, this, &TOverviewPages::ShowHealth);
    // Fills the health view once now, since the signals above only fire on later changes.
    ShowHealth();
}

void TOverviewPages::ShowRecords(TDeliveryState state, bool todayOnly)
{
    const QDate today = FHub.Reports().Today();
    // Today-only gives the range today..today; otherwise it runs from 1900-01-01 to today.
    FTabs.DataView.ShowFiltered(DeliveryCondition(FHub.Software(), state), todayOnly ? today : EARLIEST_RECORD, today);
    FTabs.Pages->setCurrentWidget(FTabs.Transact);
}

void TOverviewPages::ResendPending()
{
    const int count = FHub.ResendPending();
    FHub.Context().Output().StatusAnzeige(STATUS_PANEL, FLanguage.Text(3042).arg(count));
    // Redraws the overview so its counts reflect the resend just made.
    FHub.Reports().RefreshOverview(false);
}

void TOverviewPages::ShowHealth()
{
    const TDmsHealth &health = FHub.DmsHealth();
    FOverview->SetDmsHealth(
        SoftwareCaption(FHub.Software()), health.LastSuccess(), health.LastError(), health.LastErrorTime());
}
