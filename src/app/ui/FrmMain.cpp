#include "FrmMain.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QSqlDatabase>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>

#include "AppContext.h"
#include "AppManager.h"
#include "DataFolder.h"
#include "FrmVerbindung.h"
#include "GroupPage.h"
#include "LanguageText.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "MonitorView.h"
#include "PageConnection.h"
#include "PageDebug.h"
#include "PageProtocol.h"
#include "PageStart.h"
#include "ProcessList.h"
#include "ProtocolLog.h"
#include "RestartPolicy.h"
#include "SerialPorts.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "Shell.h"
#include "TrayIcon.h"
#include "Version.h"

namespace {

const QString WATCHDOG_EXE = QStringLiteral("Watchdog.exe");
constexpr int STATUS_PANELS = 5;
constexpr int CLOCK_PANEL = 4;
constexpr int WINDOW_WIDTH = 830;
constexpr int WINDOW_HEIGHT = 594;

} // namespace

TFormMain::TFormMain(TAppContext &context, QWidget *parent)
    : QMainWindow(parent)
    , FContext(context)
    , FTray(new TTrayIcon(this))
{
    CreatePages();
    CreateStatusBar();
    CreateTimers();
    CreateShortcuts();
    CreateSerialLink();
    FormCreate();
}

TFormMain::~TFormMain() = default;

void TFormMain::CreatePages()
{
    TMonitorOutput &output = FContext.Output();
    FPages = new QTabWidget(this);
    FPageStart = new TPageStart(FPages);
    FPageConnection = new TPageConnection(FPages);
    FPageOrders = new TGroupPage(FPages);
    FPageTransact = new TGroupPage(FPages);
    FPageProtocol = new TPageProtocol(FContext, FPages);
    FPageAdministration = new QTabWidget(FPages);
    FPageEinstellung = new TGroupPage(FPages);
    FPageMobidos = new TGroupPage(FPages);
    FPageMonitor = new TMonitorView(output.StatusModel(), false, FPages);
    FPageNetwork = new TMonitorView(output.NetworkModel(), true, FPages);
    FPageDebug = new TPageDebug(output, FPages);
    FPageXml = new TMonitorView(output.XmlModel(), false, FPages);

    FPages->addTab(FPageStart, QStringLiteral("Start"));
    FPages->addTab(FPageConnection, QStringLiteral("Verbindung"));
    FPages->addTab(FPageOrders, QStringLiteral("Aufträge"));
    FPages->addTab(FPageTransact, QStringLiteral("Transact"));
    FPages->addTab(FPageProtocol, QStringLiteral("Protokoll"));
    FPages->addTab(FPageAdministration, QStringLiteral("Administration"));
    FPages->addTab(FPageEinstellung, QStringLiteral("Einstellung"));
    FPages->addTab(FPageMobidos, QStringLiteral("Mobidos"));
    FPages->addTab(FPageMonitor, QStringLiteral("Monitor"));
    FPages->addTab(FPageNetwork, QStringLiteral("UDP-TCP/IP"));
    FPages->addTab(FPageDebug, QStringLiteral("Debug"));
    FPages->addTab(FPageXml, QStringLiteral("XML"));
    setCentralWidget(FPages);

    connect(FPageDebug->ShutdownButton(), &QPushButton::clicked, this, &TFormMain::RestartApplication);
    connect(FPageStart->HelpButton(), &QPushButton::clicked, this, &TFormMain::OpenHelpPdf);
    connect(FPageProtocol, &TPageProtocol::AutoRestartChanged, this,
        [this](bool on) { on ? FTimerRestartApp->start() : FTimerRestartApp->stop(); });
}

