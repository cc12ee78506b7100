#pragma once

#include <QMainWindow>

#include "Software.h"

class QTabWidget;
class TAdminLock;
class TAdminLockView;
class TAdministrationPages;
class TAppContext;
class TCloseSequence;
class TConnectorViews;
class TDataView;
class TDebugModeView;
class THub;
class TLanguageFlagsView;
class TLanguageSwitcher;
class TMainStatusBar;
class TMainTabs;
class TMonitorView;
class TOverviewPages;
class TPageConnection;
class TPageDebug;
class TPageSettings;
class TPageUnitRequests;
class TPageNetwork;
class TPageOrders;
class TPageProtocol;
class TPageStart;
class TPageTransact;
class TSimulatorTools;
class TSoftwareSelection;
class TSoftwareSelectionView;
class TTrayIcon;
class TUnitPages;

// The main window. It builds the tab pages over the hub's engines and runs the
// window's own start and first-show sequences; the hub owns and wires the
// engines, the pages show their state and call their operations.
class TMainWindow : public QMainWindow
{
    Q_OBJECT

public:
    TMainWindow(TAppContext &context, THub &hub, QWidget *parent = nullptr);
    ~TMainWindow() override;

    // Closes as if the close question had been answered Yes (termination
    // signals, end of the user session).
    void CloseWithoutQuestion();

    bool Programmstart() const;
    bool NoDatabase() const { return FNoDatabase; }
    TSoftware TarvexSoftware() const;
    THub &Hub() const { return FHub; }
    QTabWidget *PageControl() const;
    QTabWidget *PageAdministration() const;
    TLanguageSwitcher &Language() const { return *FLanguage; }
    TSoftwareSelection &SoftwareSelection() const;
    TSoftwareSelectionView &SelectionView() const { return *FSelectionView; }
    TAdminLockView &AdminLockView() const { return *FAdminLockView; }
    TDebugModeView &DebugModeView() const { return *FDebugModeView; }
    TConnectorViews &ConnectorViews() const { return *FConnectorViews; }
    // The device simulator: its window (hidden until asked for), the load
    // simulator and the controls of the Debug tab.
    TSimulatorTools &Simulator() const { return *FSimulator; }

    // Applies the current language to every window (start, flags, Alt+F12).
    void Sprachumschaltung();
    void ApplySoftwareSelection();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreatePages();
    void CreateShortcuts();
    void CreateViews();
    void CreateSerialLink();
    void LanguageSwitched();
    void FormCreate();
    void FormShow();
    void EnterNoDatabaseState();
    void LoadConfiguration();
    void ApplySoftwareCaption();
    // The part of the screen a window may take.
    QSize Room() const;
    void FitWidthToTabs();
    void RestartApplication();
    void OpenHelp();
    void ShowError(const QString &message);
    // A warning with Yes and No; true for Yes.
    bool Ask(int message);

    TAppContext &FContext;
    THub &FHub;
    TTrayIcon *FTray = nullptr;
    TMainTabs *FPages = nullptr;
    TMainStatusBar *FStatusBar = nullptr;
    TPageStart *FPageStart = nullptr;
    TPageConnection *FPageConnection = nullptr;
    TPageOrders *FPageOrders = nullptr;
    TPageTransact *FPageTransact = nullptr;
    TDataView *FDataView = nullptr;
    TOverviewPages *FOverviewPages = nullptr;
    TPageProtocol *FPageProtocol = nullptr;
    TAdministrationPages *FAdministration = nullptr;
    TPageSettings *FPageEinstellung = nullptr;
    TPageUnitRequests *FPageMobidos = nullptr;
    TMonitorView *FPageMonitor = nullptr;
    TPageNetwork *FPageNetwork = nullptr;
    TPageDebug *FPageDebug = nullptr;
    TMonitorView *FPageXml = nullptr;
    TLanguageSwitcher *FLanguage = nullptr;
    TAdminLock *FAdminLock = nullptr;
    TSoftwareSelectionView *FSelectionView = nullptr;
    TAdminLockView *FAdminLockView = nullptr;
    TDebugModeView *FDebugModeView = nullptr;
    TLanguageFlagsView *FFlagsView = nullptr;
    TConnectorViews *FConnectorViews = nullptr;
    TUnitPages *FUnitPages = nullptr;
    TSimulatorTools *FSimulator = nullptr;
    TCloseSequence *FClose = nullptr;

    bool FNoDatabase = false;
};
