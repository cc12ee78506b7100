#include "Hub.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include "AppContext.h"
#include "AppManager.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DailyRestart.h"
#include "DataFileRecord.h"
#include "DataFolder.h"
#include "DatabaseBackup.h"
#include "DebugSettings.h"
#include "DeliveryCounts.h"
#include "DispensingReporting.h"
#include "DmsHealth.h"
#include "DracarConnector.h"
#include "FrmDataModul.h"
#include "FrmVerbindung.h"
#include "Logger.h"
#include "MasterData.h"
#include "MaximoConnector.h"
#include "NetworkRecords.h"
#include "NetworkUnits.h"
#include "OrderFileImport.h"
#include "OrderList.h"
#include "OrderListLookup.h"
#include "OverviewState.h"
#include "ProcessList.h"
#include "ProtocolLog.h"
#include "RamsoConnector.h"
#include "RecordDelivery.h"
#include "Reports.h"
#include "RestartHandover.h"
#include "RestoreHold.h"
#include "ResultCapture.h"
#include "ResultStore.h"
#include "SerialPorts.h"
#include "SettingStore.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "Shell.h"
#include "SoftwareProfile.h"
#include "ThreadCleanUp.h"
#include "UnitComDecoder.h"
#include "UnitLink.h"
#include "VaudisXConnector.h"
#include "Version.h"
#include "VolvoConnector.h"
#include "WegosConnector.h"
#include "XmlConnector.h"

Q_LOGGING_CATEGORY(lcHub, "tarvex.hub")

namespace {

const QString ADMINISTRATION = QStringLiteral("Administration");
const QString WATCHDOG_EXE = QStringLiteral("Watchdog.exe");
// Message 110: orders are listed; switch the system anyway?
constexpr int MESSAGE_SWITCH_WITH_ORDERS = 110;

QString WithSlash(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

THub::THub(TAppContext &context, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FDataModule(std::make_unique<TDataModule1>(context))
    , FBackup(new TDatabaseBackup(context, *FDataModule, this))
    , FSelection(new TSoftwareSelection(context.Ini(), this))
    , FOrders(new TOrderList(this))
    , FOrderImport(new TOrderFileImport(context, *FOrders, this))
    , FOrderLookup(std::make_unique<TOrderListLookup>(*FOrders))
    , FBus(new TFormVerbindung(context, FDataModule->ConnectionName(), this))
    , FRouter(std::make_unique<TConnectorRouter>())
    , FReporting(new TDispensingReporting(context, *FOrders, FDataModule->ConnectionName(), this))
    , FUnits(new TNetworkUnits(context, FDataModule->ConnectionName(), this))
    , FHealth(new TDmsHealth(this))
    , FDailyRestart(new TDailyRestart(context.Logger(), this))
    , FTimerProgramStart(new QTimer(this))
    , FLauncher([](const QString &program, const QStringList &arguments) { return StartProgram(program, arguments); })
{
    connect(FDailyRestart, &TDailyRestart::RestartDue, this, &THub::RestartApplication);
    // Autoline CSV: the clean-up of automaster.ini runs once, a while after
    // the start, when the program has settled.
    FTimerProgramStart->setSingleShot(true);
    connect(FTimerProgramStart, &QTimer::timeout, this, &THub::StartCleanUp);

    FBus->SetOrderLookup(FOrderLookup.get());
    FBus->SetOrderRequestDispatcher(FRouter.get());
    FSelection->SetOrderCount([this] { return FOrders->Count(); });
    FSelection->SetConfirmSwitch([this] { return Ask(MESSAGE_SWITCH_WITH_ORDERS); });
    connect(FSelection, &TSoftwareSelection::ClearOrdersRequested, FOrders, &TOrderList::Clear);
    connect(FSelection, &TSoftwareSelection::SoftwareChanged, this, &THub::ApplySoftware);
    connect(FSelection, &TSoftwareSelection::NetworkTimerRequested, FBus, &TFormVerbindung::SetNetworkTimerEnabled);
    connect(FSelection, &TSoftwareSelection::TransferFlagChanged, this, &THub::ApplyTransfer);
    connect(FSelection, &TSoftwareSelection::WriteFailed, this, [this](const QString &key) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("cannot write [Administration] ") + key);
        emit WriteFailed(QStringLiteral("TarvexFile.ini: [Administration] ") + key);
    });

    WireDatabase();
    // A data-file line carries the quantity in its end report's unit: a LAN
    // unit and a KMX III count millilitres, a KMX II by the Tarvex 1000
    // option. With the option on, a line kept from before the start waits
    // until its controller has answered (or the wait is over: the option is
    // made for KMX II buses).
    FReporting->Outbox().SetQuantityUnit([this](const QString &kmx) {
        if (IsUnitKmx(kmx) || kmx.isEmpty() || !Tarvex1000())
            return 1000;
        const int generation = FBus->ControllerGeneration(AddressNumber(kmx.at(0)));
        if (generation == 3)
            return 1000;
        if (generation == 0 && !(FSinceStart.isValid() && FSinceStart.hasExpired(GENERATION_WAIT.count())))
            return 0;
        return QuantityDivisor(true);
    });
    WireReporting();
    WireUnits();
    new TRestoreHold(FContext, *FBackup, *FUnits, *FReporting, this);
    CreateConnectors();
    CreateReports();
}

THub::~THub()
{
    // The engines own timers and sockets on this thread; the database module
    // is the last to go, after every engine that holds its statements.
    FConnectors.clear();
}

// ---- composition ------------------------------------------------------------

void THub::WireDatabase()
{
    TDataModule1 &module = *FDataModule;
    connect(&module, &TDataModule1::ConnectionError, this, [this](const QString &text) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("DATABASE: ") + text);
        emit DatabaseError(text);
    });
    // Every holder of prepared statements follows a reopened connection
    // (restore): the old handles are gone.
    connect(&module, &TDataModule1::ConnectionChanged, FBus, &TFormVerbindung::DatabaseConnectionChanged);
    connect(&module, &TDataModule1::ConnectionChanged, FUnits, &TNetworkUnits::DatabaseConnectionChanged);
    // A backup or restore needs a quiet bus; it goes on afterwards whatever
    // became of the copy.
    connect(FBackup, &TDatabaseBackup::PollingPauseRequested, FBus, &TFormVerbindung::PausePolling);
    connect(FBackup, &TDatabaseBackup::PollingResumeRequested, FBus, &TFormVerbindung::ResumePolling);
    FOrderImport->SetQualityLookup(QualityLookupFromDatabase(module.ConnectionName()));
}

