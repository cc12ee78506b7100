#include "FrmMain.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSqlDatabase>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "AdminLock.h"
#include "AdminLockView.h"
#include "AppContext.h"
#include "AppManager.h"
#include "ConnectorRouter.h"
#include "DataFileExport.h"
#include "DataFolder.h"
#include "DataView.h"
#include "DataViewModel.h"
#include "DatabaseBackup.h"
#include "DebugModeView.h"
#include "DebugSettings.h"
#include "DebugSimulatorPanel.h"
#include "DeviceSimulator.h"
#include "DispensingReporting.h"
#include "FileExchangeSettings.h"
#include "FormConfigWLAN.h"
#include "FrmDataModul.h"
#include "FrmVTQ_Simulator.h"
#include "FrmVerbindung.h"
#include "GroupPage.h"
#include "ImportFolderGroup.h"
#include "LanguageFlagsView.h"
#include "LanguageSwitcher.h"
#include "LanguageTags.h"
#include "LanguageText.h"
#include "LoadSimulator.h"
#include "Logger.h"
#include "MasterData.h"
#include "MonitorOutput.h"
#include "MonitorView.h"
#include "NetworkRecords.h"
#include "NetworkUnits.h"
#include "NetworkUnitsView.h"
#include "OrderFileImport.h"
#include "OrderList.h"
#include "OrderListLookup.h"
#include "OverviewState.h"
#include "PageConnection.h"
#include "PageDatabase.h"
#include "PageDebug.h"
#include "PageDebugSettings.h"
#include "PageEinstellung.h"
#include "PageMobidos.h"
#include "PageNetwork.h"
#include "PageOrders.h"
#include "PageOverview.h"
#include "PagePassword.h"
#include "PageProtocol.h"
#include "PageReports.h"
#include "PageSoftware.h"
#include "PageStart.h"
#include "PageTransact.h"
#include "PageUnitAdmin.h"
#include "ProcessList.h"
#include "ProtocolLog.h"
#include "Reports.h"
#include "RestartPolicy.h"
#include "ResultCapture.h"
#include "SerialPorts.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "Shell.h"
#include "SimulatorLog.h"
#include "SoftwareProfile.h"
#include "SoftwareSelection.h"
#include "SoftwareSelectionView.h"
#include "ThreadCleanUp.h"
#include "TrayIcon.h"
#include "UnitDataImport.h"
#include "UnitLink.h"
#include "UnitRegistry.h"
#include "Version.h"
#include "WlanConfig.h"
#include "WorkshopGroup.h"
#include "XmlConnector.h"
// VaudisX, WEGOS, Volvo GDS
#include "FrmVaudisX.h"
#include "FrmVolvoGDS.h"
#include "FrmWEGOS.h"
#include "VaudisXConnector.h"
#include "VolvoConnector.h"
#include "VolvoSettingsView.h"
#include "WegosConnector.h"
#include "WegosSettingsView.h"
#include "XmlWebServiceView.h"
// Maximo/SAP ERP, DRACAR+, RAMOS
#include "DracarConnector.h"
#include "DracarSettingsView.h"
#include "MaximoConnector.h"
#include "MaximoSettingsView.h"
#include "RamosSettingsView.h"
#include "RamsoConnector.h"

Q_LOGGING_CATEGORY(lcStartup, "tarvex.startup")
namespace {

const QString WATCHDOG_EXE = QStringLiteral("Watchdog.exe");
constexpr int STATUS_PANELS = 5;
constexpr int CLOCK_PANEL = 4;
constexpr int WINDOW_WIDTH = 830;
constexpr int WINDOW_HEIGHT = 594;

} // namespace

TFormMain::TFormMain(TAppContext &context, TDataModule1 &dataModule, QWidget *parent)
    : QMainWindow(parent)
    , FContext(context)
    , FDataModule(dataModule)
    , FDatabaseBackup(new TDatabaseBackup(context, dataModule, this))
    , FTray(new TTrayIcon(this))
    , FLanguage(new TLanguageSwitcher(context.Paths().DirUserSpeechFiles, this))
    , FSelection(new TSoftwareSelection(context.Ini(), this))
    , FAdminLock(new TAdminLock(context.Ini(), context.Logger(), this))
{
    CreatePages();
    CreateStatusBar();
    CreateTimers();
    CreateShortcuts();
    CreateViews();
    CreateSerialLink();
    CreateXmlConnector();
    CreateMaximoConnector();
    CreateDracarConnector();
    CreateRamosConnector();
    CreateNetworkUnits();
    CreateSimulator();
    CreateVaudisXConnector();
    CreateWegosConnector();
    CreateVolvoConnector();
    CreateOverviewPages();
    FormCreate();
}

TFormMain::~TFormMain()
{
    // No load simulator thread may outlive the engines it feeds.
    FLoadSimulator->StopAll();
}

void TFormMain::CreatePages()
{
    TMonitorOutput &output = FContext.Output();
    FPages = new QTabWidget(this);
    FPageStart = new TPageStart(FPages);
    FPageConnection = new TPageConnection(FPages);
    FOrderList = new TOrderList(this);
    FOrderImport = new TOrderFileImport(FContext, *FOrderList, this);
    FPageOrders = new TPageOrders(*FOrderList, FPages);
    // The stored dispensings on the default connection of the database module.
    FDataView = new TDataView(FDataModule.ConnectionName(), this);
    FPageTransact = new TPageTransact(FContext, *FDataView, FPages);
    FPageTransact->SetProgrammstart([this] { return Programmstart(); });
    FPageProtocol = new TPageProtocol(FContext, FPages);
    FPageAdministration = new QTabWidget(FPages);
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
    for (int i = 0; i < FPages->count(); ++i)
        SetTabTag(FPages, i, 2001 + i);
    CreateAdministration();
    CreateEinstellung();

    FPageAdministration->addTab(FPageDatabase, QStringLiteral("Database"));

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
    connect(toggleLanguage, &QShortcut::activated, this, [this] { FFlagsView->ToggleGermanEnglish(); });
    auto *nextSoftware = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_F9), this);
    connect(nextSoftware, &QShortcut::activated, this, [this] {
        if (FPageDebugSettings->XmlTest()->isChecked())
            FSelectionView->SelectNextEntry();
    });
    auto *help = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(help, &QShortcut::activated, this, &TFormMain::OpenHelpPdf);
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(escape, &QShortcut::activated, this, &QWidget::close);
}

