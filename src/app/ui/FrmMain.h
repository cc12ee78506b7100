#pragma once

#include <memory>

#include <QMainWindow>

#include "DebugSettings.h"
#include "Software.h"
#include "SystemGroups.h"

class QLabel;
class QTabWidget;
class QTimer;
class TAdminLock;
class TAdminLockView;
class TAppContext;
class TDataModule1;
class TDatabaseBackup;
class TDebugModeView;
class TDispensingReporting;
class TFileExchangeSettings;
class TImportFolderGroup;
class TLanguageFlagsView;
class TLanguageSwitcher;
class TPageDebugSettings;
class TPagePassword;
class TPageSoftware;
class TSoftwareSelection;
class TSoftwareSelectionView;
class TWorkshopGroup;
class TFormVerbindung;
class TConnectorRouter;
class TXmlConnector;
class TXmlWebServiceView;
class TMaximoConnector;
class TMaximoSettingsView;
class TDracarConnector;
class TDracarSettingsView;
class TRamsoConnector;
class TRamosSettingsView;
// REST and SOAP DMS connectors: VaudisX, WEGOS, Volvo GDS.
class TVaudisXConnector;
class TFormVaudisX;
class TWegosConnector;
class TFormWEGOS;
class TVolvoConnector;
class TFormVOLVO_GDS;
class TDataView;
class TGroupPage;
class TPageTransact;
class TMonitorView;
class TOrderFileImport;
class TOrderList;
class TOrderLookup;
class TPageOrders;
class TPageConnection;
class TPageDatabase;
class TPageDebug;
class TPageEinstellung;
class TPageProtocol;
class TPageStart;
class TTrayIcon;
class TNetworkUnits;
class TNetworkUnitsView;
class TPageMobidos;
class TPageNetwork;
class TPageUnitAdmin;
class TDebugSimulatorPanel;
class TDeviceSimulator;
class TFormVTQ_Simulator;
class TLoadSimulator;
class TSimulatorLog;

// The main window. It composes the tab pages and runs the start, first-show
// and close sequences; the behaviour itself lives in the engines it calls.
class TFormMain : public QMainWindow
{
    Q_OBJECT

public:
    static constexpr int TIMER_TIME_MS = 1000;
    static constexpr int TIMER_RESTART_APP_MS = 1800000;
    static constexpr int TIMER_SHOW_MAINFORM_MS = 2000;
    static constexpr int TIMER_LED_MS = 250;

    TFormMain(TAppContext &context, TDataModule1 &dataModule, QWidget *parent = nullptr);
    ~TFormMain() override;

    void WriteErrorMessageToIniFile(const QString &message);

    // Closes as if the close question had been answered Yes (termination
    // signals, end of the user session).
    void CloseWithoutQuestion();

    bool Programmstart() const;
    bool NoDatabase() const { return FNoDatabase; }
    TSoftware TarvexSoftware() const;
    QTabWidget *PageControl() const { return FPages; }
    TDatabaseBackup &DatabaseBackup() const { return *FDatabaseBackup; }

    // Web-service access data from row 1 of T_SETTING (LoadConfiguration).
    QString XML_Url;
    QString XML_User;
    QString XML_Pass;
    QString XML_SubSystemName;
    QString XML_APIservice;
    QTabWidget *PageAdministration() const { return FPageAdministration; }
    TLanguageSwitcher &Language() const { return *FLanguage; }
    // The order list hands its "holds entries" seam to the selection here.
    TSoftwareSelection &SoftwareSelection() const { return *FSelection; }
    TSoftwareSelectionView &SelectionView() const { return *FSelectionView; }
    TAdminLockView &AdminLockView() const { return *FAdminLockView; }
    TDebugModeView &DebugModeView() const { return *FDebugModeView; }

    // Applies the current language to every window (start, flags, Alt+F12).
    void Sprachumschaltung();
    void ApplySoftwareSelection();
    TFormVerbindung *FormVerbindung() const { return FFormVerbindung; }
    TNetworkUnits &NetworkUnits() const { return *FNetworkUnits; }
    // The device simulator: its window (hidden until asked for) and the load
    // simulator of the Debug tab.
    TFormVTQ_Simulator *FormVTQ_Simulator() const { return FFormVTQ_Simulator; }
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
    void CreateEinstellung();
    void CreateViews();
    void LanguageSwitched();
    void FormCreate();
    void FormShow();
    bool ConnectDatabase();
    void EnterNoDatabaseState();
    void LoadConfiguration();
    void CreateDatabasePages();
    void LoadSettingRow();
    void StartCleanUp();
    void StartWatchdog();
    void ApplySoftwareCaption();
    void SetPageVisible(QWidget *page, bool visible);
    void RecomputeTabWidth();
    void TimerTimeTimer();
    void TimerRestartAppTimer();
    void RestartApplication();
    void OpenHelpPdf();
    void ShowStatusText(int panel, const QString &text);
    bool AskClose();
    void FinishClose();
    QString OrderListFile() const;
    void LoadOrderList();
    void SaveOrderList();

