/*
 * Main window that creates the tab pages, status bar, timers, shortcuts and views, which tie pages
 * to the hub in a fixed constructor order, and then fills them from the stored settings in
 * FormCreate. Start-up work that needs the database (the hub start, the debug settings and the
 * stored configuration) waits for the first show and runs from FormShow through a zero-delay
 * timer. If the hub cannot start, the window falls back to showing only the Start tab. A close
 * asks the user unless it was forced or no database exists, and then stops the simulators, the
 * clock and the hub before quitting. Minimising hides the window in the tray when one is
 * available.
 */
#include "FrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "AdminLock.h"
#include "AdminLockView.h"
#include "AppContext.h"
#include "ConnectorRouter.h"
#include "ConnectorViews.h"
#include "DataView.h"
#include "DataViewModel.h"
#include "DatabaseBackup.h"
#include "DebugModeView.h"
#include "DebugSimulatorPanel.h"
#include "DesktopShell.h"
#include "DeviceSimulator.h"
#include "DispensingReporting.h"
#include "FileExchangeSettings.h"
#include "FormConfigWLAN.h"
#include "FrmDataModul.h"
#include "FrmVTQ_Simulator.h"
#include "FrmVerbindung.h"
#include "GroupPage.h"
#include "Hub.h"
#include "ImportFolderGroup.h"
#include "LanguageFlagsView.h"
#include "LanguageSwitcher.h"
#include "LanguageTags.h"
#include "LanguageText.h"
#include "LoadSimulator.h"
#include "MasterData.h"
#include "MonitorOutput.h"
#include "MonitorView.h"
#include "NetworkUnits.h"
#include "NetworkUnitsView.h"
#include "OrderList.h"
#include "OverviewPages.h"
#include "PageConnection.h"
#include "PageDatabase.h"
#include "PageDebug.h"
#include "PageDebugSettings.h"
#include "PageEinstellung.h"
#include "PageMobidos.h"
#include "PageNetwork.h"
#include "PageOrders.h"
#include "PagePassword.h"
#include "PageProtocol.h"
#include "PageSoftware.h"
#include "PageStart.h"
#include "PageTransact.h"
#include "PageUnitAdmin.h"
#include "ProgramSettingsView.h"
#include "SerialPorts.h"
#include "SimulatorLog.h"
#include "SoftwareProfile.h"
#include "SoftwareSelection.h"
#include "SoftwareSelectionView.h"
#include "SystemPage.h"
#include "TrayIcon.h"
#include "UnitDataImport.h"
#include "UnitLink.h"
#include "UnitPages.h"
#include "UnitRegistry.h"
#include "Version.h"
#include "WlanConfig.h"
#include "WorkshopGroup.h"

// The "main window ready" line in this category marks the end of start-up.
Q_LOGGING_CATEGORY(lcStartup, "tarvex.startup")

namespace {

// The status bar holds five label panels; panel 3 stretches and panel 4 shows the clock.
constexpr int STATUS_PANELS = 5;
constexpr int CLOCK_PANEL = 4;
constexpr int WINDOW_WIDTH = 830;
constexpr int WINDOW_HEIGHT = 594;

// Caption of the question boxes: program name and release text, without the selected system.
QString ProgramCaption() { return QStringLiteral("PC Tarvex ") + QString::fromLatin1(TARVEX_RELEASE_TEXT); }

} // namespace