void TFormMain::FormCreate()
{
    FSelection->SetProgrammstart(true);
    FContext.Output().SetDebugMode(false);
    FWochentag = QDate::currentDate().dayOfWeek();

    TAppManager &manager = FContext.AppManager();
    manager.SetData(adName, QString::fromLatin1(PROGRAM_DATA_NAME));
    TSettings &settings = manager.Settings();
    settings.SetOnChangeSettings([this](const QString &key, const QString &oldValue, const QString &newValue) {
        FContext.Logger().Info(QStringLiteral("change settings key:") + key + QStringLiteral(" old:") + oldValue
            + QStringLiteral(" new:") + newValue);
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
    FSelection->Load();
    FPageSoftware->SetItemIndex(static_cast<int>(FSelection->TarvexSoftware()));

    FFileImportDirectory = ini.ReadString(QStringLiteral("Administration"), QStringLiteral("Network"));
    if (FFileImportDirectory.isEmpty() || !QFileInfo(FFileImportDirectory).isDir())
        FFileImportDirectory.clear();
    else if (!FFileImportDirectory.endsWith(QLatin1Char('/')) && !FFileImportDirectory.endsWith(QLatin1Char('\\')))
        FFileImportDirectory += QLatin1Char('/');
    FImportFolder->Edit()->setText(FFileImportDirectory);
    ApplySoftwareSelection();

    bool speechOk = false;
    const int sprache =
        ini.ReadString(QStringLiteral("SPEECH"), QStringLiteral("Speech"), QStringLiteral("0")).toInt(&speechOk);
    FLanguage->Sprachumschaltung(speechOk ? sprache : 0);
    FOrderList->SetFormat(OrderFormatFor(FSelection->TarvexSoftware()));
    FOrderList->SetDecimalSeparator(QLocale().decimalPoint().at(0));
    FOrderImport->SetSoftware(FSelection->TarvexSoftware());
    FReporting->SetSoftware(FSelection->TarvexSoftware());
    FPageDatabase->LoadSettings();

    FPages->setCurrentWidget(FPageStart);
    FPageAdministration->setCurrentWidget(FPagePassword);
    QComboBox *ports = FPageConnection->ComPort();
    ports->addItems(AvailableSerialPorts(ini.ReadString(QStringLiteral("COM"), QStringLiteral("Port"))));
    ports->setCurrentIndex(ports->count() > 0 ? 0 : -1);
    FPageConnection->Baudrate()->addItems({ QStringLiteral("9600"), QStringLiteral("19200"), QStringLiteral("38400") });
    FPageConnection->Baudrate()->setCurrentIndex(0);
    SelectStoredComPort();

    // Tabs of the design: the unit tab waits for the first show, the
    // diagnostic tabs for debug mode; the Orders tab follows the system.
    SetPageVisible(FPageOrders, SoftwareProfile(FSelection->TarvexSoftware()).Files);
    SetPageVisible(FPageMobidos, false);
    SetPageVisible(FPageMonitor, false);
    SetPageVisible(FPageNetwork, false);
    SetPageVisible(FPageDebug, false);
    SetPageVisible(FPageXml, false);
    FFlagsView->LoadCustomFlag();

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
    if (Programmstart() && !FNoDatabase)
        QTimer::singleShot(0, this, &TFormMain::FormShow);
}

void TFormMain::FormShow()
{
    if (!Programmstart() || FNoDatabase)
        return;
    FPageAdministration->setTabVisible(FPageAdministration->indexOf(FPageDebugSettings), FContext.Output().DebugMode());
    if (!ConnectDatabase()) {
        EnterNoDatabaseState();
        return;
    }
    FDataModule.CheckDatabaseSchema();
    FDebugSettings = TDebugSettings::Read(FContext.Ini());
    FPageDebugSettings->XmlTest()->setVisible(FDebugSettings.SectionExists);
    FPageDebugSettings->DebugStart()->setVisible(FDebugSettings.SectionExists);
    FPageDebugSettings->XmlTest()->setChecked(FDebugSettings.XmlTest);
    FPageDebugSettings->DebugStart()->setChecked(FDebugSettings.OnStart);
    LoadConfiguration();
    StartNetworkUnits();
    if (FDebugSettings.OnStart)
        FDebugModeView->Toggle();
    StartWatchdog();
    FSelection->SetProgrammstart(false);
    if (FSelection->TarvexSoftware() == pAutolineCSV)
        FTimerProgramStart->start();
    FPageStart->HelpButton()->setFocus();
    FTimerShowMainForm->start();
    // Start-up measurements and process-level tests wait for this line.
    qCInfo(lcStartup) << "main window ready";
}

bool TFormMain::ConnectDatabase() { return FDataModule.ConnectDatabase(FContext.Paths().DirUserDataDatabase); }

// --- Database: master-data tab, backup page, settings row, clean-up ---

void TFormMain::CreateDatabasePages()
{
    FPageEinstellung = new TPageEinstellung(FDataModule.MasterData(), FPages);
    FPageDatabase = new TPageDatabase(*FDatabaseBackup, FContext.Paths().DirUserDataDatabase, FPages);
    connect(&FDataModule, &TDataModule1::ConnectionError, this,
        [this](const QString &text) { QMessageBox::critical(this, QStringLiteral("PC Tarvex"), text); });
    connect(FDatabaseBackup, &TDatabaseBackup::BackupFolderMissing, this, [this] {
        FTray->ShowBalloon(QStringLiteral("PC Tarvex ") + QString::fromLatin1(TARVEX_RELEASE_TEXT),
            LanguageText(FContext.Paths().DirUserSpeechFiles, FLanguage->Landessprache(), 9060));
    });
}

void TFormMain::LoadSettingRow()
{
    // The edits are filled even when the row cannot be read.
    const TSettingRow row = FDataModule.MasterData().ReadSettingRow().value_or(TSettingRow {});
    XML_Url = row.Url;
    XML_User = row.Username;
    XML_Pass = row.Passwort;
    XML_SubSystemName = row.SubSystemName;
    XML_APIservice = row.APIservice;
    if (FXmlConnector) {
        const TXmlConnection connection { XML_Url, XML_User, XML_Pass, XML_SubSystemName, XML_APIservice };
        FXmlConnector->SetConnection(connection);
        FXmlView->ShowConnection(connection);
    }
    LoadRestConnectorSettings();
}

void TFormMain::StartCleanUp()
{
    if (FSelection->TarvexSoftware() != pAutolineCSV)
        return;
    auto *cleanUp = new TCleanUp;
    cleanUp->SetStartValues(FSelection->TarvexSoftware(),
        FContext.Paths().DirUserData + QStringLiteral("automaster.ini"), QDate::currentDate());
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
    LoadSettingRow();
    const TIniFile ini = FContext.Ini();
    const QString speech = FContext.Paths().DirUserSpeechFiles;
    const QString language = FLanguage->Landessprache();
    FPageEinstellung->SetButtonCaptions(LanguageText(speech, language, 1010), LanguageText(speech, language, 1020));
    FPageDatabase->SetDialogTexts(LanguageText(speech, language, 9040), LanguageText(speech, language, 9070));
    FPageEinstellung->SetSoftware(FSelection->TarvexSoftware());
    FPageEinstellung->SetExtendedFields(ini.ReadFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml")));
    TProtocolLog &protocol = FContext.ProtocolLog();
    protocol.SetSaveLog(ini.ReadFlag(QStringLiteral("FILE"), QStringLiteral("Log")));
    protocol.SetSaveLogAll(ini.ReadFlag(QStringLiteral("FILE"), QStringLiteral("LogAll")));

    FWorkshop->LoadWorkshopnumber();
    FFileExchange->Load();
    FGroups.EdvJa->setChecked(ini.ReadFlag(QStringLiteral("Administration"), QStringLiteral("EDV")));
    FWorkshop->ExtendedFields()->setChecked(
        ini.ReadFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml")));
    // The network timer and transfer rule as the selection applies it; the
    // flag is not written back while starting.
    FSelection->ApplyTransferRule(FGroups.EdvJa->isChecked());
    ConnectComPortAtStart();
    FAdminLock->ApplyAdminLock();
    LoadOrderList();
    if (!FOrderImport->ImportFilePath().isEmpty() && !FOrderImport->Running())
        FOrderImport->Start();
}

QString TFormMain::OrderListFile() const { return FContext.Paths().DirUserData + QStringLiteral("Ordernumber.txt"); }

void TFormMain::LoadOrderList()
{
    const QString workshop =
        FContext.Ini().ReadString(QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0000"));
    QString error;
    if (!FOrderList->LoadFromFile(OrderListFile(), workshop, &error) && !error.isEmpty())
        FContext.WriteErrorMessageToIniFile(error);
}

void TFormMain::SaveOrderList()
{
    QString error;
    if (!FOrderList->SaveToFile(OrderListFile(), &error))
        QMessageBox::critical(this, QStringLiteral("PC Tarvex"), error);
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

// The selection engine keeps the start-up flag: it is the one that must not
// write settings while the window is starting.
bool TFormMain::Programmstart() const { return FSelection->Programmstart(); }

TSoftware TFormMain::TarvexSoftware() const { return FSelection->TarvexSoftware(); }

void TFormMain::ApplySoftwareSelection() { FSelectionView->ApplySoftwareSelection(); }

void TFormMain::Sprachumschaltung() { FLanguage->Sprachumschaltung(FLanguage->Sprache()); }

void TFormMain::LanguageSwitched()
{
    const TButtonCaptions &captions = FLanguage->Captions();
    FPageConnection->ConnectButton()->setText(
        FPageConnection->ComPort()->isEnabled() ? captions.Connect : captions.Disconnect);
    FImportFolder->SetOkCaption(captions.Ok);
    FWorkshop->SetOkCaption(captions.Ok);
    FPageEinstellung->SetButtonCaptions(captions.Ok, captions.Save);
    QStringList dataTitles;
    for (int tag : TDataViewModel::TitleTags())
        dataTitles << FLanguage->Text(tag);
    FPageTransact->SetTitles(dataTitles);
}

void TFormMain::ApplySoftwareCaption()
{
    const QString caption = SoftwareCaption(FSelection->TarvexSoftware());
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
    FDataView->ClockTick(now.date());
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
    if (event->type() == QEvent::WindowStateChange && isMinimized() && FTray->Available()) {
        FTray->ShowBalloon(QString(), windowTitle());
        QTimer::singleShot(0, this, &QWidget::hide);
    }
}

void TFormMain::WriteErrorMessageToIniFile(const QString &message) { FContext.WriteErrorMessageToIniFile(message); }

void TFormMain::CloseWithoutQuestion()
{
    FCloseWithoutQuestion = true;
    close();
}

bool TFormMain::AskClose()
{
    if (FNoDatabase || FCloseWithoutQuestion)
        return true;
    const QString question = FLanguage->Message(100);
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
        FLoadSimulator->StopAll();
        FOrderImport->Stop();
        FTimerTime->stop();
        // In the no-database state the list was never loaded: saving it would
        // empty the stored one.
        if (!FNoDatabase)
            SaveOrderList();
        FDataModule.DisconnectDatabase();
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

void TFormMain::CreateAdministration()
{
    FPagePassword = new TPagePassword(FPageAdministration);
    FPageSoftware = new TPageSoftware(FPageAdministration);
    FPageSystem = new TGroupPage(FPageAdministration);
    FPageDebugSettings = new TPageDebugSettings(FPageAdministration);
    FPageAdministration->addTab(FPagePassword, QStringLiteral("Passwort"));
    FPageAdministration->addTab(FPageSoftware, QStringLiteral("Software"));
    FPageAdministration->addTab(FPageDebugSettings, QStringLiteral("Debug Settings"));
    FPageAdministration->addTab(FPageSystem, QStringLiteral("System"));
    SetTabTag(FPageAdministration, 0, 2020);
    SetTabTag(FPageAdministration, 1, 2021);
    SetTabTag(FPageAdministration, 2, 2022);
    FPageAdministration->setTabVisible(2, false);

    const TIniFile ini = FContext.Ini();
    connect(FPageDebugSettings->XmlTest(), &QCheckBox::toggled, this, [this, ini](bool on) {
        if (!Programmstart())
            TDebugSettings::WriteXmlTest(ini, on);
    });
    connect(FPageDebugSettings->DebugStart(), &QCheckBox::toggled, this, [this, ini](bool on) {
        if (!Programmstart())
            TDebugSettings::WriteOnStart(ini, on);
    });
}

void TFormMain::CreateEinstellung()
{
    FImportFolder = new TImportFolderGroup(FContext.Ini(), FPageConnection);
    FPageConnection->AddGroup(FImportFolder);
    connect(FImportFolder, &TImportFolderGroup::ImportFolderSaved, this,
        [this](const QString &folder) { FFileImportDirectory = folder; });
    connect(FImportFolder, &TImportFolderGroup::WriteFailed, this,
        [this](const QString &message) { QMessageBox::critical(this, QStringLiteral("PC Tarvex"), message); });

    // Two columns: file exchange on the left, release and DMS settings right.
    // They form the "System" page of the administration, beside the choice
    // of the system they configure.
    auto *columns = new QWidget(FPageSystem);
    auto *left = new QWidget(columns);
    auto *right = new QWidget(columns);
    new QVBoxLayout(left);
    new QVBoxLayout(right);
    left->layout()->setContentsMargins(0, 0, 0, 0);
    right->layout()->setContentsMargins(0, 0, 0, 0);
    auto *row = new QHBoxLayout(columns);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    FPageSystem->AddGroup(columns);
    FGroups = TSystemGroups::Create(FPageConnection, left, right);
    FWorkshop = new TWorkshopGroup(
        FContext.Ini(), [this] { return FSelection->TarvexSoftware(); }, [this] { return Programmstart(); }, left);
    static_cast<QVBoxLayout *>(left->layout())->insertWidget(1, FWorkshop);
    connect(FWorkshop, &TWorkshopGroup::WriteFailed, this,
        [this](const QString &message) { QMessageBox::critical(this, QStringLiteral("PC Tarvex"), message); });
    // A failed write of the selection is recorded like any other error; the
    // window goes on with the new selection.
    connect(FSelection, &TSoftwareSelection::WriteFailed, this, [this](const QString &key) {
        WriteErrorMessageToIniFile(QStringLiteral("cannot write [Administration] ") + key);
    });
    static_cast<QVBoxLayout *>(left->layout())->addStretch();
    static_cast<QVBoxLayout *>(right->layout())->addStretch();
}

void TFormMain::CreateViews()
{
    TSoftwareSelectionView::TWidgets widgets { FPageSoftware, FGroups, FImportFolder, FWorkshop, FPages, FPageOrders,
        FPageXml };
    FSelectionView = new TSoftwareSelectionView(*FSelection, widgets, FContext.Output(), *FLanguage, this);
    connect(FSelectionView, &TSoftwareSelectionView::CaptionChanged, this, &TFormMain::ApplySoftwareCaption);
    connect(FSelectionView, &TSoftwareSelectionView::LayoutChanged, this, &TFormMain::RecomputeTabWidth);
    connect(FSelectionView, &TSoftwareSelectionView::DataGridChanged, FPageTransact, &TPageTransact::SetDataGrid);
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FDataView, &TDataView::SetSoftware);
    // The order list: its size decides the question on a switch, a confirmed
    // switch empties it, and the new system decides its format and import.
    FSelection->SetOrderCount([this] { return FOrderList->Count(); });
    connect(FSelection, &TSoftwareSelection::ClearOrdersRequested, FOrderList, &TOrderList::Clear);
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, this, [this](TSoftware software) {
        FOrderList->SetFormat(OrderFormatFor(software));
        FOrderImport->SetSoftware(software);
    });
    connect(FSelectionView, &TSoftwareSelectionView::FileImportRequested, this, [this](bool allowed) {
        if (!allowed)
            FOrderImport->Stop();
        else if (!FOrderImport->ImportFilePath().isEmpty() && !FOrderImport->Running())
            FOrderImport->Start();
    });
    FSelection->SetConfirmSwitch([this] {
        return QMessageBox::warning(this, QStringLiteral("PC Tarvex ") + QString::fromLatin1(TARVEX_RELEASE_TEXT),
                   FLanguage->Message(110), QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    });

    FAdminLockView = new TAdminLockView(*FAdminLock, FPageStart, FPagePassword, *FLanguage, FPages, this);
    for (QWidget *control : std::initializer_list<QWidget *> { FPageConnection->ConnectButton(), FImportFolder->Edit(),
             FImportFolder->SelectButton(), FImportFolder->SaveButton(), FGroups.ExportEdit, FGroups.ExportSelect,
             FGroups.ExportSave })
        FAdminLockView->AddProtectedControl(control);
    FAdminLockView->AddProtectedControl(FPageOrders->DeleteButton());
    FAdminLockView->AddProtectedTab(FPageEinstellung);
    FAdminLockView->AddProtectedTab(FPageProtocol);
    FAdminLockView->AddProtectedTab(FPageAdministration);
    FAdminLockView->SetVismaOption(FGroups.VismaOnlyOrderNumbers, [this] { return FSelection->TarvexSoftware(); });
    FAdminLockView->SetImportFolder(FImportFolder, [this] { return FSelection->TarvexSoftware(); });
    connect(FAdminLockView, &TAdminLockView::LayoutChanged, this, &TFormMain::RecomputeTabWidth);
    connect(FAdminLockView, &TAdminLockView::WriteFailed, this,
        [this](const QString &message) { QMessageBox::critical(this, QStringLiteral("PC Tarvex"), message); });
    connect(FPages, &QTabWidget::currentChanged, this, [this] {
        if (FPages->currentWidget() == FPageConnection) {
            FImportFolder->Edit()->setText(FFileImportDirectory);
            FAdminLockView->ConnectionTabShown();
        }
    });

    TDebugModeView::TWidgets debug { this, FPages, FPageStart, FPageMonitor, FPageNetwork, FPageDebug,
        FPageAdministration, FPageDebugSettings };
    FDebugModeView = new TDebugModeView(FContext.Output(), debug, this);
    FDebugModeView->SetDebugSectionExists([this] { return FContext.Ini().SectionExists(QStringLiteral("DEBUG")); });
    FDebugModeView->SetUdpActive([this] { return FNetworkUnits->Connected(); });
    connect(FDebugModeView, &TDebugModeView::LayoutChanged, this, &TFormMain::RecomputeTabWidth);
    connect(FPageStart, &TPageStart::LogoDoubleClicked, FDebugModeView, &TDebugModeView::Toggle);

    FFlagsView =
        new TLanguageFlagsView(FPageStart, *FLanguage, FContext.Ini(), FContext.Paths().DirUserSpeechFiles, this);
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, this, &TFormMain::LanguageSwitched);
}

// ---- serial controller bus ----------------------------------------------------

void TFormMain::CreateSerialLink()
{
    // The engine works on the database module's own connection.
    FFormVerbindung = new TFormVerbindung(FContext, FDataModule.ConnectionName(), this);
    connect(FPageConnection->ConnectButton(), &QPushButton::clicked, this, &TFormMain::ButtonSaveComConnectionClick);
    connect(FFormVerbindung, &TFormVerbindung::PortOpened, this, [this] { ShowComConnected(true); });
    connect(FFormVerbindung, &TFormVerbindung::DatenAktualisieren, FDataView, &TDataView::DatenAktualisieren);
    connect(FPageDebug, &TPageDebug::SendTelegramRequested, FFormVerbindung,
        [this](const QString &telegram) { FFormVerbindung->DataTelegram(telegram, true); });
    FOrderLookup = std::make_unique<TOrderListLookup>(*FOrderList);
    FFormVerbindung->SetOrderLookup(FOrderLookup.get());
    FConnectorRouter = std::make_unique<TConnectorRouter>();
    FFormVerbindung->SetOrderRequestDispatcher(FConnectorRouter.get());
    // A double-click on a stored record sends it again through its system's connector.
    connect(FDataView, &TDataView::ResendRequested, this,
        [this](TSoftware software, const QSqlRecord &record) { FConnectorRouter->Resend(software, record); });
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FFormVerbindung, &TFormVerbindung::SetTarvexSoftware);
    connect(FSelection, &TSoftwareSelection::NetworkTimerRequested, FFormVerbindung,
        &TFormVerbindung::SetNetworkTimerEnabled);
    connect(FSelection, &TSoftwareSelection::TransferFlagChanged, FFormVerbindung, &TFormVerbindung::SetTransmitToEDP);
    CreateDispensingReporting();
    // A reopened database (restore) needs freshly prepared statements; a
    // backup or restore needs a quiet bus.
    connect(
        &FDataModule, &TDataModule1::ConnectionChanged, FFormVerbindung, &TFormVerbindung::DatabaseConnectionChanged);
    connect(FDatabaseBackup, &TDatabaseBackup::PollingPauseRequested, FFormVerbindung, &TFormVerbindung::PausePolling);
    connect(
        FDatabaseBackup, &TDatabaseBackup::PollingResumeRequested, FFormVerbindung, &TFormVerbindung::ResumePolling);
    connect(&FDataModule, &TDataModule1::LanguageUpdated, this, &TFormMain::Sprachumschaltung);
}

// A stored dispensing goes on to the DMS: the data file at once, or the
// selected system's export or transfer timer.
void TFormMain::CreateDispensingReporting()
{
    FReporting = new TDispensingReporting(FContext, *FOrderList, FDataModule.ConnectionName(), this);
    FOrderImport->SetQualityLookup(QualityLookupFromDatabase(FDataModule.ConnectionName()));
    TResultCapture &capture = FFormVerbindung->Capture();
    connect(&capture, &TResultCapture::DataProtokollExport, FReporting,
        [this](const TCapturedDispensing &record) { FReporting->DataProtokollExport(record); });
    connect(&capture, &TResultCapture::ExportKick, FReporting, &TDispensingReporting::Kick);
    connect(FFormVerbindung, &TFormVerbindung::ExportTimerFired, FReporting, &TDispensingReporting::EnsureRunning);
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FReporting, &TDispensingReporting::SetSoftware);
    connect(FSelection, &TSoftwareSelection::TransferFlagChanged, FReporting, &TDispensingReporting::SetTransmitToEDP);

    FFileExchange = new TFileExchangeSettings(
        FGroups, FContext.Ini(), FReporting->ExportDirectory(), [this] { return FSelection->TarvexSoftware(); },
        [this] { return Programmstart(); }, this);
    connect(FFileExchange, &TFileExchangeSettings::WriteFailed, this,
        [this](const QString &message) { QMessageBox::critical(this, QStringLiteral("PC Tarvex"), message); });
    connect(FWorkshop, &TWorkshopGroup::WorkshopnumberStored, FFileExchange, &TFileExchangeSettings::ShowPreview);
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FFileExchange, &TFileExchangeSettings::ShowPreview);
}

// ---- XML web-service DMS ------------------------------------------------------

void TFormMain::CreateXmlConnector()
{
    FXmlConnector = new TXmlConnector(FContext, FDataModule.ConnectionName(), this);
    FXmlConnector->RegisterWith(*FConnectorRouter);
    FXmlConnector->AttachSerialLink(*FFormVerbindung);
    FXmlConnector->SetSoftware(FSelection->TarvexSoftware());
    FXmlConnector->SetTest(TDebugSettings::Read(FContext.Ini()).XmlTest);
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FXmlConnector, &TXmlConnector::SetSoftware);
    connect(FSelection, &TSoftwareSelection::TransferFlagChanged, FXmlConnector, &TXmlConnector::SetTransferData);
    FXmlView = new TXmlWebServiceView({ FGroups.UrlEdit, FGroups.UserEdit, FGroups.PasswordEdit, FGroups.SubSystemEdit,
                                          FGroups.ApiService, FGroups.AliveTest, FGroups.AliveResult },
        *FXmlConnector, this);
    // Values of a passed alive test are in effect until the program ends.
    connect(FXmlConnector, &TXmlConnector::ConnectionAccepted, this, [this](const TXmlConnection &c) {
        XML_Url = c.Url;
        XML_User = c.Username;
        XML_Pass = c.Password;
        XML_SubSystemName = c.SubSystemName;
        XML_APIservice = c.APIservice;
    });
}

// ---- Maximo/SAP ERP, DRACAR+, RAMOS ----------------------------------------------

void TFormMain::CreateMaximoConnector()
{
    const bool test = TDebugSettings::Read(FContext.Ini()).XmlTest;
    FMaximoConnector = new TMaximoConnector(
        FContext, [this] { return FXmlConnector->Connection(); }, this, &FXmlConnector->Network());
    FMaximoConnector->RegisterWith(*FConnectorRouter);
    FMaximoConnector->AttachSerialLink(*FFormVerbindung);
    FMaximoConnector->AttachNetworkUnits(*FNetworkUnits);
    FMaximoConnector->SetTest(test);
    FMaximoView = new TMaximoSettingsView({ FGroups.Qnt, FGroups.WebService, FGroups.UrlEdit, FGroups.UserEdit,
                                              FGroups.PasswordEdit, FGroups.ApiService },
        *FMaximoConnector, FContext, FDataModule.ConnectionName(), this);
    FMaximoView->SetCurrentConnection([this] { return FXmlConnector->Connection(); });
    FMaximoView->ShowStoredValues();
    FMaximoView->SetSoftware(FSelection->TarvexSoftware());
    FPageXml->AddButton(FMaximoView->ButtonMaximoTest());
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FMaximoView, &TMaximoSettingsView::SetSoftware);
    // The saved access data are in effect at once for every web-service system.
    connect(FMaximoView, &TMaximoSettingsView::ConnectionSaved, this, [this](const TXmlConnection &c) {
        XML_Url = c.Url;
        XML_User = c.Username;
        XML_Pass = c.Password;
        XML_SubSystemName = c.SubSystemName;
        XML_APIservice = c.APIservice;
        FXmlConnector->SetConnection(c);
        FXmlView->ShowConnection(c);
    });
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, FMaximoView,
        [this] { FMaximoView->SetButtonCaptions(FLanguage->Captions().Ok, FLanguage->Captions().Save); });
}