// One delivery stores the finished dispensings of the bus and the units; a
// stored one goes on to the DMS: the data file at once, or the selected
// system's export or transfer timer.
void THub::WireReporting()
{
    FDeliveryStore = std::make_unique<TResultStore>(FDataModule->ConnectionName());
    FDelivery = new TRecordDelivery(FContext, *FDeliveryStore, this);
    FDelivery->SetReporting(FReporting);
    FDelivery->SetResend([this](TSoftware software) { return FRouter->HasResend(software); },
        [this](TSoftware software, const QSqlRecord &row) { FRouter->Resend(software, row); });
    // Its statements follow a reopened connection (restore) too.
    connect(
        FDataModule.get(), &TDataModule1::ConnectionChanged, FDelivery, [this] { FDeliveryStore->ResetStatements(); });
    FBus->Capture().SetDelivery(FDelivery);
}

void THub::WireUnits()
{
    TNetworkUnits &units = *FUnits;
    units.SetReleaseDecision(&FBus->ReleaseDecision());
    units.SetOrderLookup(FOrderLookup.get());
    units.SetDispatcher(FRouter.get());
    // A unit's record takes the same way as a controller's.
    units.Records().SetDelivery(FDelivery);
}

void THub::CreateConnectors()
{
    const QString connection = FDataModule->ConnectionName();
    // One trust set-up for every web service; Maximo/SAP ERP and DRACAR+ also
    // use the XML connector's access values.
    TConnectorNetwork *network = TConnectorNetwork::FromIni(FContext, this);
    FXml = new TXmlConnector(FContext, connection, this, network);
    const auto access = [this] { return FXml->Connection(); };
    FMaximo = new TMaximoConnector(FContext, access, this, network);
    FDracar = new TDracarConnector(FContext, connection, access, this, network);
    FRamos = new TRamsoConnector(FContext, connection, this, network);
    FVaudisX = new TVaudisXConnector(FContext, connection, this, network);
    FWegos = new TWegosConnector(FContext, connection, this, network);
    FVolvo = new TVolvoConnector(FContext, connection, this, network);
    FConnectors = { FXml, FMaximo, FDracar, FRamos, FVaudisX, FWegos, FVolvo };
    // Every web request and every data-file line tells how the exchange with
    // the connected system goes; only one system is connected at a time.
    connect(network, &TConnectorNetwork::ExchangeSucceeded, FHealth, &TDmsHealth::Succeeded);
    connect(network, &TConnectorNetwork::ExchangeFailed, FHealth, &TDmsHealth::Failed);
    connect(&FReporting->Outbox(), &TDataFileOutbox::LineWritten, FHealth, &TDmsHealth::Succeeded);
    connect(&FReporting->Outbox(), &TDataFileOutbox::LineFailed, FHealth, &TDmsHealth::Failed);
    connect(FReporting, &TDispensingReporting::ExportSucceeded, FHealth, &TDmsHealth::Succeeded);
    connect(FReporting, &TDispensingReporting::ExportFailed, FHealth, &TDmsHealth::Failed);

    const TConnectorLinks links { *FRouter, *FBus, *FUnits };
    for (TDmsConnector *connector : std::as_const(FConnectors)) {
        connector->Attach(links);
        connector->RegisterDelivery(*FDelivery);
        if (TTransferHandler handler = connector->TransferHandler()) {
            for (TSoftware software : connector->Systems())
                FReporting->SetTransferHandler(software, handler);
        }
    }
    FVaudisX->AttachAliveTest(*FXml);
    // Values of a passed alive test are in effect at once for VaudisX too.
    connect(FXml, &TXmlConnector::ConnectionAccepted, this, [this](const TXmlConnection &connection) {
        FVaudisX->SetConnection(connection);
        emit WebServiceConnectionChanged(connection);
    });
}

