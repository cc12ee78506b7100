/*
 * Declares the main window's public accessors, the Qt show, close, state-change and resize
 * handlers it overrides, and the private builders for pages, status bar, timers, shortcuts, views
 * and simulator. The window keeps references to the context and hub it is given, and pointers to
 * the widgets and helpers it creates. Most of those pointers start as null. A few plain flags and
 * a counter hold the rest of its state.
 */
#pragma once

#include <QMainWindow>

#include "DebugSettings.h"
#include "Software.h"

class QLabel;
class QTabWidget;
class QTimer;
class TAdminLock;
class TAdminLockView;
class TAppContext;
class TConnectorViews;
class TDataView;
class TDebugModeView;
class TDebugSimulatorPanel;
class TDeviceSimulator;
class TFileExchangeSettings;
class TFormVTQ_Simulator;
class TSystemPage;
class THub;
class TImportFolderGroup;
class TLanguageFlagsView;
class TLanguageSwitcher;
class TLoadSimulator;
class TMonitorView;
class TOverviewPages;
class TPageConnection;
class TPageDatabase;
class TPageDebug;
class TPageDebugSettings;
class TPageEinstellung;
class TPageMobidos;
class TPageNetwork;
class TPageOrders;
class TPagePassword;
class TPageProtocol;
class TPageSoftware;
class TPageStart;
class TPageTransact;
class TUnitPages;
class TProgramSettingsView;
class TSimulatorLog;
class TSoftwareSelection;
class TSoftwareSelectionView;
class TTrayIcon;
class TWorkshopGroup;