void TFormMain::CreateDracarConnector()
{
    FDracarConnector = new TDracarConnector(
        FContext, FDataModule.ConnectionName(), [this] { return FXmlConnector->Connection(); }, this,
        &FXmlConnector->Network());
    FDracarConnector->RegisterWith(*FConnectorRouter);
    FDracarConnector->AttachSerialLink(*FFormVerbindung);
    FDracarConnector->AttachNetworkUnits(*FNetworkUnits);
    FDracarConnector->SetTest(TDebugSettings::Read(FContext.Ini()).XmlTest);
    FReporting->SetTransferHandler(pDracar, FDracarConnector->TransferHandler());
    FDracarView = new TDracarSettingsView(FGroups.Dracar, *FDracarConnector, this);
    SetTag(FDracarView->CheckBoxDracarUser(), 6708);
    FDracarView->ShowStoredValues();
    FDracarView->SetSoftware(FSelection->TarvexSoftware());
    FPageXml->AddButton(FDracarView->ButtonDracarTest());
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FDracarView, &TDracarSettingsView::SetSoftware);
    connect(FDracarView, &TDracarSettingsView::WriteFailed, this, &TFormMain::WriteErrorMessageToIniFile);
}

void TFormMain::CreateRamosConnector()
{
    FRamsoConnector = new TRamsoConnector(FContext, FDataModule.ConnectionName(), this, &FXmlConnector->Network());
    FRamsoConnector->RegisterWith(*FConnectorRouter);
    FRamsoConnector->AttachSerialLink(*FFormVerbindung);
    FRamsoConnector->AttachNetworkUnits(*FNetworkUnits);
    FReporting->SetTransferHandler(pRamos, FRamsoConnector->TransferHandler());
    FRamosView = new TRamosSettingsView(FGroups.Ramos, *FRamsoConnector, this);
    FRamosView->ShowStoredValues();
    connect(FRamosView, &TRamosSettingsView::WriteFailed, this, &TFormMain::WriteErrorMessageToIniFile);
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, FRamosView,
        [this] { FRamosView->SetButtonCaptions(FLanguage->Captions().Ok, FLanguage->Captions().Save); });
}