void THub::CreateReports()
{
    FReports = new TReports(FDataModule->ConnectionName(), this);
    FReports->SetSoftwareSource([this] { return Software(); });
    connect(FDelivery, &TRecordDelivery::RecordsChanged, FReports, &TReports::ScheduleRefresh);
    connect(FDataModule.get(), &TDataModule1::ConnectionChanged, FReports, &TReports::DatabaseConnectionChanged);
    // No connection of the reports may stay open on file.db while a backup
    // or restore works on it.
    connect(FBackup, &TDatabaseBackup::PollingPauseRequested, FReports, &TReports::SuspendDatabase);
    connect(FBackup, &TDatabaseBackup::BackupFinished, FReports, &TReports::ResumeDatabase);
    connect(FBackup, &TDatabaseBackup::RestoreFinished, FReports, &TReports::ResumeDatabase);
    FOverview = new TOverviewState(this);
    FOverview->AttachBus(*FBus);
    FOverview->AttachUnits(*FUnits);
}

// Every engine learns the selected system from here, at the start and on
// every later change.
void THub::ApplySoftware(TSoftware software)
{
    FHealth->Reset();
    FBus->SetTarvexSoftware(software);
    FUnits->SetSoftware(software);
    FOrders->SetFormat(OrderFormatFor(software));
    FOrderImport->SetSoftware(software);
    FReporting->SetSoftware(software);
    for (TDmsConnector *connector : std::as_const(FConnectors))
        connector->SetSoftware(software);
    const TSoftwareProfile profile = SoftwareProfile(software);
    if (!Starting()) {
        // What the new system allows: COSware cannot check against orders,
        // and some systems clear or force the transfer.
        if (!profile.CheckDispensingData && ReleaseMode() == rmCheck)
            SetReleaseMode(rmAllowAll);
        if (profile.ClearsTransferJa)
            FTransferJa = false;
        FSelection->ApplyTransferRule(FTransferJa);
        emit TransferChanged(FTransferJa);
    }
    if (FStarted) {
        if (profile.Import)
            StartOrderImport();
        else
            FOrderImport->Stop();
        if (software == pWegos)
            FWegos->ReadWegosConfiguration();
    }
    emit SoftwareChanged(software);
}

