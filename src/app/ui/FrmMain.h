#pragma once

#include <QMainWindow>

#include "Software.h"

class QLabel;
class QTabWidget;
class QTimer;
class TAppContext;
class TDataModule1;
class TDatabaseBackup;
class TGroupPage;
class TMonitorView;
class TOrderFileImport;
class TOrderList;
class TPageOrders;
class TPageConnection;
class TPageDatabase;
class TPageDebug;
class TPageEinstellung;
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

    TFormMain(TAppContext &context, TDataModule1 &dataModule, QWidget *parent = nullptr);
    ~TFormMain() override;

    void WriteErrorMessageToIniFile(const QString &message);

    // Closes as if the close question had been answered Yes (termination
    // signals, end of the user session).
    void CloseWithoutQuestion();

    bool Programmstart() const { return FProgrammstart; }
    bool NoDatabase() const { return FNoDatabase; }
    TSoftware TarvexSoftware() const { return FTarvexSoftware; }
    QTabWidget *PageControl() const { return FPages; }
    TDatabaseBackup &DatabaseBackup() const { return *FDatabaseBackup; }

    // Web-service access data from row 1 of T_SETTING (LoadConfiguration).
    QString XML_Url;
    QString XML_User;
    QString XML_Pass;
    QString XML_SubSystemName;
    QString XML_APIservice;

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

    TAppContext &FContext;
    TDataModule1 &FDataModule;
    TDatabaseBackup *FDatabaseBackup;
    TTrayIcon *FTray;
    QTabWidget *FPages;
    TPageStart *FPageStart;
    TPageConnection *FPageConnection;
    TPageOrders *FPageOrders;
    TGroupPage *FPageTransact;
    TPageProtocol *FPageProtocol;
    QTabWidget *FPageAdministration;
    TPageEinstellung *FPageEinstellung;
    TPageDatabase *FPageDatabase;
    TGroupPage *FPageMobidos;
    TMonitorView *FPageMonitor;
    TMonitorView *FPageNetwork;
    TPageDebug *FPageDebug;
    TMonitorView *FPageXml;
    // Order intake of the file-based systems: the list the release check
    // searches and the import tick that feeds it.
    TOrderList *FOrderList;
    TOrderFileImport *FOrderImport;
    QList<QLabel *> FStatusPanels;
    QLabel *FLed;

    QTimer *FTimerTime;
    QTimer *FTimerRestartApp;
    QTimer *FTimerShowMainForm;
    QTimer *FTimerLED;
    QTimer *FTimerProgramStart;

    bool FProgrammstart = true;
    bool FNoDatabase = false;
    bool FShowMainForm = false;
    bool FCloseWithoutQuestion = false;
    bool FClosing = false;
    TSoftware FTarvexSoftware = pFile;
    int FSprache = 0;
    int FWochentag = 0;
};