// ---- VaudisX, WEGOS and Volvo GDS ---------------------------------------------

namespace {

// Opens a connector window at the top-left corner or closes it again.
void ToggleWindow(QWidget *window)
{
    if (window->isVisible()) {
        window->hide();
        return;
    }
    window->move(0, 0);
    window->show();
    window->raise();
}

TFormVTQ_Simulator::TStep SimulatorStepOf(TFormVaudisX::TSimulationStep step)
{
    switch (step) {
    case TFormVaudisX::SimSerialOrder:
        return TFormVTQ_Simulator::StepKmx3Release;
    case TFormVaudisX::SimSerialSave:
        return TFormVTQ_Simulator::StepKmx3Save;
    case TFormVaudisX::SimLanOrder:
        return TFormVTQ_Simulator::StepVtqCheck;
    case TFormVaudisX::SimLanRelease:
        return TFormVTQ_Simulator::StepVtqRelease;
    case TFormVaudisX::SimLanSave:
        break;
    }
    return TFormVTQ_Simulator::StepVtqSave;
}

} // namespace

void TFormMain::CreateVaudisXConnector()
{
    FVaudisX = new TVaudisXConnector(FContext, FDataModule.ConnectionName(), this);
    FVaudisX->RegisterWith(*FConnectorRouter);
    FVaudisX->AttachSerialLink(*FFormVerbindung);
    FVaudisX->AttachNetworkUnits(*FNetworkUnits);
    FVaudisX->AttachAliveTest(*FXmlConnector);
    FVaudisX->SetSoftware(FSelection->TarvexSoftware());
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FVaudisX, &TVaudisXConnector::SetSoftware);
    connect(FXmlConnector, &TXmlConnector::ConnectionAccepted, FVaudisX, &TVaudisXConnector::SetConnection);
    FFormVaudisX = new TFormVaudisX(*FVaudisX, this);
    FFormVaudisX->hide();
    connect(FGroups.VaudisXAdmin, &QPushButton::clicked, this, [this] { ToggleWindow(FFormVaudisX); });
    connect(FFormVaudisX, &TFormVaudisX::SimulatorToggleRequested, FFormVTQ_Simulator,
        &TFormVTQ_Simulator::ToggleSimulator);
    connect(FFormVaudisX, &TFormVaudisX::SimulationRequested, FFormVTQ_Simulator,
        [this](TFormVaudisX::TSimulationStep step, const QString &order, const QString &quantity,
            const QString &position) {
            FFormVTQ_Simulator->Play(SimulatorStepOf(step), TSimOrder { order, quantity, position });
        });
}