TFormMain::TFormMain(TAppContext &context, THub &hub, QWidget *parent)
    : QMainWindow(parent)
    , FContext(context)
    , FHub(hub)
    , FTray(new TTrayIcon(this))
    , FLanguage(new TLanguageSwitcher(context.Paths().DirUserSpeechFiles, this))
    , FAdminLock(new TAdminLock(context.Ini(), context.Logger(), this))
{
    // The settings store and the selected system are in effect before any
    // control shows them.
    FHub.LoadSettings();
    // The hub asks its yes/no questions through this callback; the number picks the message text
    // through the language switcher, and Yes gives true.
    FHub.SetQuestion([this](int number) {
        return QMessageBox::warning(
                   this, ProgramCaption(), FLanguage->Message(number), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    });
    // A quit from the hub sets FClosing first, so closeEvent accepts the close without asking or
    // stopping the hub a second time.
    connect(&FHub, &THub::QuitRequested, this, [this] {
        FClosing = true;
        QCoreApplication::quit();
    });
    connect(&FHub, &THub::WriteFailed, this, &TFormMain::ShowError);
    connect(&FHub, &THub::DatabaseError, this, &TFormMain::ShowError);
    // Each step uses pointers set by the steps before it: the views need the pages, the unit
    // pages' administration needs FAdminLockView from CreateViews, and the connector views below
    // need the simulator window from CreateSimulator.
    CreatePages();
    CreateStatusBar();
    CreateTimers();
    CreateShortcuts();
    CreateViews();
    CreateSerialLink();
    FUnitPages->CreateAdministration(*FAdminLockView);
    CreateSimulator();
    FOverviewPages = new TOverviewPages(FHub, *FLanguage, { FPages, FPageTransact, *FDataView }, this);
    FConnectorViews =
        new TConnectorViews(FHub, *FLanguage, { FPageSystem->Groups(), FPageXml, FFormVTQ_Simulator, this }, this);
    connect(FConnectorViews, &TConnectorViews::WriteFailed, this, &TFormMain::ShowError);
    // Runs last, when every page and view exists, because it fills and shows them all.
    FormCreate();
}

TFormMain::~TFormMain()
{
    // No load simulator thread may outlive the engines it feeds.
    FLoadSimulator->StopAll();
}

TSoftwareSelection &TFormMain::SoftwareSelection() const { return FHub.Selection(); }

void TFormMain::ShowError(const QString &message) { QMessageBox::critical(this, QStringLiteral("PC Tarvex"), message); }

void TFormMain::CreatePages()
{
    TMonitorOutput &output = FContext.Output();
    FPages = new QTabWidget(this);
    FPageStart = new TPageStart(FPages);
    FPageConnection = new TPageConnection(FHub, FPages);
    FPageOrders = new TPageOrders(FHub.Orders(), FPages);
    // The Orders tab asks before it deletes, with message 120 of the current language.
    FPageOrders->SetConfirmDelete([this] {
        return QMessageBox::question(
                   this, ProgramCaption(), FLanguage->Message(120), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    });
    // The stored dispensings on the default connection of the database module.
    FDataView = new TDataView(FHub.DataModule().ConnectionName(), this);
    FPageTransact = new TPageTransact(FContext, *FDataView, FPages);
    FPageTransact->SetProgrammstart([this] { return Programmstart(); });
    FPageProtocol = new TPageProtocol(FContext, FPages);
    FPageAdministration = new QTabWidget(FPages);
    // Creates FPageEinstellung and FPageDatabase, which addTab below needs; CreateNetworkUnitPages
    // likewise supplies FPageMobidos and FPageNetwork before they are added.
    CreateDatabasePages();
    FPageMonitor = new TMonitorView(output.StatusModel(), false, FPages);
    CreateNetworkUnitPages();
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
    // Tags follow the order the tabs were added, so Start gets 2001 and XML gets 2012.
    for (int i = 0; i < FPages->count(); ++i)
        SetTabTag(FPages, i, 2001 + i);
    // The four administration sub-tabs are added before Database, so Database ends up last and the
    // indexes that CreateAdministration tags and hides hold.
    CreateAdministration();

    FPageAdministration->addTab(FPageDatabase, QStringLiteral("Database"));

    connect(FPageDebug->ShutdownButton(), &QPushButton::clicked, this, &TFormMain::RestartApplication);
    connect(FPageStart->HelpButton(), &QPushButton::clicked, this, &TFormMain::OpenHelpPdf);
    connect(FPageProtocol, &TPageProtocol::AutoRestartChanged, &FHub, &THub::SetAutoRestart);
}

void TFormMain::CreateStatusBar()
{
    for (int i = 0; i < STATUS_PANELS; ++i) {
        auto *panel = new QLabel(this);
        // Panel 3 is wider and takes all spare width; the other panels keep a minimum width of 80
        // pixels.
        panel->setMinimumWidth(i == 3 ? 300 : 80);
        FStatusPanels.append(panel);
        statusBar()->addWidget(panel, i == 3 ? 1 : 0);
    }
    FLed = new QLabel(this);
    FLed->setFixedSize(14, 14);
    FLed->setStyleSheet(QStringLiteral("background: #c00000; border-radius: 7px;"));
    statusBar()->addPermanentWidget(FLed);
    connect(&FContext.Output(), &TMonitorOutput::StatusTextChanged, this, &TFormMain::ShowStatusText);
    // The LED rests red; each activity turns it green and restarts FTimerLED, which turns it red
    // again once activity stops.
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

    FTimerShowMainForm = new QTimer(this);
    FTimerShowMainForm->setInterval(TIMER_SHOW_MAINFORM_MS);
    FTimerShowMainForm->setSingleShot(true);
    // Fires once after FormShow and hides the window only when the program starts minimised and a
    // tray icon exists to bring it back.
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
    // Alt+F12 switches between German and English.
    connect(toggleLanguage, &QShortcut::activated, this, [this] { FFlagsView->ToggleGermanEnglish(); });
    auto *nextSoftware = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F9), this);
    connect(nextSoftware, &QShortcut::activated, this, [this] {
        // Alt+F9 steps to the next system only while the XML test box is ticked.
        if (FPageDebugSettings->XmlTest()->isChecked())
            FSelectionView->SelectNextEntry();
    });
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TFormMain::OpenHelpPdf);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape goes through closeEvent, so it asks the same question as any other close.
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TFormMain::FormCreate()
{
    FContext.Output().SetDebugMode(false);
    FWochentag = QDate::currentDate().dayOfWeek();
    FPageProtocol->ShowSettings();

    const TIniFile ini = FContext.Ini();
    // The Software page is set to the hub's system before that selection is applied to the
    // controls.
    FPageSoftware->SetItemIndex(static_cast<int>(FHub.Software()));
    ApplySoftwareSelection();

    bool speechOk = false;
    const int sprache =
        ini.ReadString(QStringLiteral("SPEECH"), QStringLiteral("Speech"), QStringLiteral("0")).toInt(&speechOk);
    // A missing or non-numeric [SPEECH] Speech, such as "abc", gives language 0.
    FLanguage->Sprachumschaltung(speechOk ? sprache : 0);
    FPageDatabase->LoadSettings();
    FPageSystem->ProgramSettings()->Load();

    FPages->setCurrentWidget(FPageStart);
    FPageAdministration->setCurrentWidget(FPagePassword);
    FPageConnection->ShowStoredPort();

    // The unit tab waits for the first show, the diagnostic tabs for debug
    // mode; the Orders tab follows the system.
    SetPageVisible(FPageOrders, SoftwareProfile(FHub.Software()).Files);
    SetPageVisible(FPageMobidos, false);
    SetPageVisible(FPageMonitor, false);
    SetPageVisible(FPageNetwork, false);
    SetPageVisible(FPageDebug, false);
    SetPageVisible(FPageXml, false);
    FFlagsView->LoadCustomFlag();

    // The window is sized before the tab width is computed, since that width comes from the window
    // width.
    resize(WINDOW_WIDTH, WINDOW_HEIGHT);
    RecomputeTabWidth();

    // The start-minimised flag is kept for FTimerShowMainForm; the balloon tells the user that the
    // program is in the tray.
    FShowMainForm = FHub.StartMinimized();
    FTray->SetToolTip(windowTitle());
    if (FShowMainForm)
        FTray->ShowBalloon(QString(), windowTitle());

    connect(FTray, &TTrayIcon::Clicked, this, [this] {
        showNormal();
        raise();
        activateWindow();
    });
    FTimerTime->start();
    // Called once at once so that the clock panel is filled before the first tick.
    TimerTimeTimer();
}

void TFormMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Deferred with a zero timer so the window is painted before the database start; this happens
    // only while the hub is still starting and a database is available.
    if (Programmstart() && !FNoDatabase)
        QTimer::singleShot(0, this, &TFormMain::FormShow);
}

void TFormMain::FormShow()
{
    // Checked again when the queued call runs, since the state can change between the show and
    // this call.
    if (!Programmstart() || FNoDatabase)
        return;
    // The Debug Settings sub-tab is shown only in debug mode.
    FPageAdministration->setTabVisible(FPageAdministration->indexOf(FPageDebugSettings), FContext.Output().DebugMode());
    // A failed hub start leaves only the Start tab and skips everything below, including the timer
    // that may hide the window.
    if (!FHub.Start()) {
        EnterNoDatabaseState();
        return;
    }
    FDebugSettings = TDebugSettings::Read(FContext.Ini());
    // Both debug boxes appear only when the INI has a [DEBUG] section; their toggled handlers
    // write to the INI only once Programmstart is false.
    FPageDebugSettings->XmlTest()->setVisible(FDebugSettings.SectionExists);
    FPageDebugSettings->DebugStart()->setVisible(FDebugSettings.SectionExists);
    FPageDebugSettings->XmlTest()->setChecked(FDebugSettings.XmlTest);
    FPageDebugSettings->DebugStart()->setChecked(FDebugSettings.OnStart);
    LoadConfiguration();
    FUnitPages->ShowStarted();
    // With onStart set, debug mode is switched on after the configuration has been loaded.
    if (FDebugSettings.OnStart)
        FDebugModeView->Toggle();
    FPageStart->HelpButton()->setFocus();
    FTimerShowMainForm->start();
    // Start-up measurements and process-level tests wait for this line.
    qCInfo(lcStartup) << "main window ready";
}