    // Serial controller bus: the engine and the Connection/Debug tab wiring.
    void CreateSerialLink();
    void CreateXmlConnector();
    void CreateMaximoConnector();
    void CreateDracarConnector();
    void CreateRamosConnector();
    // VaudisX, WEGOS and Volvo GDS: connector, windows and settings views.
    void CreateVaudisXConnector();
    void CreateWegosConnector();
    void CreateVolvoConnector();
    void LoadRestConnectorSettings();
    void SelectStoredComPort();
    void ButtonSaveComConnectionClick();
    void ShowComConnected(bool connected);
    void ConnectComPortAtStart();
    void CreateDispensingReporting();

    // Network dispensing units: the engine, its pages and its wiring.
    void CreateNetworkUnitPages();
    void CreateNetworkUnits();
    void StartNetworkUnits();
    void ButtonConfigWLANClick();

    // Device simulator: window, load simulator and Debug tab controls.
    void CreateSimulator();

    // The Overview and Reports tabs with their engines.
    void CreateOverviewPages();

    TAppContext &FContext;
    TDataModule1 &FDataModule;
    TDatabaseBackup *FDatabaseBackup;
    TTrayIcon *FTray;
    QTabWidget *FPages;
    TPageStart *FPageStart;
    TPageConnection *FPageConnection;
    TPageOrders *FPageOrders;
    TGroupPage *FPageSystem = nullptr;
    TPageTransact *FPageTransact;
    TDataView *FDataView;
    TPageProtocol *FPageProtocol;
    QTabWidget *FPageAdministration;
    TPageEinstellung *FPageEinstellung;
    TPageDatabase *FPageDatabase;
    TPageMobidos *FPageMobidos;
    TMonitorView *FPageMonitor;
    TPageNetwork *FPageNetwork;
    TPageDebug *FPageDebug;
    TPagePassword *FPagePassword;
    TPageSoftware *FPageSoftware;
    TPageDebugSettings *FPageDebugSettings;
    TImportFolderGroup *FImportFolder;
    TWorkshopGroup *FWorkshop;
    TSystemGroups FGroups;
    TLanguageSwitcher *FLanguage;
    TSoftwareSelection *FSelection;
    TAdminLock *FAdminLock;
    TSoftwareSelectionView *FSelectionView;
    TAdminLockView *FAdminLockView;
    TDebugModeView *FDebugModeView;
    TLanguageFlagsView *FFlagsView;
    TDebugSettings FDebugSettings;
    TMonitorView *FPageXml;
    // Order intake of the file-based systems: the list the release check
    // searches and the import tick that feeds it.
    TOrderList *FOrderList;
    TOrderFileImport *FOrderImport;
    std::unique_ptr<TOrderLookup> FOrderLookup;
    QList<QLabel *> FStatusPanels;
    QLabel *FLed;
    TFormVerbindung *FFormVerbindung = nullptr;
    TDispensingReporting *FReporting = nullptr;
    TFileExchangeSettings *FFileExchange = nullptr;
    // Release questions and resends go to the selected system's connector.
    std::unique_ptr<TConnectorRouter> FConnectorRouter;
    // XML web-service DMS.
    TXmlConnector *FXmlConnector = nullptr;
    TXmlWebServiceView *FXmlView = nullptr;
    // Maximo/SAP ERP, DRACAR+ and RAMOS (they share the XML connector's trust set-up).
    TMaximoConnector *FMaximoConnector = nullptr;
    TMaximoSettingsView *FMaximoView = nullptr;
    TDracarConnector *FDracarConnector = nullptr;
    TDracarSettingsView *FDracarView = nullptr;
    TRamsoConnector *FRamsoConnector = nullptr;
    TRamosSettingsView *FRamosView = nullptr;
    // VaudisX, WEGOS and Volvo GDS.
    TVaudisXConnector *FVaudisX = nullptr;
    TFormVaudisX *FFormVaudisX = nullptr;
    TWegosConnector *FWegos = nullptr;
    TFormWEGOS *FFormWEGOS = nullptr;
    TVolvoConnector *FVolvo = nullptr;
    TFormVOLVO_GDS *FFormVolvo = nullptr;
    TNetworkUnits *FNetworkUnits = nullptr;
    TNetworkUnitsView *FNetworkUnitsView = nullptr;
    TPageUnitAdmin *FPageUnitAdmin = nullptr;
    TDeviceSimulator *FDeviceSimulator = nullptr;
    TSimulatorLog *FSimulatorLog = nullptr;
    TLoadSimulator *FLoadSimulator = nullptr;
    TFormVTQ_Simulator *FFormVTQ_Simulator = nullptr;
    TDebugSimulatorPanel *FDebugSimulatorPanel = nullptr;

    QTimer *FTimerTime;
    QTimer *FTimerRestartApp;
    QTimer *FTimerShowMainForm;
    QTimer *FTimerLED;
    QTimer *FTimerProgramStart;

    bool FNoDatabase = false;
    bool FShowMainForm = false;
    bool FCloseWithoutQuestion = false;
    bool FClosing = false;
    QString FFileImportDirectory;
    int FWochentag = 0;
};