void TFormMain::CreateWegosConnector()
{
    FWegos = new TWegosConnector(FContext, FDataModule.ConnectionName(), this);
    FWegos->RegisterWith(*FConnectorRouter);
    FWegos->AttachSerialLink(*FFormVerbindung);
    FWegos->AttachNetworkUnits(*FNetworkUnits);
    FWegos->SetSoftware(FSelection->TarvexSoftware());
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FWegos, &TWegosConnector::SetSoftware);
    if (QLayout *layout = FGroups.Wegos->layout())
        layout->addWidget(new TWegosSettingsView(*FWegos, FGroups.Wegos));
    FFormWEGOS = new TFormWEGOS(*FWegos, this);
    FFormWEGOS->hide();
    connect(FGroups.WegosDebug, &QPushButton::clicked, this, [this] { ToggleWindow(FFormWEGOS); });
}

void TFormMain::CreateVolvoConnector()
{
    FVolvo = new TVolvoConnector(FContext, FDataModule.ConnectionName(), this);
    FVolvo->RegisterWith(*FConnectorRouter);
    FVolvo->AttachSerialLink(*FFormVerbindung);
    FVolvo->AttachNetworkUnits(*FNetworkUnits);
    FVolvo->SetSoftware(FSelection->TarvexSoftware());
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, FVolvo, &TVolvoConnector::SetSoftware);
    auto *settings = new TVolvoSettingsView(*FVolvo, FGroups.Volvo);
    if (QLayout *layout = FGroups.Volvo->layout())
        layout->addWidget(settings);
    FFormVolvo = new TFormVOLVO_GDS(*FVolvo, this);
    FFormVolvo->hide();
    connect(FGroups.VolvoMenu, &QPushButton::clicked, this, [this] { ToggleWindow(FFormVolvo); });
    connect(FFormVolvo, &TFormVOLVO_GDS::SimulatorToggleRequested, FFormVTQ_Simulator,
        &TFormVTQ_Simulator::ToggleSimulator);
    connect(FFormVolvo, &TFormVOLVO_GDS::SimulationRequested, FFormVTQ_Simulator,
        [this](const TFormVOLVO_GDS::TSimulation &s) {
            FFormVTQ_Simulator->PlayUnit(s.Dispensing, TSimOrder { s.Order, s.Quantity, s.Pos },
                TSimUnit { s.Branch, s.Pos, QString(), s.Partoperation });
        });
}

