/*
 * Builds the main window and ties its pages to the hub. The constructor loads the hub's settings
 * and creates the pages, status bar, shortcuts and views; FormCreate then sets the language, the
 * visible tabs and the initial size. The first show queues FormShow, which starts the hub and
 * loads the controls inside that start; a failed start leaves only the Start page. Layout and
 * language changes widen the window through FitWidthToTabs, and the close sequence decides whether
 * the window closes.
 */
#include "MainWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTabBar>
#include <QTimer>

#include "AdminLock.h"
#include "AdminLockView.h"
#include "AdministrationPages.h"
#include "AppContext.h"
#include "BusMaster.h"
#include "CloseSequence.h"
#include "ConnectorRouter.h"
#include "ConnectorViews.h"
#include "DataView.h"
#include "DataViewModel.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "DebugModeView.h"
#include "DebugSettings.h"
#include "DebugSimulatorPanel.h"
#include "HelpPdf.h"
#include "Hub.h"
#include "ImportFolderGroup.h"
#include "LanguageFlagsView.h"
#include "LanguageSwitcher.h"
#include "LanguageTags.h"
#include "LanguageText.h"
#include "MainStatusBar.h"
#include "MainTabs.h"
#include "MonitorOutput.h"
#include "MonitorView.h"
#include "NetworkUnits.h"
#include "OverviewPages.h"
#include "PageConnection.h"
#include "PageDatabase.h"
#include "PageDebug.h"
#include "PageDebugSettings.h"
#include "PageNetwork.h"
#include "PageOrders.h"
#include "PagePassword.h"
#include "PageProtocol.h"
#include "PageSettings.h"
#include "PageSoftware.h"
#include "PageStart.h"
#include "PageTransact.h"
#include "PageUnitRequests.h"
#include "ProgramLifecycle.h"
#include "RecordDelivery.h"
#include "SettingsFacade.h"
#include "SimulatorTools.h"
#include "SoftwareProfile.h"
#include "SoftwareSelection.h"
#include "SoftwareSelectionView.h"
#include "SystemPage.h"
#include "TrayIcon.h"
#include "UnitPages.h"
#include "Version.h"
#include "WorkshopGroup.h"

// Category of the "main window ready" line that FormShow writes.
Q_LOGGING_CATEGORY(lcStartup, "tarvex.startup")

namespace {

// The designed size; the window opens larger where the screen has room for
// what its tabs and the Overview need.
constexpr int WINDOW_WIDTH = 830;
constexpr int WINDOW_HEIGHT = 594;
// Room for the Overview's controller tiles (a few controllers of four
// points) beside the units, counts, today's dispensings and stock, unscrolled.
constexpr int OVERVIEW_HEIGHT = 800;

// Title of the question boxes and tray balloons, with the release text.
QString ProgramCaption() { return QStringLiteral("PC Tarvex ") + QString::fromLatin1(TARVEX_RELEASE_TEXT); }

} // namespace

// Order matters here. The data view from CreatePages must exist before the status bar's clock is
// connected to it, and the lock view made in CreateViews before the unit administration. The
// simulator must come before the connector views take its form and before the close sequence's
// Stopping is connected. FormCreate runs last because it uses the flags view, the selection view
// and the status bar.
TMainWindow::TMainWindow(TAppContext &context, THub &hub, QWidget *parent)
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
    // Questions the hub asks are shown in the current language; only Yes answers true.
    FHub.SetQuestion([this](int number) { return Ask(number); });
    connect(&FHub, &THub::WriteFailed, this, &TMainWindow::ShowError);
    connect(&FHub, &THub::DatabaseError, this, &TMainWindow::ShowError);
    CreatePages();
    FStatusBar = new TMainStatusBar(FContext.Output(), this);
    setStatusBar(FStatusBar);
    connect(FStatusBar, &TMainStatusBar::ClockTicked, FDataView, &TDataView::ClockTick);
    CreateShortcuts();
    CreateViews();
    CreateSerialLink();
    FUnitPages->CreateAdministration(*FAdminLockView);
    FSimulator = new TSimulatorTools(FHub.Bus(), FHub.Units(), FHub.DataModule().MasterData(), FContext, this);
    FPageDebug->AddToolPanel(FSimulator->Panel());
    FOverviewPages = new TOverviewPages(FHub, *FLanguage, { FPages, FPageTransact, *FDataView }, this);
    FConnectorViews = new TConnectorViews(
        FHub, *FLanguage, { FAdministration->System(), FPageXml, FSimulator->FormVTQ_Simulator(), this }, this);
    connect(FConnectorViews, &TConnectorViews::WriteFailed, this, &TMainWindow::ShowError);
    // The close question is message 100.
    FClose = new TCloseSequence(
        FHub, [this] { return Ask(100); }, this);
    // Stopping halts the load simulators and the clock.
    connect(FClose, &TCloseSequence::Stopping, FSimulator, &TSimulatorTools::StopAll);
    connect(FClose, &TCloseSequence::Stopping, FStatusBar, &TMainStatusBar::StopClock);
    FormCreate();
}