void TFormMain::EnterNoDatabaseState()
{
    // The flag stops later FormShow calls and lets a close go ahead without the question.
    FNoDatabase = true;
    FTimerTime->stop();
    FPageStart->ShowNoDatabase();
    // Only the Start tab stays visible, and the tab bar itself is hidden, so no other page can be
    // reached.
    for (int i = 0; i < FPages->count(); ++i)
        FPages->setTabVisible(i, FPages->widget(i) == FPageStart);
    FPages->tabBar()->hide();
    FPages->setCurrentWidget(FPageStart);
}

void TFormMain::LoadConfiguration()
{
    FConnectorViews->ShowStoredValues();
    const TIniFile ini = FContext.Ini();
    const QString speech = FContext.Paths().DirUserSpeechFiles;
    const QString language = FLanguage->Landessprache();
    // Texts 1010 and 1020 of the current language become the button captions; a missing key shows
    // "Error".
    FPageEinstellung->SetButtonCaptions(LanguageText(speech, language, 1010), LanguageText(speech, language, 1020));
    FPageDatabase->SetDialogTexts(LanguageText(speech, language, 9040), LanguageText(speech, language, 9070));
    FPageEinstellung->SetSoftware(FHub.Software());
    const bool extended = ini.ReadFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml"));
    FPageEinstellung->SetExtendedFields(extended);
    FPageSystem->Load();
    FPageConnection->ShowConnected(FHub.Bus().IsPortOpen());
    // Applied last, after every control is filled, so the lock state covers the loaded values.
    FAdminLock->ApplyAdminLock();
}

bool TFormMain::Programmstart() const { return FHub.Starting(); }

TSoftware TFormMain::TarvexSoftware() const { return FHub.Software(); }

void TFormMain::ApplySoftwareSelection() { FSelectionView->ApplySoftwareSelection(); }

// Applies the current language again, for example after the database module has updated the
// language texts.
void TFormMain::Sprachumschaltung() { FLanguage->Sprachumschaltung(FLanguage->Sprache()); }

void TFormMain::LanguageSwitched()
{
    const TButtonCaptions &captions = FLanguage->Captions();
    FPageConnection->SetCaptions(captions.Connect, captions.Disconnect);
    FPageSystem->SetOkCaption(captions.Ok);
    FPageEinstellung->SetButtonCaptions(captions.Ok, captions.Save);
    FPageEinstellung->SetTexts(FLanguage->Text(2909), FLanguage->Text(2910));
    QStringList dataTitles;
    // Column titles are read from the language in the order of each model's tag list.
    for (int tag : TDataViewModel::TitleTags())
        dataTitles << FLanguage->Text(tag);
    FPageTransact->SetTitles(dataTitles);
    QStringList orderTitles;
    for (int tag : TPageOrders::TitleTags())
        orderTitles << FLanguage->Text(tag);
    FPageOrders->SetTitles(orderTitles);
}

void TFormMain::ApplySoftwareCaption()
{
    const QString caption = SoftwareCaption(FHub.Software());
    setWindowTitle(
        QStringLiteral("PC Tarvex ") + caption + QLatin1Char(' ') + QString::fromLatin1(TARVEX_RELEASE_TEXT));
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
    // With a window width of 830 and 10 visible tabs, (830 - 20) / 10 = 81, so each tab is styled
    // 77 pixels wide; with no visible tab the style is left as it is, which avoids a division by
    // zero.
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
    // Panel numbers outside the five panels are ignored.
    if (panel >= 0 && panel < FStatusPanels.size())
        FStatusPanels.at(panel)->setText(text);
}