void THub::ApplyTransfer(bool transfer)
{
    FTransfer = transfer;
    FBus->SetTransmitToEDP(transfer);
    FUnits->SetTransmitToEDP(transfer);
    FReporting->SetTransmitToEDP(transfer);
    for (TDmsConnector *connector : std::as_const(FConnectors))
        connector->SetTransferData(transfer);
}

// ---- start and stop -------------------------------------------------------

void THub::LoadSettings()
{
    if (FSettingsLoaded)
        return;
    FSettingsLoaded = true;
    FSelection->SetProgrammstart(true);
    TAppManager &manager = FContext.AppManager();
    manager.SetData(adName, QString::fromLatin1(PROGRAM_DATA_NAME));
    TSettings &settings = manager.Settings();
    settings.SetOnChangeSettings([this](const QString &key, const QString &oldValue, const QString &newValue) {
        FContext.Logger().Info(QStringLiteral("change settings key:") + key + QStringLiteral(" old:") + oldValue
            + QStringLiteral(" new:") + newValue);
    });
    RegisterApplicationSettings(settings, FContext.Paths());
    QString loadError;
    const bool settingsLoaded = manager.LoadSettings(&loadError);

    TLogger &logger = FContext.Logger();
    logger.SetFileFormat(QStringLiteral("yyyyMMdd"));
    logger.SetDirectory(settings.GetValue(KEY_LOGGER_FOLDER).AsString());
    logger.SetActive(settings.GetValue(KEY_LOGGER_ACTIVE).AsBool());
    logger.Info(QStringLiteral("start  version: ") + QString::fromLatin1(TARVEX_RELEASE_TEXT));
    // Reported once the log is set up, so the line reaches it.
    if (!settingsLoaded) {
        logger.Warning(QStringLiteral("error while loading the settings"));
        FContext.WriteErrorMessageToIniFile(loadError);
    }
    QDir().mkpath(settings.GetValue(KEY_BACKUPFILES_FOLDER).AsString());
    FContext.ProtocolLog().SetFolder(settings.GetValue(KEY_LOGGER_FOLDER).AsString());
    if (settings.GetValue(KEY_AUTORESTART_ACTIVE).AsBool())
        FDailyRestart->SetActive(true);

    FOrders->SetDecimalSeparator(QLocale().decimalPoint().at(0));
    FTransferJa = FContext.Ini().ReadFlag(ADMINISTRATION, QStringLiteral("EDV"));
    ReadImportFolder();
    FBackup->LoadSettings();
    const bool test = TDebugSettings::Read(FContext.Ini()).XmlTest;
    for (TDmsConnector *connector : std::as_const(FConnectors))
        connector->SetTest(test);
    // The selected system reaches every engine before anything runs.
    FSelection->Load();
    ApplySoftware(FSelection->TarvexSoftware());
}

bool THub::Start(const std::function<void()> &showStoredValues)
{
    LoadSettings();
    if (FStarted || FNoDatabase)
        return !FNoDatabase;
    if (!FDataModule->ConnectDatabase(FContext.Paths().DirUserDataDatabase)) {
        EnterNoDatabaseState();
        return false;
    }
    FDataModule->CheckDatabaseSchema();

    const TIniFile ini = FContext.Ini();
    LoadConnectorSettings();
    TProtocolLog &protocol = FContext.ProtocolLog();
    protocol.SetSaveLog(ini.ReadFlag(QStringLiteral("FILE"), QStringLiteral("Log")));
    protocol.SetSaveLogAll(ini.ReadFlag(QStringLiteral("FILE"), QStringLiteral("LogAll")));
    FBus->SetTarvex1000(Tarvex1000());
    // The network timer and the transfer rule as the selection applies it;
    // the flag is not written back while starting.
    FSelection->ApplyTransferRule(TransferJa());
    ConnectSerialPortAtStart();
    LoadOrderList();

    FUnits->ReadConfiguration();
    FUnits->cbUDPAktivierenClick(FUnits->Connected(), true);
    StartWatchdog();
    FStarted = true;
    FSinceStart.start();
    if (showStoredValues)
        showStoredValues();
    FSelection->SetProgrammstart(false);
    if (SoftwareProfile(Software()).Import)
        StartOrderImport();
    if (Software() == pAutolineCSV) {
        FTimerProgramStart->setInterval(std::max(0,
            ini.ReadInteger(QStringLiteral("CleanUp"), QStringLiteral("StartDelay"),
                static_cast<int>(CLEANUP_START_DELAY.count()))));
        FTimerProgramStart->start();
    }
    // Start-up measurements and process-level tests wait for this line.
    qCInfo(lcHub) << "hub ready";
    emit Ready();
    return true;
}

