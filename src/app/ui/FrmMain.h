#pragma once

#include <QMainWindow>

#include "Software.h"

class QLabel;
class QTabWidget;
class QTimer;
class TAppContext;
class TFormVerbindung;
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

    bool Programmstart() const { return FProgrammstart; }
    bool NoDatabase() const { return FNoDatabase; }
    TSoftware TarvexSoftware() const { return FTarvexSoftware; }
    QTabWidget *PageControl() const { return FPages; }
    TFormVerbindung *FormVerbindung() const { return FFormVerbindung; }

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

    // Serial controller bus: the engine and the Connection/Debug tab wiring.
    void CreateSerialLink();
    void SelectStoredComPort();
    void ButtonSaveComConnectionClick();
    void ShowComConnected(bool connected);
    void ConnectComPortAtStart();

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
    TMonitorView *FPageXml;
    QList<QLabel *> FStatusPanels;
    QLabel *FLed;
    TFormVerbindung *FFormVerbindung = nullptr;

    QTimer *FTimerTime;
    QTimer *FTimerRestartApp;
    QTimer *FTimerShowMainForm;
    QTimer *FTimerLED;

    bool FProgrammstart = true;
    bool FNoDatabase = false;
    bool FShowMainForm = false;
    bool FCloseWithoutQuestion = false;
    bool FClosing = false;
    TSoftware FTarvexSoftware = pFile;
    int FSprache = 0;
    int FWochentag = 0;
};