TMainWindow::~TMainWindow()
{
    // No load simulator thread may outlive the engines it feeds.
    FSimulator->StopAll();
}

TSoftwareSelection &TMainWindow::SoftwareSelection() const { return FHub.Selection(); }

void TMainWindow::ShowError(const QString &message)
{
    QMessageBox::critical(this, QStringLiteral("PC Tarvex"), message);
}

bool TMainWindow::Ask(int message)
{
    // The message text is looked up by number in the current language; any answer but Yes is
    // false.
    return QMessageBox::warning(this, ProgramCaption(), FLanguage->Message(message), QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

void TMainWindow::CreatePages()
{
    TMonitorOutput &output = FContext.Output();
    FPages = new TMainTabs(this);
    FPageStart = new TPageStart(FPages);
    FPageConnection = new TPageConnection(FHub, FPages);
    FPageOrders = new TPageOrders(FHub.Orders(), FPages);
    // Deleting orders asks message 120; the callback answers true only for Yes.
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
    FAdministration = new TAdministrationPages(FHub, FPageConnection, FPages);
    connect(FAdministration, &TAdministrationPages::WriteFailed, this, &TMainWindow::ShowError);
    FPageEinstellung = new TPageSettings(FHub.DataModule().MasterData(), FPages);
    FPageMonitor = new TMonitorView(output.StatusModel(), false, FPages);
    // The unit pages own the Mobidos and Network pages, which are added as tabs below.
    FUnitPages = new TUnitPages(FHub, *FLanguage, { FPages, FAdministration, FPageTransact, this }, this);
    connect(FUnitPages, &TUnitPages::LayoutChanged, this, &TMainWindow::FitWidthToTabs);
    FPageMobidos = FUnitPages->Mobidos();
    FPageNetwork = FUnitPages->Network();
    FPageDebug = new TPageDebug(output, FPages);
    FPageXml = new TMonitorView(output.XmlModel(), false, FPages);

    FPages->addTab(FPageStart, QStringLiteral("Start"));
    FPages->addTab(FPageConnection, QStringLiteral("Verbindung"));
    FPages->addTab(FPageOrders, QStringLiteral("Aufträge"));
    FPages->addTab(FPageTransact, QStringLiteral("Transact"));
    FPages->addTab(FPageProtocol, QStringLiteral("Protokoll"));
    FPages->addTab(FAdministration, QStringLiteral("Administration"));
    FPages->addTab(FPageEinstellung, QStringLiteral("Einstellung"));
    FPages->addTab(FPageMobidos, QStringLiteral("Mobidos"));
    FPages->addTab(FPageMonitor, QStringLiteral("Monitor"));
    FPages->addTab(FPageNetwork, QStringLiteral("UDP-TCP/IP"));
    FPages->addTab(FPageDebug, QStringLiteral("Debug"));
    FPages->addTab(FPageXml, QStringLiteral("XML"));
    setCentralWidget(FPages);
    // Tags follow the add order: Start gets 2001, Verbindung 2002, XML 2012; a tab added higher up
    // shifts the numbers of those after it.
    for (int i = 0; i < FPages->count(); ++i)
        SetTabTag(FPages, i, 2001 + i);

    connect(FPageDebug->ShutdownButton(), &QPushButton::clicked, this, &TMainWindow::RestartApplication);
    connect(FPageStart->HelpButton(), &QPushButton::clicked, this, &TMainWindow::OpenHelp);
    // The protocol page and the settings facade mirror each other: a change on the page goes to
    // the setter, and the facade's change is shown back on the page.
    connect(FPageProtocol, &TPageProtocol::AutoRestartChanged, &FHub.Settings(), &TSettingsFacade::SetAutoRestart);
    connect(&FHub.Settings(), &TSettingsFacade::AutoRestartChanged, FPageProtocol, &TPageProtocol::ShowAutoRestart);
    // A missing backup folder is reported as a tray balloon with text 9060 rather than a message
    // box.
    connect(&FHub.Backup(), &TDatabaseBackup::BackupFolderMissing, this, [this] {
        FTray->ShowBalloon(
            ProgramCaption(), LanguageText(FContext.Paths().DirUserSpeechFiles, FLanguage->Landessprache(), 9060));
    });
    // When the database updates the language texts, the current language is applied again.
    connect(&FHub.DataModule(), &TDatabase::LanguageUpdated, this, &TMainWindow::Sprachumschaltung);
}

void TMainWindow::CreateShortcuts()
{
    // Alt+F12 toggles German and English without storing; Alt+F9 steps to the next system only
    // while the debug settings' XML test box is checked; Escape goes through close and so through
    // the close sequence.
    auto *toggleLanguage = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F12), this);
    connect(toggleLanguage, &QShortcut::activated, this, [this] { FFlagsView->ToggleGermanEnglish(); });
    auto *nextSoftware = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F9), this);
    connect(nextSoftware, &QShortcut::activated, this, [this] {
        if (FAdministration->DebugSettings()->XmlTest()->isChecked())
            FSelectionView->SelectNextEntry();
    });
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TMainWindow::OpenHelp);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TMainWindow::FormCreate()
{
    // Debug mode starts off; FormShow uses it to hide the Debug Settings page.
    FContext.Output().SetDebugMode(false);
    FPageProtocol->ShowSettings();

    const TIniFile ini = FContext.Ini();
    // The system list shows the hub's system, as an index taken from its enum value, before the
    // selection is applied.
    FAdministration->Software()->SetItemIndex(static_cast<int>(FHub.Software()));
    ApplySoftwareSelection();

    bool speechOk = false;
    const int sprache =
        ini.ReadString(QStringLiteral("SPEECH"), QStringLiteral("Speech"), QStringLiteral("0")).toInt(&speechOk);
    // A stored value that is not a number, such as "x", falls back to German (0).
    FLanguage->Sprachumschaltung(speechOk ? sprache : 0);
    FAdministration->Database()->LoadSettings();
    FAdministration->System()->ShowSettings();

    FPages->setCurrentWidget(FPageStart);
    FAdministration->setCurrentWidget(FAdministration->Password());
    FPageConnection->ShowStoredPort();

    // The unit tab waits for the first show, the diagnostic tabs for debug
    // mode; the Orders tab follows the system.
    FPages->SetPageVisible(FPageOrders, SoftwareProfile(FHub.Software()).Files);
    for (QWidget *page :
        std::initializer_list<QWidget *> { FPageMobidos, FPageMonitor, FPageNetwork, FPageDebug, FPageXml })
        FPages->SetPageVisible(page, false);
    FFlagsView->LoadCustomFlag();

    // Width is the tabs' wanted width capped by the room, but never below 830; height is 800
    // capped by the room, never below 594. With a 1824x1026 room and tabs wanting 1000, the window
    // opens at 1000x800; tabs wanting 700 give 830.
    const QSize room = Room();
    resize(std::max(WINDOW_WIDTH, std::min(FPages->WindowWidthForTabs(), room.width())),
        std::max(WINDOW_HEIGHT, std::min(OVERVIEW_HEIGHT, room.height())));
    // The tab width is recomputed for the size just set.
    FPages->RecomputeTabWidth();

    FTray->SetStartMinimized(FHub.Settings().StartMinimized());
    FStatusBar->StartClock();
}

void TMainWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs from the event loop after the window has been shown; once the start is over or
    // the database is missing, a show queues nothing.
    if (Programmstart() && !FNoDatabase)
        QTimer::singleShot(0, this, &TMainWindow::FormShow);
}

void TMainWindow::FormShow()
{
    // Checked again because the state can change between queuing and running, for instance when
    // several shows have queued it.
    if (!Programmstart() || FNoDatabase)
        return;
    // The Debug Settings page follows debug mode, which FormCreate switched off.
    FAdministration->SetDebugSettingsVisible(FContext.Output().DebugMode());
    const TDebugSettings debug = TDebugSettings::Read(FContext.Ini());
    // The controls take the stored values while the start lasts: a control
    // stores only what the user changes, never what it was shown.
    const bool started = FHub.Start([this, &debug] {
        FAdministration->ShowDebugSettings(debug);
        LoadConfiguration();
        FUnitPages->ShowStarted();
    });
    // A failed start leaves the window in the no-database state instead of fitting widths or
    // entering debug mode.
    if (!started) {
        EnterNoDatabaseState();
        return;
    }
    // The start has shown the tabs the configuration asks for.
    FitWidthToTabs();
    // The stored debug settings can switch debug mode on once the start is done.
    if (debug.OnStart)
        FDebugModeView->Toggle();
    FPageStart->HelpButton()->setFocus();
    FTray->WindowReady();
    // Start-up measurements and process-level tests wait for this line.
    qCInfo(lcStartup) << "main window ready";
}