void TFormMain::CreateStatusBar()
{
    for (int i = 0; i < STATUS_PANELS; ++i) {
        auto *panel = new QLabel(this);
        panel->setMinimumWidth(i == 3 ? 300 : 80);
        FStatusPanels.append(panel);
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
    }
    FLed = new QLabel(this);
    FLed->setFixedSize(14, 14);
    FLed->setStyleSheet(QStringLiteral("background: #c00000; border-radius: 7px;"));
    statusBar()->addPermanentWidget(FLed);
    connect(&FContext.Output(), &TMonitorOutput::StatusTextChanged, this, &TFormMain::ShowStatusText);
    connect(&FContext.Output(), &TMonitorOutput::ActivityShown, this, [this] {
        FLed->setStyleSheet(QStringLiteral("background: #00b000; border-radius: 7px;"));
        FTimerLED->start();
    });
}

void TFormMain::CreateTimers()
{
    FTimerTime = new QTimer(this);
    FTimerTime->setInterval(TIMER_TIME_MS);
    connect(FTimerTime, &QTimer::timeout, this, &TFormMain::TimerTimeTimer);

    FTimerRestartApp = new QTimer(this);
    FTimerRestartApp->setInterval(TIMER_RESTART_APP_MS);
    connect(FTimerRestartApp, &QTimer::timeout, this, &TFormMain::TimerRestartAppTimer);

    FTimerShowMainForm = new QTimer(this);
    FTimerShowMainForm->setInterval(TIMER_SHOW_MAINFORM_MS);
    FTimerShowMainForm->setSingleShot(true);
    connect(FTimerShowMainForm, &QTimer::timeout, this, [this] {
        if (FShowMainForm && FTray->Available())
            hide();
    });

    FTimerLED = new QTimer(this);
    FTimerLED->setInterval(TIMER_LED_MS);
    FTimerLED->setSingleShot(true);
    connect(FTimerLED, &QTimer::timeout, this,
        [this] { FLed->setStyleSheet(QStringLiteral("background: #c00000; border-radius: 7px;")); });
}