void THub::EnterNoDatabaseState()
{
    // Without the database nothing may be stored, so nothing is released:
    // the bus and the units stay quiet, the order files stay in the exchange
    // folder, and the order list on disk (never loaded) is never written.
    FNoDatabase = true;
    FOrderImport->Stop();
    FTimerProgramStart->stop();
    FContext.Logger().Warning(QStringLiteral("No database connection"));
    FContext.WriteErrorMessageToIniFile(
        QStringLiteral("No database connection: ") + FContext.Paths().DirUserDataDatabase + QStringLiteral("file.db"));
    emit NoDatabaseEntered();
}

void THub::Stop() { Close(true); }

void THub::Close(bool endWatchdog)
{
    if (FStopped)
        return;
    FStopped = true;
    FOrderImport->Stop();
    FTimerProgramStart->stop();
    FDailyRestart->SetActive(false);
    if (FStarted) {
        FUnits->SaveRegistry();
        SaveOrderList();
    }
    FBus->PORT_TRENNEN();
    FDataModule->DisconnectDatabase();
    if (endWatchdog)
        StopWatchdog();
    FinishClose();
}

void THub::CloseQuestionAnswered()
{
    StopWatchdog();
    FinishClose();
}

void THub::FinishClose()
{
    FContext.AppManager().Settings().Save();
    FContext.Logger().Info(QStringLiteral("exit"));
    FContext.Logger().Save();
}

void THub::RestartApplication()
{
    // The new copy waits for this process to end, so every step of this
    // end is bounded and logged; the Watchdog stays to start the program
    // should the new copy give up.
    TLogger &logger = FContext.Logger();
    const qint64 pid = QCoreApplication::applicationPid();
    logger.Info(QStringLiteral("restart: ending this copy (process %1)").arg(pid));
    if (FBackup->Busy()) {
        logger.Info(QStringLiteral("restart: a backup or restore is running; it is stopped, at most %1 s")
                        .arg(RESTART_BACKUP_LIMIT.count() / 1000));
        logger.Info(FBackup->EndWithin(RESTART_BACKUP_LIMIT)
                ? QStringLiteral("restart: the backup or restore has ended")
                : QStringLiteral("restart: the backup or restore still runs; this copy ends without it"));
    }
    Close(false);
    logger.Info(QStringLiteral("restart: engines stopped and database closed; the Watchdog keeps running"));
    if (FLauncher(QCoreApplication::applicationFilePath(), TRestartHandover::NewCopyArguments(pid)))
        logger.Info(QStringLiteral("restart: new copy started"));
    else
        FContext.WriteErrorMessageToIniFile(QStringLiteral("restart: the new copy could not be started"));
    logger.Save();
    emit QuitRequested();
}

void THub::StartCleanUp()
{
    if (Software() != pAutolineCSV)
        return;
    auto *cleanUp = new TCleanUp;
    cleanUp->SetStartValues(
        Software(), FContext.Paths().DirUserData + QStringLiteral("automaster.ini"), QDate::currentDate());
}

bool THub::Ask(int messageNumber) const
{
    if (FQuestion)
        return FQuestion(messageNumber);
    FContext.Logger().Info(QStringLiteral("question ") + QString::number(messageNumber)
        + QStringLiteral(" answered No: no window to ask"));
    return false;
}