void TMainWindow::EnterNoDatabaseState()
{
    // Only the Start page stays visible and the tab bar is hidden, so nothing else can be reached;
    // the close sequence and the clock are told first.
    FNoDatabase = true;
    FClose->SetNoDatabase();
    FStatusBar->StopClock();
    FPageStart->ShowNoDatabase();
    for (int i = 0; i < FPages->count(); ++i)
        FPages->setTabVisible(i, FPages->widget(i) == FPageStart);
    FPages->tabBar()->hide();
    FPages->setCurrentWidget(FPageStart);
}

void TMainWindow::LoadConfiguration()
{
    // Runs inside FormShow's start callback, after the debug settings are shown.
    FConnectorViews->ShowStoredValues();
    const TIniFile ini = FContext.Ini();
    const QString speech = FContext.Paths().DirUserSpeechFiles;
    const QString language = FLanguage->Landessprache();
    // Captions are looked up directly by number in the current language file (1010, 1020, 9040,
    // 9070).
    FPageEinstellung->SetButtonCaptions(LanguageText(speech, language, 1010), LanguageText(speech, language, 1020));
    FAdministration->Database()->SetDialogTexts(
        LanguageText(speech, language, 9040), LanguageText(speech, language, 9070));
    FPageEinstellung->SetSoftware(FHub.Software());
    const bool extended = ini.ReadFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml"));
    FPageEinstellung->SetExtendedFields(extended);
    FAdministration->System()->Load();
    FPageConnection->ShowConnected(FHub.Bus().IsPortOpen());
    // The admin lock is applied last, after every control it may lock has its value.
    FAdminLock->ApplyAdminLock();
}

// True while the hub is starting; FormShow and the transact page use it.
bool TMainWindow::Programmstart() const { return FHub.Starting(); }

TSoftware TMainWindow::TarvexSoftware() const { return FHub.Software(); }

QTabWidget *TMainWindow::PageControl() const { return FPages; }

QTabWidget *TMainWindow::PageAdministration() const { return FAdministration; }

void TMainWindow::ApplySoftwareSelection() { FSelectionView->ApplySoftwareSelection(); }