// The web-service row is read with the database: VaudisX uses the XML access
// values, WEGOS and Volvo GDS their own meaning of the same columns.
void TFormMain::LoadRestConnectorSettings()
{
    if (FVaudisX)
        FVaudisX->SetConnection({ XML_Url, XML_User, XML_Pass, XML_SubSystemName, XML_APIservice });
    if (FWegos)
        FWegos->ReadWegosConfiguration();
    if (FVolvo && FVolvo->DisplayAliveTestData()) {
        if (auto *view = FGroups.Volvo->findChild<TVolvoSettingsView *>())
            view->ShowSettings(FVolvo->Settings());
    }
}

void TFormMain::SelectStoredComPort()
{
    const TIniFile ini = FContext.Ini();
    const int port =
        FPageConnection->ComPort()->findText(ini.ReadString(QStringLiteral("COM"), QStringLiteral("Port")));
    if (port >= 0)
        FPageConnection->ComPort()->setCurrentIndex(port);
    const int baud =
        FPageConnection->Baudrate()->findText(ini.ReadString(QStringLiteral("COM"), QStringLiteral("Baudrate")));
    if (baud >= 0)
        FPageConnection->Baudrate()->setCurrentIndex(baud);
}

void TFormMain::ConnectComPortAtStart()
{
    const TIniFile ini = FContext.Ini();
    // Network timer and transfer flag arrive through the selection's rule
    // (applied just before); the engine needs the system for its texts.
    FFormVerbindung->SetTarvexSoftware(FSelection->TarvexSoftware());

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
    const TButtonCaptions &captions = FLanguage->Captions();
    FPageConnection->ConnectButton()->setText(connected ? captions.Disconnect : captions.Connect);
}