void TFormMain::TimerTimeTimer()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    // Date and time in the system locale's short and long formats, separated by three spaces.
    ShowStatusText(CLOCK_PANEL,
        locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("   ")
            + locale.toString(now.time(), QLocale::LongFormat));
    // QDate counts Monday as 1 through Sunday as 7.
    FWochentag = now.date().dayOfWeek();
    FDataView->ClockTick(now.date());
}

void TFormMain::RestartApplication()
{
    // Simulator threads are stopped before the hub restarts the program.
    FLoadSimulator->StopAll();
    FHub.RestartApplication();
}

void TFormMain::OpenHelpPdf()
{
    const QString dir = FContext.Paths().DirProgramFiles;
    // German is the default; language 3 takes the Spanish file, and any other non-German language
    // takes the English file only if it exists. Nothing opens when the chosen file is missing.
    QString file = dir + QStringLiteral("PC Tarvex File DE.pdf");
    if (FLanguage->Sprache() == 3)
        file = dir + QStringLiteral("PC Tarvex File ES.pdf");
    else if (FLanguage->Sprache() != 0 && QFileInfo::exists(dir + QStringLiteral("PC Tarvex File EN.pdf")))
        file = dir + QStringLiteral("PC Tarvex File EN.pdf");
    if (!QFileInfo::exists(file))
        return;
    if (!OpenDocument(file))
        QMessageBox::critical(this, QStringLiteral("PC Tarvex"), QStringLiteral("Unable to open PDF file !"));
}

void TFormMain::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Minimising hides the window into the tray, deferred with a zero timer so the hide comes
    // after the state change has been handled; without a tray the window simply stays minimised.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && FTray->Available()) {
        FTray->ShowBalloon(QString(), windowTitle());
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TFormMain::CloseWithoutQuestion()
{
    // Termination signals and the session manager come here; the flag skips the question in
    // AskClose.
    FCloseWithoutQuestion = true;
    close();
}