// Re-applies the current language, so texts read from updated files show everywhere.
void TMainWindow::Sprachumschaltung() { FLanguage->Sprachumschaltung(FLanguage->Sprache()); }

void TMainWindow::LanguageSwitched()
{
    // Sets the captions that code puts on controls, which the tag-based translation does not
    // reach.
    const TButtonCaptions &captions = FLanguage->Captions();
    FPageConnection->SetCaptions(captions.Connect, captions.Disconnect);
    FAdministration->System()->SetOkCaption(captions.Ok);
    FPageEinstellung->SetButtonCaptions(captions.Ok, captions.Save);
    FPageEinstellung->SetTexts(FLanguage->Text(2909), FLanguage->Text(2910));
    FPageTransact->SetTitles(FLanguage->Texts(TDataViewModel::TitleTags()));
    FPageOrders->SetTitles(FLanguage->Texts(TPageOrders::TitleTags()));
}

void TMainWindow::ApplySoftwareCaption()
{
    // The window title carries the release text; the start page's title does not.
    const QString caption = SoftwareCaption(FHub.Software());
    setWindowTitle(
        QStringLiteral("PC Tarvex ") + caption + QLatin1Char(' ') + QString::fromLatin1(TARVEX_RELEASE_TEXT));
    FPageStart->TitleLabel()->setText(QStringLiteral("PC Tarvex ") + caption);
}

QSize TMainWindow::Room() const
{
    // A window frame and a panel or two take their share of the screen.
    const QScreen *shown = screen();
    // 95% of the available area: a 1920x1080 area gives 1824x1026; without a screen the designed
    // 830x594 is used.
    return shown ? shown->availableGeometry().size() * 0.95 : QSize(WINDOW_WIDTH, WINDOW_HEIGHT);
}

void TMainWindow::FitWidthToTabs()
{
    // Debug mode sets its widths; more tabs or longer captions than they hold
    // widen the window as far as the screen allows, beyond that the tab bar
    // scrolls. The window never shrinks by itself.
    const int wanted = std::min(FPages->WindowWidthForTabs(), Room().width());
    if (wanted > width())
        resize(wanted, height());
    FPages->RecomputeTabWidth();
}

void TMainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    // Every size change redistributes the tab widths.
    FPages->RecomputeTabWidth();
}

void TMainWindow::RestartApplication()
{
    // Simulator threads are stopped before the lifecycle restarts the program.
    FSimulator->StopAll();
    FHub.Lifecycle().RestartApplication();
}

void TMainWindow::OpenHelp() { OpenHelpPdf(this, FContext.Paths().DirProgramFiles, FLanguage->Sprache()); }

void TMainWindow::CloseWithoutQuestion()
{
    // The close sequence is told to skip its question; close() then runs closeEvent as usual.
    FClose->SkipQuestion();
    close();
}

// Whether the window closes is up to the close sequence; a refusal leaves it open.
void TMainWindow::closeEvent(QCloseEvent *event) { event->setAccepted(FClose->CloseRequested()); }

