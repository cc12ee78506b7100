#pragma once

#include <QObject>

class QTabWidget;
class QWidget;
class TAdminLockView;
class THub;
class TLanguageSwitcher;
class TNetworkUnitsView;
class TPageUnitRequests;
class TPageNetwork;
class TPageTransact;
class TPageUnitAdmin;

// The network units in the window: the unit tab, the network monitor with the
// pending requests, the administration page with the listener switch and the
// WLAN dialog, and the unit data import of the Transact tab. The units belong
// to the hub.
class TUnitPages : public QObject
{
    Q_OBJECT

public:
    struct TWidgets
    {
        QTabWidget *Pages = nullptr;
        QTabWidget *Administration = nullptr;
        TPageTransact *Transact = nullptr;
        QWidget *Window = nullptr; // parent of the questions and the WLAN dialog
    };

    TUnitPages(THub &hub, TLanguageSwitcher &language, const TWidgets &widgets, QObject *parent = nullptr);

    // The tab pages; the window places them.
    TPageUnitRequests *Mobidos() const { return FMobidos; }
    TPageNetwork *Network() const { return FNetwork; }
    // The administration page, placed at once, and the views over it.
    void CreateAdministration(TAdminLockView &lock);
    // The listener as the hub started it, once it has.
    void ShowStarted();

signals:
    void LayoutChanged();

private:
    void ApplyCaptions();
    void OpenWlanDialog();

    THub &FHub;
    TLanguageSwitcher &FLanguage;
    TWidgets FWidgets;
    TPageUnitRequests *FMobidos = nullptr;
    TPageNetwork *FNetwork = nullptr;
    TPageUnitAdmin *FAdmin = nullptr;
    TNetworkUnitsView *FView = nullptr;
};