// ---- configuration ----------------------------------------------------------

void THub::LoadConnectorSettings()
{
    // The edits are filled even when the row cannot be read.
    TSettingRow row;
    QString error;
    if (TSettingStore(FDataModule->ConnectionName()).Read(row, &error) == TSettingStore::srFailed)
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
    const TXmlConnection connection = TXmlConnection::FromRow(row);
    FXml->SetConnection(connection);
    FVaudisX->SetConnection(connection);
    for (TDmsConnector *connector : std::as_const(FConnectors))
        connector->ReadConfiguration();
}

void THub::ReadImportFolder()
{
    const QString folder = FContext.Ini().ReadString(ADMINISTRATION, QStringLiteral("Network"));
    FImportFolder = folder.isEmpty() || !QFileInfo(folder).isDir() ? QString() : WithSlash(folder);
}

void THub::ConnectSerialPortAtStart()
{
    const TIniFile ini = FContext.Ini();
    const QString port = ini.ReadString(QStringLiteral("COM"), QStringLiteral("Port"));
    const QString baud = ini.ReadString(QStringLiteral("COM"), QStringLiteral("Baudrate"));
    if (ini.ReadString(QStringLiteral("COM"), QStringLiteral("Connect")) != QStringLiteral("1") || port.isEmpty())
        return;
    // A stored port or rate the list no longer offers suppresses the automatic
    // connection, as the window would show another entry.
    if (!AvailableSerialPorts(port).contains(port) || !SerialBaudRates().contains(baud))
        return;
    FBus->ConnectStored(port, baud);
}

QString THub::OrderListFile() const { return FContext.Paths().DirUserData + QStringLiteral("Ordernumber.txt"); }

void THub::LoadOrderList()
{
    const QString workshop =
        FContext.Ini().ReadString(ADMINISTRATION, QStringLiteral("Workshop"), QStringLiteral("0000"));
    QString error;
    if (!FOrders->LoadFromFile(OrderListFile(), workshop, &error) && !error.isEmpty())
        FContext.WriteErrorMessageToIniFile(error);
}

void THub::SaveOrderList()
{
    // Only a list that was loaded may replace the stored one.
    if (!FStarted || FNoDatabase)
        return;
    QString error;
    if (!FOrders->SaveToFile(OrderListFile(), &error)) {
        FContext.WriteErrorMessageToIniFile(error);
        emit WriteFailed(error);
    }
}

void THub::StartOrderImport()
{
    if (!FStarted || FNoDatabase || !SoftwareProfile(Software()).Import)
        return;
    if (!FOrderImport->Running())
        FOrderImport->Start();
}

void THub::StartWatchdog()
{
    const QString watchdog = InstalledProgramPath(WATCHDOG_EXE);
    if (!WatchdogOnStart() || IsProcessRunning(watchdog))
        return;
    // A failing start is not reported: the program runs without its Watchdog.
    StartProgram(watchdog, {}, QFileInfo(watchdog).absolutePath());
}

void THub::StopWatchdog()
{
    FContext.Logger().Info(QStringLiteral("ending the Watchdog"));
    KillProcess(InstalledProgramPath(WATCHDOG_EXE));
}

// ---- settings ---------------------------------------------------------------

bool THub::StoreFlag(const QString &section, const QString &key, bool on)
{
    if (FContext.Ini().WriteFlag(section, key, on))
        return true;
    const QString message = QStringLiteral("TarvexFile.ini: [") + section + QStringLiteral("] ") + key;
    FContext.WriteErrorMessageToIniFile(QStringLiteral("cannot write ") + message);
    emit WriteFailed(message);
    return false;
}

TSoftwareSelection::TRequestResult THub::SetSoftware(TSoftware software)
{
    // The selection asks about listed orders, stores the choice and announces
    // it; ApplySoftware follows.
    return FSelection->Request(software);
}

TReleaseMode THub::ReleaseMode() const { return ReadReleaseMode(FContext.Ini()); }