// The main window. It builds the tab pages over the hub's engines and runs the
// window's own start, first-show and close sequences; the hub owns and wires
// the engines, the pages show their state and call their operations.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    // These are public constexpr values, so any code that includes this header can use them as
    // compile-time constants without an instance.
    static constexpr int TIMER_TIME_MS = 1000;
    static constexpr int TIMER_SHOW_MAINFORM_MS = 2000;
    static constexpr int TIMER_LED_MS = 250;

    // The context and hub are taken by reference and kept as references, so both must outlive the
    // window; with the default null parent the window is top-level.
    TFormMain(TAppContext &context, THub &hub, QWidget *parent = nullptr);
    ~TFormMain() override;

    // Closes as if the close question had been answered Yes (termination
    // signals, end of the user session).
    void CloseWithoutQuestion();

    bool Programmstart() const;
    bool NoDatabase() const { return FNoDatabase; }
    TSoftware TarvexSoftware() const;
    // This returns a mutable hub even from a const window, because constness does not pass through
    // a reference member.
    THub &Hub() const { return FHub; }
    QTabWidget *PageControl() const { return FPages; }
    QTabWidget *PageAdministration() const { return FPageAdministration; }
    // Language and the view getters below dereference pointer members that start as null, so
    // calling one before its member has been created is undefined behaviour.
    TLanguageSwitcher &Language() const { return *FLanguage; }
    TSoftwareSelection &SoftwareSelection() const;
    TSoftwareSelectionView &SelectionView() const { return *FSelectionView; }
    TAdminLockView &AdminLockView() const { return *FAdminLockView; }
    TDebugModeView &DebugModeView() const { return *FDebugModeView; }
    TConnectorViews &ConnectorViews() const { return *FConnectorViews; }

    // Applies the current language to every window (start, flags, Alt+F12).
    void Sprachumschaltung();
    void ApplySoftwareSelection();
    // The device simulator: its window (hidden until asked for) and the load
    // simulator of the Debug tab.
    TFormVTQ_Simulator *FormVTQ_Simulator() const { return FFormVTQ_Simulator; }
    // Unlike FormVTQ_Simulator and DebugSimulatorPanel, which hand back a pointer that may still
    // be null, LoadSimulator and DeviceSimulator dereference their member, so the simulator parts
    // must exist first.
    TLoadSimulator &LoadSimulator() const { return *FLoadSimulator; }
    TDebugSimulatorPanel *DebugSimulatorPanel() const { return FDebugSimulatorPanel; }
    TDeviceSimulator &DeviceSimulator() const { return *FDeviceSimulator; }

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void CreatePages();
    void CreateStatusBar();
    void CreateTimers();
    void CreateShortcuts();
    void CreateAdministration();
    void CreateViews();
    void CreateDatabasePages();
    void CreateSerialLink();
    void CreateNetworkUnitPages();
    void CreateSimulator();
    // The Overview and Reports tabs over the hub's reports and overview state.
    void LanguageSwitched();
    void FormCreate();
    void FormShow();
    void EnterNoDatabaseState();
    void LoadConfiguration();
    void ApplySoftwareCaption();
    void SetPageVisible(QWidget *page, bool visible);
    void RecomputeTabWidth();
    void TimerTimeTimer();
    void RestartApplication();
    void OpenHelpPdf();
    void ShowStatusText(int panel, const QString &text);
    bool AskClose();
    void ShowError(const QString &message);

    // These are bound once in the constructor and can never be reseated.
    TAppContext &FContext;
    THub &FHub;
    // Each widget and helper is held through a forward-declared pointer only, so this header needs
    // none of their headers; every one starts as null until a builder sets it.
    TTrayIcon *FTray = nullptr;
    QTabWidget *FPages = nullptr;
    TPageStart *FPageStart = nullptr;
    TPageConnection *FPageConnection = nullptr;
    TPageOrders *FPageOrders = nullptr;
    TSystemPage *FPageSystem = nullptr;
    TPageTransact *FPageTransact = nullptr;
    TDataView *FDataView = nullptr;
    TOverviewPages *FOverviewPages = nullptr;
    TPageProtocol *FPageProtocol = nullptr;
    QTabWidget *FPageAdministration = nullptr;
    TPageEinstellung *FPageEinstellung = nullptr;
    TPageDatabase *FPageDatabase = nullptr;
    TPageMobidos *FPageMobidos = nullptr;
    TMonitorView *FPageMonitor = nullptr;
    TPageNetwork *FPageNetwork = nullptr;
    TPageDebug *FPageDebug = nullptr;
    TPagePassword *FPagePassword = nullptr;
    TPageSoftware *FPageSoftware = nullptr;
    TPageDebugSettings *FPageDebugSettings = nullptr;
    TMonitorView *FPageXml = nullptr;
    TLanguageSwitcher *FLanguage = nullptr;
    TAdminLock *FAdminLock = nullptr;
    TSoftwareSelectionView *FSelectionView = nullptr;
    TAdminLockView *FAdminLockView = nullptr;
    TDebugModeView *FDebugModeView = nullptr;
    TLanguageFlagsView *FFlagsView = nullptr;
    TConnectorViews *FConnectorViews = nullptr;
    TUnitPages *FUnitPages = nullptr;
    TDeviceSimulator *FDeviceSimulator = nullptr;
    TSimulatorLog *FSimulatorLog = nullptr;
    TLoadSimulator *FLoadSimulator = nullptr;
    TFormVTQ_Simulator *FFormVTQ_Simulator = nullptr;
    TDebugSimulatorPanel *FDebugSimulatorPanel = nullptr;
    // This member is held by value, which is why DebugSettings.h is included here instead of
    // forward-declared.
    TDebugSettings FDebugSettings;
    QList<QLabel *> FStatusPanels;
    QLabel *FLed = nullptr;

    QTimer *FTimerTime = nullptr;
    QTimer *FTimerShowMainForm = nullptr;
    QTimer *FTimerLED = nullptr;

    // The in-class initialisers make every new window start with all four flags false and the
    // counter at zero.
    bool FNoDatabase = false;
    bool FShowMainForm = false;
    bool FCloseWithoutQuestion = false;
    bool FClosing = false;
    int FWochentag = 0;
};