// ---- network dispensing units -------------------------------------------------

void TFormMain::CreateNetworkUnitPages()
{
    // The engine works on the database module's connection; it exists before
    // the pages because they show its models.
    FNetworkUnits = new TNetworkUnits(FContext, FDataModule.ConnectionName(), this);
    FPageMobidos = new TPageMobidos(*FNetworkUnits, FPages);
    FPageNetwork =
        new TPageNetwork(new TMonitorView(FContext.Output().NetworkModel(), true), FNetworkUnits->Pending(), FPages);
}

void TFormMain::CreateNetworkUnits()
{
    TNetworkUnits &units = *FNetworkUnits;
    FPageUnitAdmin = new TPageUnitAdmin(FPageAdministration);
    FPageAdministration->addTab(FPageUnitAdmin, QStringLiteral("Abgabeeinheit"));
    FNetworkUnitsView =
        new TNetworkUnitsView(units, FContext.Output(), { FPages, FPageUnitAdmin, FPageMobidos, FPageNetwork }, this);
    connect(FNetworkUnitsView, &TNetworkUnitsView::LayoutChanged, this, &TFormMain::RecomputeTabWidth);
    connect(FPageUnitAdmin->ButtonConfigWLAN(), &QPushButton::clicked, this, &TFormMain::ButtonConfigWLANClick);

    units.SetReleaseDecision(&FFormVerbindung->ReleaseDecision());
    units.SetOrderLookup(FOrderLookup.get());
    units.SetDispatcher(FConnectorRouter.get());
    FXmlConnector->AttachNetworkUnits(units);
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, this, [this](TSoftware software) {
        FNetworkUnits->SetSoftware(software);
        FPageMobidos->SetSoftware(software);
    });
    connect(FSelection, &TSoftwareSelection::TransferFlagChanged, this,
        [this](bool on) { FNetworkUnits->SetTransmitToEDP(on); });
    // A stored unit record restarts the same export timer as a bus record.
    connect(&units.Records(), &TNetworkRecords::ExportKick, &FFormVerbindung->Capture(), &TResultCapture::ExportKick);
    // Unit data files imported on the Transact tab enter as the units' packets.
    FPageTransact->SetUnitDataImport(new TUnitDataImport(
        FContext,
        [this](const TUnitPacket &packet, const QString &clientIp) {
            FNetworkUnits->GetOrderDataFromThread(packet, clientIp);
        },
        this));
    // A unit's record reaches the data file like a controller's.
    connect(&units.Records(), &TNetworkRecords::DataProtokollExport, FReporting,
        [this](const TDispensingRecord &record) { FReporting->DataFile().DataProtokollExport(record); });
    connect(
        &units.Records(), &TNetworkRecords::DatenAktualisieren, FFormVerbindung, &TFormVerbindung::DatenAktualisieren);

    FPageMobidos->SetGerman([this] { return FLanguage->Sprache() == 0; });
    FPageMobidos->SetConfirm([this](const QString &question) {
        return QMessageBox::warning(this, QStringLiteral("PC Tarvex ") + QString::fromLatin1(TARVEX_RELEASE_TEXT),
                   question, QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    });
    FAdminLockView->AddProtectedControl(FPageMobidos->UnitControls());
    FAdminLockView->AddProtectedControl(FPageUnitAdmin->GroupBoxUDP());
    FAdminLockView->AddProtectedControl(FPageUnitAdmin->GroupBoxMobidosWLAN());
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, this, [this] {
        QStringList captions;
        for (int number : { 8200, 8210, 8160, 4050, 8170, 8180, 8000, 8190 })
            captions.append(FLanguage->Text(number));
        FNetworkUnits->Registry().SetCaptions(captions);
        FPageMobidos->SetButtonCaptions(FLanguage->Captions().Ok, FLanguage->Captions().Save);
    });
}