bool THub::SetReleaseMode(TReleaseMode mode)
{
    // The bus and the units read the mode at every request: stored is applied.
    if (!WriteReleaseMode(FContext.Ini(), mode)) {
        const QString message = QStringLiteral("TarvexFile.ini: [Administration] Ordercheck");
        FContext.WriteErrorMessageToIniFile(QStringLiteral("cannot write ") + message);
        emit WriteFailed(message);
        return false;
    }
    emit ReleaseModeChanged(mode);
    return true;
}

bool THub::SetTransfer(bool ja)
{
    // The selection stores what the system makes of the box ([Administration]
    // EDV) and hands it to the engines.
    FTransferJa = ja;
    FSelection->ApplyTransferRule(ja);
    emit TransferChanged(ja);
    return true;
}

bool THub::Tarvex1000() const { return FContext.Ini().ReadFlag(ADMINISTRATION, QStringLiteral("TVX1000")); }

bool THub::SetTarvex1000(bool on)
{
    if (!StoreFlag(ADMINISTRATION, QStringLiteral("TVX1000"), on))
        return false;
    // The bus keeps its divisor; the units read the key at every record.
    FBus->SetTarvex1000(on);
    emit Tarvex1000Changed(on);
    return true;
}

bool THub::DeleteAfterDispensing() const { return FContext.Ini().ReadFlag(ADMINISTRATION, QStringLiteral("Delete")); }

bool THub::SetDeleteAfterDispensing(bool on)
{
    // Read by the bus and the units at every record.
    if (!StoreFlag(ADMINISTRATION, QStringLiteral("Delete"), on))
        return false;
    emit DeleteAfterDispensingChanged(on);
    return true;
}

bool THub::WatchdogOnStart() const
{
    return FContext.Ini().ReadFlag(QStringLiteral("WATCHDOG"), QStringLiteral("onStart"));
}

bool THub::SetWatchdogOnStart(bool on)
{
    if (!StoreFlag(QStringLiteral("WATCHDOG"), QStringLiteral("onStart"), on))
        return false;
    if (FStarted && on)
        StartWatchdog();
    emit WatchdogOnStartChanged(on);
    return true;
}

bool THub::StartMinimized() const { return FContext.Ini().ReadFlag(ADMINISTRATION, QStringLiteral("Minimized")); }

bool THub::SetStartMinimized(bool on)
{
    if (!StoreFlag(ADMINISTRATION, QStringLiteral("Minimized"), on))
        return false;
    emit StartMinimizedChanged(on);
    return true;
}

bool THub::SetImportFolder(const QString &folder)
{
    const QString path = WithSlash(folder);
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    if (!FContext.Ini().WriteString(ADMINISTRATION, QStringLiteral("Network"), path)) {
        const QString message = QStringLiteral("TarvexFile.ini: [Administration] Network");
        FContext.WriteErrorMessageToIniFile(QStringLiteral("cannot write ") + message);
        emit WriteFailed(message);
        return false;
    }
    FImportFolder = path;
    // The import looks into the new folder from its next tick on.
    StartOrderImport();
    emit ImportFolderChanged(path);
    return true;
}

bool THub::AutoRestart() const { return FContext.AppManager().Settings().GetValue(KEY_AUTORESTART_ACTIVE).AsBool(); }

void THub::SetAutoRestart(bool on)
{
    TSettings &settings = FContext.AppManager().Settings();
    settings.GetValue(KEY_AUTORESTART_ACTIVE).SetAsBool(on);
    settings.Save();
    FDailyRestart->SetActive(on);
    emit AutoRestartChanged(on);
}

void THub::SetWebServiceConnection(const TXmlConnection &connection)
{
    FXml->SetConnection(connection);
    FVaudisX->SetConnection(connection);
    emit WebServiceConnectionChanged(connection);
}

bool THub::ConnectSerialPort(const QString &port, const QString &baud)
{
    if (FNoDatabase)
        return false;
    return FBus->ConnectByUser(port, baud);
}

void THub::DisconnectSerialPort() { FBus->DisconnectByUser(); }

// ---- delivery ---------------------------------------------------------------

int THub::ResendPending() { return FNoDatabase ? 0 : FDelivery->ResendPending(FTransfer); }