bool TFormMain::AskClose()
{
    if (FNoDatabase || FCloseWithoutQuestion)
        return true;
    return QMessageBox::warning(this, ProgramCaption(), FLanguage->Message(100), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void TFormMain::closeEvent(QCloseEvent *event)
{
    // A close that is already under way, from the hub's quit or an earlier accepted close, is
    // accepted without asking and without stopping the hub again.
    if (FClosing) {
        event->accept();
        return;
    }
    if (!AskClose()) {
        // The Watchdog ends and the settings are saved whatever the answer.
        FHub.CloseQuestionAnswered();
        event->ignore();
        return;
    }
    // Shutdown order is simulator threads, then the clock, then the hub; FClosing is set before
    // Stop, so any close event that Stop causes is accepted at once.
    FLoadSimulator->StopAll();
    FTimerTime->stop();
    FClosing = true;
    FHub.Stop();
    event->accept();
    QCoreApplication::quit();
}

void TFormMain::CreateAdministration()
{
    FPagePassword = new TPagePassword(FPageAdministration);
    FPageSoftware = new TPageSoftware(FPageAdministration);
    FPageSystem = new TSystemPage(FHub, FPageConnection, FPageAdministration);
    connect(FPageSystem, &TSystemPage::WriteFailed, this, &TFormMain::ShowError);
    FPageDebugSettings = new TPageDebugSettings(FPageAdministration);
    FPageAdministration->addTab(FPagePassword, QStringLiteral("Passwort"));
    FPageAdministration->addTab(FPageSoftware, QStringLiteral("Software"));
    FPageAdministration->addTab(FPageDebugSettings, QStringLiteral("Debug Settings"));
    FPageAdministration->addTab(FPageSystem, QStringLiteral("System"));
    // Sub-tabs 0 to 2 get tags 2020 to 2022 and System gets none; Debug Settings stays hidden
    // until FormShow shows it in debug mode.
    SetTabTag(FPageAdministration, 0, 2020);
    SetTabTag(FPageAdministration, 1, 2021);
    SetTabTag(FPageAdministration, 2, 2022);
    FPageAdministration->setTabVisible(2, false);

    const TIniFile ini = FContext.Ini();
    // The INI handle is captured by value; each debug box writes its key only when Programmstart
    // is false, so values set during start-up are not written back.
    connect(FPageDebugSettings->XmlTest(), &QCheckBox::toggled, this, [this, ini](bool on) {
        if (!Programmstart())
            TDebugSettings::WriteXmlTest(ini, on);
    });
    connect(FPageDebugSettings->DebugStart(), &QCheckBox::toggled, this, [this, ini](bool on) {
        if (!Programmstart())
            TDebugSettings::WriteOnStart(ini, on);
    });
}

void TFormMain::CreateViews()
{
    const TSystemGroups &groups = FPageSystem->Groups();
    TImportFolderGroup *importFolder = FPageSystem->ImportFolder();
    TSoftwareSelectionView::TWidgets widgets { FPageSoftware, groups, importFolder, FPageSystem->Workshop(), FPages,
        FPageOrders, FPageXml };
    FSelectionView = new TSoftwareSelectionView(FHub.Selection(), widgets, FContext.Output(), *FLanguage, this);
    // The selection view leaves the system change and the transfer to the hub through these
    // callbacks.
    FSelectionView->SetRequest([this](TSoftware software) { return FHub.SetSoftware(software); });
    FSelectionView->SetTransfer([this] { return FHub.Transfer(); });
    connect(FSelectionView, &TSoftwareSelectionView::CaptionChanged, this, &TFormMain::ApplySoftwareCaption);
    connect(FSelectionView, &TSoftwareSelectionView::LayoutChanged, this, &TFormMain::RecomputeTabWidth);
    connect(FSelectionView, &TSoftwareSelectionView::DataGridChanged, FPageTransact, &TPageTransact::SetDataGrid);
    connect(&FHub, &THub::SoftwareChanged, FDataView, &TDataView::SetSoftware);
    // Set once here, because the signal above fires only on later changes.
    FDataView->SetSoftware(FHub.Software());
    // The Einstellung tab follows the system and "Extended Fields" at once.
    connect(&FHub, &THub::SoftwareChanged, FPageEinstellung, &TPageEinstellung::SetSoftware);
    connect(FPageSystem->Workshop(), &TWorkshopGroup::ExtendedFieldsChanged, FPageEinstellung,
        &TPageEinstellung::SetExtendedFields);

    FAdminLockView = new TAdminLockView(*FAdminLock, FPageStart, FPagePassword, *FLanguage, FPages, this);
    // These controls are locked while the admin lock is on.
    for (QWidget *control : std::initializer_list<QWidget *> { FPageConnection->ConnectButton(), importFolder->Edit(),
             importFolder->SelectButton(), importFolder->SaveButton(), groups.ExportEdit, groups.ExportSelect,
             groups.ExportSave })
        FAdminLockView->AddProtectedControl(control);
    FAdminLockView->AddProtectedControl(FPageOrders->DeleteButton());
    FAdminLockView->AddProtectedTab(FPageEinstellung);
    FAdminLockView->AddProtectedTab(FPageProtocol);
    FAdminLockView->AddProtectedTab(FPageAdministration);
    FAdminLockView->SetVismaOption(groups.VismaOnlyOrderNumbers, [this] { return FHub.Software(); });
    FAdminLockView->SetImportFolder(importFolder, [this] { return FHub.Software(); });
    connect(FAdminLockView, &TAdminLockView::LayoutChanged, this, &TFormMain::RecomputeTabWidth);
    connect(FAdminLockView, &TAdminLockView::WriteFailed, this, &TFormMain::ShowError);
    // Each time the Connection tab comes up, the import folder edit is filled again from the hub
    // and the lock view is told.
    connect(FPages, &QTabWidget::currentChanged, this, [this] {
        if (FPages->currentWidget() == FPageConnection) {
            FPageSystem->ImportFolder()->Edit()->setText(FHub.ImportFolder());
            FAdminLockView->ConnectionTabShown();
        }
    });

    TDebugModeView::TWidgets debug { this, FPages, FPageStart, FPageMonitor, FPageNetwork, FPageDebug,
        FPageAdministration, FPageDebugSettings };
    FDebugModeView = new TDebugModeView(FContext.Output(), debug, this);
    FDebugModeView->SetDebugSectionExists([this] { return FContext.Ini().SectionExists(QStringLiteral("DEBUG")); });
    FDebugModeView->SetUdpActive([this] { return FHub.Units().Connected(); });
    connect(FDebugModeView, &TDebugModeView::LayoutChanged, this, &TFormMain::RecomputeTabWidth);
    // A double-click on the start logo turns debug mode on or off.
    connect(FPageStart, &TPageStart::LogoDoubleClicked, FDebugModeView, &TDebugModeView::Toggle);

    FFlagsView =
        new TLanguageFlagsView(FPageStart, *FLanguage, FContext.Ini(), FContext.Paths().DirUserSpeechFiles, this);
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TFormMain::LanguageSwitched);
}

// ---- database: master-data tab, backup page -----------------------------------

void TFormMain::CreateDatabasePages()
{
    FPageEinstellung = new TPageEinstellung(FHub.DataModule().MasterData(), FPages);
    FPageDatabase = new TPageDatabase(FHub.Backup(), FContext.Paths().DirUserDataDatabase, FPages);
    // A missing backup folder is reported as a tray balloon with text 9060 of the current
    // language.
    connect(&FHub.Backup(), &TDatabaseBackup::BackupFolderMissing, this, [this] {
        FTray->ShowBalloon(
            ProgramCaption(), LanguageText(FContext.Paths().DirUserSpeechFiles, FLanguage->Landessprache(), 9060));
    });
    connect(&FHub.DataModule(), &TDataModule1::LanguageUpdated, this, &TFormMain::Sprachumschaltung);
}

// ---- serial controller bus ----------------------------------------------------

void TFormMain::CreateSerialLink()
{
    TFormVerbindung &bus = FHub.Bus();
    connect(&bus, &TFormVerbindung::DatenAktualisieren, FDataView, &TDataView::DatenAktualisieren);
    connect(FPageDebug, &TPageDebug::SendTelegramRequested, &bus,
        [&bus](const QString &telegram) { bus.DataTelegram(telegram, true); });
    // A double-click on a stored record sends it again through its system's connector.
    connect(FDataView, &TDataView::ResendRequested, this,
        [this](TSoftware software, const QSqlRecord &record) { FHub.Router().Resend(software, record); });
}

// ---- network dispensing units -------------------------------------------------

void TFormMain::CreateNetworkUnitPages()
{
    FUnitPages = new TUnitPages(FHub, *FLanguage, { FPages, FPageAdministration, FPageTransact, this }, this);
    connect(FUnitPages, &TUnitPages::LayoutChanged, this, &TFormMain::RecomputeTabWidth);
    FPageMobidos = FUnitPages->Mobidos();
    FPageNetwork = FUnitPages->Network();
}

// ---- device simulator ---------------------------------------------------------

void TFormMain::CreateSimulator()
{
    TFormVerbindung &bus = FHub.Bus();
    FDeviceSimulator = new TDeviceSimulator(bus, FHub.Units(), FHub.DataModule().MasterData(), this);
    FSimulatorLog = new TSimulatorLog(this);
    // The load simulator sends its telegrams on the bus in the same way as the Debug page; the
    // destructor, restart and close stop its threads.
    FLoadSimulator = new TLoadSimulator(
        FContext, [&bus](const QString &telegram) { bus.DataTelegram(telegram, true); }, this);
    // A window of its own, created hidden; it keeps its values while hidden.
    FFormVTQ_Simulator = new TFormVTQ_Simulator(*FDeviceSimulator, *FSimulatorLog, this);
    FDebugSimulatorPanel = new TDebugSimulatorPanel(*FLoadSimulator, FPageDebug);
    FPageDebug->AddToolPanel(FDebugSimulatorPanel);
    // The test button follows [DEBUG] testButton, which is read once here at construction.
    FDebugSimulatorPanel->SetTestButtonVisible(TDebugSettings::Read(FContext.Ini()).TestButton);
    connect(FDebugSimulatorPanel, &TDebugSimulatorPanel::SimulatorRequested, FFormVTQ_Simulator,
        &TFormVTQ_Simulator::ToggleSimulator);
    connect(FDebugSimulatorPanel, &TDebugSimulatorPanel::GenerateDispensingDataRequested, FDeviceSimulator,
        [this] { FDeviceSimulator->GenerateDispensingData(); });
}