void TFormMain::CreateShortcuts()
{
    auto *toggleLanguage = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F12), this);
    connect(toggleLanguage, &QShortcut::activated, this, [this] {
        FSprache = FSprache + 1 > 1 ? 0 : FSprache + 1;
    });
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TFormMain::OpenHelpPdf);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TFormMain::FormCreate()
{
    FProgrammstart = true;
    FSprache = 0;
    FContext.Output().SetDebugMode(false);
    FWochentag = QDate::currentDate().dayOfWeek();

    TAppManager &manager = FContext.AppManager();
    manager.SetData(adName, QString::fromLatin1(PROGRAM_DATA_NAME));
    TSettings &settings = manager.Settings();
    settings.SetOnChangeSettings([this](const QString &key, const QString &oldValue, const QString &newValue) {
        FContext.Logger().Info(
            QStringLiteral("change settings key:") + key + QStringLiteral(" old:") + oldValue + QStringLiteral(" new:")
            + newValue);
    });
    RegisterApplicationSettings(settings, FContext.Paths());
    QString loadError;
    if (!manager.LoadSettings(&loadError)) {
        FContext.Logger().Warning(QStringLiteral("error while loading the settings"));
        FContext.WriteErrorMessageToIniFile(loadError);
    }

    TLogger &logger = FContext.Logger();
    logger.SetFileFormat(QStringLiteral("yyyyMMdd"));
    logger.SetDirectory(settings.GetValue(KEY_LOGGER_FOLDER).AsString());
    logger.SetActive(settings.GetValue(KEY_LOGGER_ACTIVE).AsBool());
    logger.Info(QStringLiteral("start  version: ") + QString::fromLatin1(TARVEX_RELEASE_TEXT));
    QDir().mkpath(settings.GetValue(KEY_BACKUPFILES_FOLDER).AsString());
    FContext.ProtocolLog().SetFolder(settings.GetValue(KEY_LOGGER_FOLDER).AsString());

    FPageProtocol->ShowSettings();
    if (settings.GetValue(KEY_AUTORESTART_ACTIVE).AsBool())
        FTimerRestartApp->start();

    const TIniFile ini = FContext.Ini();
    FTarvexSoftware = SoftwareFromText(ini.ReadString(QStringLiteral("Administration"), QStringLiteral("Software"),
        QStringLiteral("0")));
    ApplySoftwareCaption();

    FSprache = ini.ReadInteger(QStringLiteral("SPEECH"), QStringLiteral("Speech"), 0);

    FPages->setCurrentWidget(FPageStart);
    QComboBox *ports = FPageConnection->ComPort();
    ports->addItems(AvailableSerialPorts(ini.ReadString(QStringLiteral("COM"), QStringLiteral("Port"))));
    ports->setCurrentIndex(ports->count() > 0 ? 0 : -1);
    FPageConnection->Baudrate()->addItems({ QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400") });
    FPageConnection->Baudrate()->setCurrentIndex(0);
    SelectStoredComPort();

    // Tabs of the design: the unit tab waits for the first show, the
    // diagnostic tabs for debug mode.
    static const QList<TSoftware> withoutOrders { pEcaros, pVaudisPro, pVaudisX, pQNT, pDracar, pCOSware, pWegos,
        pVolvo };
    SetPageVisible(FPageOrders, !withoutOrders.contains(FTarvexSoftware));
    SetPageVisible(FPageMobidos, false);
    SetPageVisible(FPageMonitor, false);
    SetPageVisible(FPageNetwork, false);
    SetPageVisible(FPageDebug, false);
    SetPageVisible(FPageXml, false);

    resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    RecomputeTabWidth();

    FShowMainForm = ini.ReadFlag(QStringLiteral("Administration"), QStringLiteral("Minimized"));
    FTray->SetToolTip(windowTitle());
    if (FShowMainForm)
        FTray->ShowBalloon(QString(), windowTitle());

    connect(FTray, &TTrayIcon::Clicked, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    FTimerTime->start();
    TimerTimeTimer();
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    if (FProgrammstart && !FNoDatabase)
        QTimer::singleShot(0, this, &TFormMain::FormShow);
}

void TFormMain::FormShow()
{
    if (!FProgrammstart || FNoDatabase)
        return;
    if (!ConnectDatabase()) {
        EnterNoDatabaseState();
        return;
    }
    LoadConfiguration();
    StartWatchdog();
    FProgrammstart = false;
    FPageStart->HelpButton()->setFocus();
    FTimerShowMainForm->start();
}

bool TFormMain::ConnectDatabase()
{
    // The database module connects here once it is part of the program; until
    // then there is no database and the window shows that state.
    return false;
}

void TFormMain::EnterNoDatabaseState()
{
    FNoDatabase = true;
    FTimerTime->stop();
    FPageStart->ShowNoDatabase();
    for (int i = 0; i < FPages->count(); ++i)
        FPages->setTabVisible(i, FPages->widget(i) == FPageStart);
    FPages->tabBar()->hide();
    FPages->setCurrentWidget(FPageStart);
    FContext.Logger().Warning(QStringLiteral("No database connection"));
}

void TFormMain::LoadConfiguration()
{
    const TIniFile ini = FContext.Ini();
    TProtocolLog &protocol = FContext.ProtocolLog();
    protocol.SetSaveLog(ini.ReadFlag(QStringLiteral("FILE"), QStringLiteral("Log")));
    protocol.SetSaveLogAll(ini.ReadFlag(QStringLiteral("FILE"), QStringLiteral("LogAll")));
    ConnectComPortAtStart();
}

void TFormMain::StartWatchdog()
{
    const TIniFile ini = FContext.Ini();
    if (!ini.ReadBool(QStringLiteral("WATCHDOG"), QStringLiteral("onStart"), false) || IsProcessRunning(WATCHDOG_EXE))
        return;
    const QString watchdog = QDir::currentPath() + QLatin1Char('/') + PlatformExecutableName(WATCHDOG_EXE);
    // A failing start is not reported: the program runs without its Watchdog.
    StartProgram(watchdog, {}, QDir::currentPath());
}

void TFormMain::ApplySoftwareCaption()
{
    const QString caption = SoftwareCaption(FTarvexSoftware);
    setWindowTitle(QStringLiteral("PC Tarvex ") + caption + QLatin1Char(' ') + QString::fromLatin1(TARVEX_RELEASE_TEXT));
    FPageStart->TitleLabel()->setText(QStringLiteral("PC Tarvex ") + caption);
    FTray->SetToolTip(windowTitle());
}

void TFormMain::SetPageVisible(QWidget *page, bool visible)
{
    const int index = FPages->indexOf(page);
    if (index >= 0)
        FPages->setTabVisible(index, visible);
    RecomputeTabWidth();
}

void TFormMain::RecomputeTabWidth()
{
    int visible = 0;
    for (int i = 0; i < FPages->count(); ++i)
        visible += FPages->isTabVisible(i) ? 1 : 0;
    if (visible == 0)
        return;
    const int width = (this->width() - 20) / visible;
    FPages->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { width: %1px; }").arg(width - 4));
}

void TFormMain::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    RecomputeTabWidth();
}

void TFormMain::ShowStatusText(int panel, const QString &text)
{
    if (panel >= 0 && panel < FStatusPanels.size())
        FStatusPanels.at(panel)->setText(text);
}

void TFormMain::TimerTimeTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    ShowStatusText(CLOCK_PANEL,
        locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("   ")
            + locale.toString(now.time(), QLocale::LongFormat));
    FWochentag = now.date().dayOfWeek();
}

void TFormMain::TimerRestartAppTimer()
{
    const TRestartDecision decision = DecideRestart(QDateTime::currentDateTime(), FTimerRestartApp->interval());
    FContext.Logger().Info(decision.LogLine());
    if (!decision.Restart)
        return;
    FContext.Logger().Save();
    QTimer::singleShot(500, this, &TFormMain::RestartApplication);
}

void TFormMain::RestartApplication()
{
    // The new copy finds this one's single-instance lock if it comes up too
    // early and ends; a running Watchdog then starts it once this one is gone.
    StartProgram(QCoreApplication::applicationFilePath(), { QStringLiteral("-newinstance") });
    QCoreApplication::quit();
}

void TFormMain::OpenHelpPdf()
{
    const QString dir = FContext.Paths().DirProgramFiles;
    QString file = dir + QStringLiteral("PC Tarvex File DE.pdf");
    if (FSprache == 3)
        file = dir + QStringLiteral("PC Tarvex File ES.pdf");
    else if (FSprache != 0 && QFileInfo::exists(dir + QStringLiteral("PC Tarvex File EN.pdf")))
        file = dir + QStringLiteral("PC Tarvex File EN.pdf");
    if (!QFileInfo::exists(file))
        return;
    if (!OpenDocument(file))
        QMessageBox::critical(this, QStringLiteral("PC Tarvex"), QStringLiteral("Unable to open PDF file !"));
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange && isMinimized() && FTray->Available()) {
        FTray->ShowBalloon(QString(), windowTitle());
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TFormMain::WriteErrorMessageToIniFile(const QString &message)
{
    FContext.WriteErrorMessageToIniFile(message);
}

void TFormMain::CloseWithoutQuestion()
{
    FCloseWithoutQuestion = true;
    close();
}

bool TFormMain::AskClose()
{
    if (FNoDatabase || FCloseWithoutQuestion)
        return true;
    const QString question = LanguageMessage(FContext.Paths().DirUserSpeechFiles, LanguageFileName(FSprache), 100);
    return QMessageBox::warning(this, QStringLiteral("PC Tarvex ") + QString::fromLatin1(TARVEX_RELEASE_TEXT), question,
               QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    if (FClosing) {
        event->accept();
        return;
    }
    const bool yes = AskClose();
    if (yes) {
        FTimerTime->stop();
        FClosing = true;
    }
    FinishClose();
    if (yes) {
        event->accept();
        QCoreApplication::quit();
    } else {
        event->ignore();
    }
}

void TFormMain::FinishClose()
{
    KillProcess(WATCHDOG_EXE);
    FContext.AppManager().Settings().Save();
    FContext.Logger().Info(QStringLiteral("exit"));
    FContext.Logger().Save();
}

// ---- serial controller bus ----------------------------------------------------

void TFormMain::CreateSerialLink()
{
    // The engine works on the database module's connection (the default one).
    FFormVerbindung = new TFormVerbindung(FContext, QLatin1String(QSqlDatabase::defaultConnection), this);
    connect(FPageConnection->ConnectButton(), &QPushButton::clicked, this, &TFormMain::ButtonSaveComConnectionClick);
    connect(FFormVerbindung, &TFormVerbindung::PortOpened, this, [this] { ShowComConnected(true); });
    connect(FPageDebug, &TPageDebug::SendTelegramRequested, FFormVerbindung,
        [this](const QString &telegram) { FFormVerbindung->DataTelegram(telegram, true); });
}

void TFormMain::SelectStoredComPort()
{
    const TIniFile ini = FContext.Ini();
    const int port = FPageConnection->ComPort()->findText(ini.ReadString(QStringLiteral("COM"), QStringLiteral("Port")));
    if (port >= 0)
        FPageConnection->ComPort()->setCurrentIndex(port);
    const int baud
        = FPageConnection->Baudrate()->findText(ini.ReadString(QStringLiteral("COM"), QStringLiteral("Baudrate")));
    if (baud >= 0)
        FPageConnection->Baudrate()->setCurrentIndex(baud);
}

void TFormMain::ConnectComPortAtStart()
{
    const TIniFile ini = FContext.Ini();
    FFormVerbindung->SetTarvexSoftware(FTarvexSoftware);
    FFormVerbindung->SetNetworkTimerEnabled(IsWebServiceSoftware(FTarvexSoftware));
    // Records go to the DMS per [Administration] EDV; DRACAR+ always reports,
    // the connectors that report on their own never do here.
    bool transmit = ini.ReadString(QStringLiteral("Administration"), QStringLiteral("EDV"), QStringLiteral("0"))
        == QStringLiteral("1");
    if (FTarvexSoftware == pDracar)
        transmit = true;
    else if (FTarvexSoftware == pVaudisPro || FTarvexSoftware == pVaudisX || FTarvexSoftware == pWegos
        || FTarvexSoftware == pVolvo)
        transmit = false;
    FFormVerbindung->SetTransmitToEDP(transmit);

    const QString port = ini.ReadString(QStringLiteral("COM"), QStringLiteral("Port"));
    const QString baud = ini.ReadString(QStringLiteral("COM"), QStringLiteral("Baudrate"));
    if (ini.ReadString(QStringLiteral("COM"), QStringLiteral("Connect")) == QStringLiteral("1") && !port.isEmpty()
        && FPageConnection->ComPort()->currentText() == port && FPageConnection->Baudrate()->currentText() == baud)
        ButtonSaveComConnectionClick();
}

void TFormMain::ButtonSaveComConnectionClick()
{
    QComboBox *port = FPageConnection->ComPort();
    QComboBox *baud = FPageConnection->Baudrate();
    if (FFormVerbindung->IsPortOpen()) {
        FFormVerbindung->DisconnectByUser();
        ShowComConnected(false);
        return;
    }
    if (port->currentText().isEmpty()) {
        port->setFocus();
        return;
    }
    if (baud->currentText().isEmpty()) {
        baud->setFocus();
        return;
    }
    FFormVerbindung->ConnectByUser(port->currentText(), baud->currentText());
}

void TFormMain::ShowComConnected(bool connected)
{
    FPageConnection->ComPort()->setEnabled(!connected);
    FPageConnection->Baudrate()->setEnabled(!connected);
    // German captions of the design; the language captions BUTTON_CONNECT and
    // BUTTON_DISCONNECT replace them once the language texts are wired.
    FPageConnection->ConnectButton()->setText(connected ? QStringLiteral("Trennen") : QStringLiteral("Verbinden"));
}