void TMainWindow::CreateViews()
{
    TSystemPage *system = FAdministration->System();
    TSoftwareSelectionView::TWidgets widgets { FAdministration->Software(), system->Groups(), system->ImportFolder(),
        system->Workshop(), system->FileNames(), system->WebService(), FPages, FPageOrders, FPageXml };
    FSelectionView = new TSoftwareSelectionView(FHub.Selection(), widgets, FContext.Output(), *FLanguage, this);
    // A system chosen in the view is requested through the settings facade, whose result goes back
    // to the view.
    FSelectionView->SetRequest([this](TSoftware software) { return FHub.Settings().SetSoftware(software); });
    FSelectionView->SetTransfer([this] { return FHub.Settings().Transfer(); });
    connect(FSelectionView, &TSoftwareSelectionView::CaptionChanged, this, &TMainWindow::ApplySoftwareCaption);
    connect(FSelectionView, &TSoftwareSelectionView::LayoutChanged, this, &TMainWindow::FitWidthToTabs);
    connect(FSelectionView, &TSoftwareSelectionView::DataGridChanged, FPageTransact, &TPageTransact::SetDataGrid);
    connect(&FHub.Settings(), &TSettingsFacade::SoftwareChanged, FDataView, &TDataView::SetSoftware);
    // The signal fires only on a change, so the data view gets the current system once here.
    FDataView->SetSoftware(FHub.Software());
    // The Einstellung tab follows the system and "Extended Fields" at once.
    connect(&FHub.Settings(), &TSettingsFacade::SoftwareChanged, FPageEinstellung, &TPageSettings::SetSoftware);
    connect(system->Workshop(), &TWorkshopGroup::ExtendedFieldsChanged, FPageEinstellung,
        &TPageSettings::SetExtendedFields);

    // The lock view guards the connect and delete buttons, the system page's controls and three
    // tabs; layout changes it makes widen the window.
    FAdminLockView = new TAdminLockView(*FAdminLock, FPageStart, FAdministration->Password(), *FLanguage, FPages, this);
    FAdminLockView->AddProtectedControl(FPageConnection->ConnectButton());
    system->Protect(*FAdminLockView);
    FAdminLockView->AddProtectedControl(FPageOrders->DeleteButton());
    FAdminLockView->AddProtectedTab(FPageEinstellung);
    FAdminLockView->AddProtectedTab(FPageProtocol);
    FAdminLockView->AddProtectedTab(FAdministration);
    connect(FAdminLockView, &TAdminLockView::LayoutChanged, this, &TMainWindow::FitWidthToTabs);
    connect(FAdminLockView, &TAdminLockView::WriteFailed, this, &TMainWindow::ShowError);
    connect(FPages, &QTabWidget::currentChanged, this, [this] {
        if (FPages->currentWidget() == FPageConnection) {
            // Each time the Connection tab is shown, the import folder edit is reloaded from the
            // settings, which drops any unsaved text.
            FAdministration->System()->ImportFolder()->Edit()->setText(FHub.Settings().ImportFolder());
            FAdminLockView->ConnectionTabShown();
        }
    });

    TDebugModeView::TWidgets debug { this, FPages, FPageStart, FPageMonitor, FPageNetwork, FPageDebug, FAdministration,
        FAdministration->DebugSettings() };
    FDebugModeView = new TDebugModeView(FContext.Output(), debug, this);
    // Both callbacks are evaluated when called, so they see the ini file and the units' connection
    // state of that moment.
    FDebugModeView->SetDebugSectionExists([this] { return FContext.Ini().SectionExists(QStringLiteral("DEBUG")); });
    FDebugModeView->SetUdpActive([this] { return FHub.Units().Connected(); });
    connect(FDebugModeView, &TDebugModeView::LayoutChanged, this, &TMainWindow::FitWidthToTabs);
    connect(FPageStart, &TPageStart::LogoDoubleClicked, FDebugModeView, &TDebugModeView::Toggle);

    FFlagsView =
        new TLanguageFlagsView(FPageStart, *FLanguage, FContext.Ini(), FContext.Paths().DirUserSpeechFiles, this);
    // Because they are connected in this order, LanguageSwitched sets the generated captions
    // before FitWidthToTabs measures them.
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TMainWindow::LanguageSwitched);
    // Captions of another language need other widths.
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TMainWindow::FitWidthToTabs);
}

void TMainWindow::CreateSerialLink()
{
    TBusMaster &bus = FHub.Bus();
    // New or changed records refresh the data view.
    connect(&FHub.Delivery(), &TRecordDelivery::RecordsChanged, FDataView, &TDataView::Refresh);
    // Telegrams typed on the Debug page go to the bus with DataTelegram's second argument true.
    connect(FPageDebug, &TPageDebug::SendTelegramRequested, &bus,
        [&bus](const QString &telegram) { bus.DataTelegram(telegram, true); });
    // A double-click on a stored record sends it again through its system's connector.
    connect(FDataView, &TDataView::ResendRequested, this,
        [this](TSoftware software, const QSqlRecord &record) { FHub.Router().Resend(software, record); });
}
