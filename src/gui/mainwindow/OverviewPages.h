#pragma once

#include <QObject>

#include "DeliveryCounts.h"

class QTabWidget;
class TDataView;
class THub;
class TLanguageSwitcher;
class TPageOverview;
class TPageReports;
class TPageTransact;

// The Overview and Reports tabs over the hub: a count of records opens the
// Transact tab filtered to them, "Resend pending" asks the hub to resend,
// and the connected system's health follows the hub's exchanges.
class TOverviewPages : public QObject
{
    Q_OBJECT

public:
    struct TTabs
    {
        QTabWidget *Pages;
        TPageTransact *Transact;
        TDataView &DataView;
    };

    TOverviewPages(THub &hub, TLanguageSwitcher &language, const TTabs &tabs, QObject *parent = nullptr);

    TPageOverview *Overview() const { return FOverview; }
    TPageReports *Reports() const { return FReports; }

    void ShowRecords(TDeliveryState state, bool todayOnly);
    void ResendPending();

private:
    void ShowHealth();

    THub &FHub;
    TLanguageSwitcher &FLanguage;
    TTabs FTabs;
    TPageOverview *FOverview = nullptr;
    TPageReports *FReports = nullptr;
};
