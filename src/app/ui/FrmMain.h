#pragma once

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
class TDebugModeView;
class TImportFolderGroup;
class TLanguageFlagsView;
class TLanguageSwitcher;
class TPageDebugSettings;
class TPagePassword;
class TPageSoftware;
class TSoftwareSelection;
class TSoftwareSelectionView;
class TWorkshopGroup;
class TGroupPage;
class TMonitorView;
class TPageConnection;
class TPageDebug;
class TPageProtocol;
class TPageStart;
class TTrayIcon;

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

    explicit TFormMain(TAppContext &context, QWidget *parent = nullptr);
    ~TFormMain() override;

    void WriteErrorMessageToIniFile(const QString &message);

    // Closes as if the close question had been answered Yes (termination
    // signals, end of the user session).
    void CloseWithoutQuestion();

    bool Programmstart() const;
    bool NoDatabase() const { return FNoDatabase; }
    TSoftware TarvexSoftware() const;
    QTabWidget *PageControl() const { return FPages; }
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

    TAppContext &FContext;
    TTrayIcon *FTray;
    QTabWidget *FPages;
    TPageStart *FPageStart;
    TPageConnection *FPageConnection;
    TGroupPage *FPageOrders;
    TGroupPage *FPageTransact;
    TPageProtocol *FPageProtocol;
    QTabWidget *FPageAdministration;
    TGroupPage *FPageEinstellung;
    TGroupPage *FPageMobidos;
    TMonitorView *FPageMonitor;
    TMonitorView *FPageNetwork;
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
    QList<QLabel *> FStatusPanels;
    QLabel *FLed;

    QTimer *FTimerTime;
    QTimer *FTimerRestartApp;
    QTimer *FTimerShowMainForm;
    QTimer *FTimerLED;

    bool FNoDatabase = false;
    bool FShowMainForm = false;
    bool FCloseWithoutQuestion = false;
    bool FClosing = false;
    QString FFileImportDirectory;
    int FWochentag = 0;
};