void TFormMain::StartNetworkUnits()
{
    FNetworkUnits->SetSoftware(FSelection->TarvexSoftware());
    FPageMobidos->SetSoftware(FSelection->TarvexSoftware());
    FNetworkUnitsView->ApplyStoredSwitch();
}

void TFormMain::ButtonConfigWLANClick()
{
    const quint8 key =
        WlanKeyFromSetting(FContext.Ini().ReadString(QStringLiteral("NETWORK"), QStringLiteral("WlanKey")));
    TFormConfigWLAN dialog(
        key, [this](int number) { return FLanguage->Text(number); }, this);
    dialog.SetStartValues(FNetworkUnits->Link().ServerIP());
    dialog.exec();
}

// ---- device simulator ---------------------------------------------------------

void TFormMain::CreateSimulator()
{
    FDeviceSimulator = new TDeviceSimulator(*FFormVerbindung, *FNetworkUnits, FDataModule.MasterData(), this);
    FSimulatorLog = new TSimulatorLog(this);
    FLoadSimulator = new TLoadSimulator(
        FContext, [this](const QString &telegram) { FFormVerbindung->DataTelegram(telegram, true); }, this);
    // A window of its own, created hidden; it keeps its values while hidden.
    FFormVTQ_Simulator = new TFormVTQ_Simulator(*FDeviceSimulator, *FSimulatorLog, this);
    FDebugSimulatorPanel = new TDebugSimulatorPanel(*FLoadSimulator, FPageDebug);
    FPageDebug->AddToolPanel(FDebugSimulatorPanel);
    FDebugSimulatorPanel->SetTestButtonVisible(TDebugSettings::Read(FContext.Ini()).TestButton);
    connect(FDebugSimulatorPanel, &TDebugSimulatorPanel::SimulatorRequested, FFormVTQ_Simulator,
        &TFormVTQ_Simulator::ToggleSimulator);
    connect(FDebugSimulatorPanel, &TDebugSimulatorPanel::GenerateDispensingDataRequested, FDeviceSimulator,
        [this] { FDeviceSimulator->GenerateDispensingData(); });
}

void TFormMain::CreateOverviewPages()
{
    auto *reports = new TReports(FDataModule.ConnectionName(), this);
    reports->SetSoftwareSource([this] { return FSelection->TarvexSoftware(); });
    connect(FFormVerbindung, &TFormVerbindung::DatenAktualisieren, reports, &TReports::ScheduleRefresh);
    connect(&FDataModule, &TDataModule1::ConnectionChanged, reports, &TReports::DatabaseConnectionChanged);
    connect(FDatabaseBackup, &TDatabaseBackup::PollingPauseRequested, reports, &TReports::SuspendDatabase);
    connect(FDatabaseBackup, &TDatabaseBackup::BackupFinished, reports, &TReports::ResumeDatabase);
    connect(FDatabaseBackup, &TDatabaseBackup::RestoreFinished, reports, &TReports::ResumeDatabase);
    auto *overview = new TOverviewState(this);
    overview->AttachBus(*FFormVerbindung);
    overview->AttachUnits(*FNetworkUnits);

    auto *pageOverview = new TPageOverview(*overview, *reports, FPages);
    auto *pageReports = new TPageReports(*reports, FPages);
    const auto text = [this](int number) { return FLanguage->Text(number); };
    pageOverview->SetTextSource(text);
    pageReports->SetTextSource(text);
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, pageOverview, &TPageOverview::Retranslate);
    connect(FLanguage, &TLanguageSwitcher::LanguageSwitched, pageReports, &TPageReports::Retranslate);
    InsertTaggedTab(FPages, 0, pageOverview, QStringLiteral("Übersicht"), 2013);
    InsertTaggedTab(FPages, FPages->indexOf(FPageTransact) + 1, pageReports, QStringLiteral("Auswertung"), 2014);
}
