#include "Hub.h"

#include <algorithm>

#include <QDir>
#include <QLocale>
#include <QLoggingCategory>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "AppContext.h"
#include "AppManager.h"
#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DailyRestart.h"
#include "DataFileRecord.h"
#include "DataFolder.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "DebugSettings.h"
#include "DeliveryCounts.h"
#include "DispensingReporting.h"
#include "DispensingStore.h"
#include "DmsHealth.h"
#include "DracarConnector.h"
#include "KmxCodec.h"
#include "Logger.h"
#include "MasterData.h"
#include "MaximoConnector.h"
#include "NetworkRelease.h"
#include "NetworkUnits.h"
#include "OrderFileImport.h"
#include "OrderList.h"
#include "OrderListLookup.h"
#include "OverviewState.h"
#include "ProgramLifecycle.h"
#include "ProtocolLog.h"
#include "RamosConnector.h"
#include "RecordDelivery.h"
#include "RecordWriter.h"
#include "Reports.h"
#include "RestoreHold.h"
#include "SerialPorts.h"
#include "Settings.h"
#include "SettingsFacade.h"
#include "SettingsKeys.h"
#include "SoftwareProfile.h"
#include "UnitLink.h"
#include "UnitRecordCapture.h"
#include "VaudisXConnector.h"
#include "Version.h"
#include "VolvoConnector.h"
#include "WegosConnector.h"
#include "XmlConnector.h"

Q_LOGGING_CATEGORY(lcHub, "tarvex.hub")

namespace {

const QString ADMINISTRATION = QStringLiteral("Administration");
// Message 110: orders are listed; switch the system anyway?
constexpr int MESSAGE_SWITCH_WITH_ORDERS = 110;

} // namespace

THub::THub(TAppContext &context, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FDataModule(std::make_unique<TDatabase>(context))
    , FBackup(new TDatabaseBackup(context, *FDataModule, this))
    , FSelection(new TSoftwareSelection(context.Ini(), this))
    , FOrders(new TOrderList(this))
    , FOrderImport(new TOrderFileImport(context, *FOrders, this))
    , FOrderLookup(std::make_unique<TOrderListLookup>(*FOrders))
    , FBus(new TBusMaster(context, FDataModule->ConnectionName(), this))
    , FRouter(std::make_unique<TConnectorRouter>())
    , FReporting(new TDispensingReporting(context, *FOrders, FDataModule->ConnectionName(), this))
    , FUnits(new TNetworkUnits(context, FDataModule->ConnectionName(), this))
    , FHealth(new TDmsHealth(this))
    , FLifecycle(new TProgramLifecycle(context, *FBackup, *FSelection, this))
{
    FLifecycle->SetCloseEngines([this] { CloseEngines(); });

    FBus->SetOrderLookup(FOrderLookup.get());
    FBus->SetOrderRequestDispatcher(FRouter.get());
    RegisterReleaseTypes();
    FRouter->SetSinks(FBus, &FUnits->Release());
    FSelection->SetOrderCount([this] { return FOrders->Count(); });
    FSelection->SetConfirmSwitch([this] { return Ask(MESSAGE_SWITCH_WITH_ORDERS); });
    connect(FSelection, &TSoftwareSelection::ClearOrdersRequested, FOrders, &TOrderList::Clear);
    connect(FSelection, &TSoftwareSelection::NetworkTimerRequested, FBus, &TBusMaster::SetNetworkTimerEnabled);

    WireDatabase();
    // A data-file line carries the quantity in its end report's unit: a LAN
    // unit and a KMX III count millilitres, a KMX II by the Tarvex 1000
    // option. With the option on, a line kept from before the start waits
    // until its controller has answered (or the wait is over: the option is
    // made for KMX II buses).
    FReporting->Outbox().SetQuantityUnit([this](const QString &kmx) {
        if (IsUnitKmx(kmx) || kmx.isEmpty() || !FSettings->Tarvex1000())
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
    CreateSettings();
}

THub::~THub()
{
    // Every part goes before what it uses. The engines are children of the
    // hub, each created after what it uses (the connectors after the bus and
    // the units, the reports and the overview after the bus), so they are
    // deleted here, newest first; left to QObject they would go oldest first,
    // and only after the members below. Then the router and the order lookup,
    // which the bus, the units and the connectors pointed at and whose own end
    // touches nothing. Last the database module: its connection is what the
    // bus, the units, the reporting and the reports held statements on.
    // The record writer first: it commits what waits and answers nobody any
    // more (the bus and the units repeat what was not acknowledged).
    FDelivery->SetWriter(nullptr);
    FWriter.reset();
    FConnectors.clear();
    while (!children().isEmpty())
        delete children().constLast();
    FRouter.reset();
    FOrderLookup.reset();
    FDataModule.reset();
}

// ---- composition ------------------------------------------------------------

void THub::WireDatabase()
{
    TDatabase &module = *FDataModule;
    connect(&module, &TDatabase::ConnectionError, this, [this](const QString &text) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("DATABASE: ") + text);
        emit DatabaseError(text);
    });
    // Every holder of prepared statements follows a reopened connection
    // (restore): the old handles are gone.
    connect(&module, &TDatabase::ConnectionChanged, FBus, &TBusMaster::DatabaseConnectionChanged);
    connect(&module, &TDatabase::ConnectionChanged, FUnits, &TNetworkUnits::DatabaseConnectionChanged);
    // A backup or restore needs a quiet bus; it goes on afterwards whatever
    // became of the copy.
    connect(FBackup, &TDatabaseBackup::PollingPauseRequested, FBus, &TBusMaster::PausePolling);
    connect(FBackup, &TDatabaseBackup::PollingResumeRequested, FBus, &TBusMaster::ResumePolling);
    FOrderImport->SetQualityLookup(QualityLookupFromDatabase(module.ConnectionName()));
}

// One delivery stores the finished dispensings of the bus and the units; a
// stored one goes on to the DMS: the data file at once, or the selected
// system's export or transfer timer.
void THub::WireReporting()
{
    FDeliveryStore = std::make_unique<TDispensingStore>(FDataModule->ConnectionName());
    FDelivery = new TRecordDelivery(FContext, *FDeliveryStore, this);
    FDelivery->SetReporting(FReporting);
    FDelivery->SetResend([this](TSoftware software) { return FRouter->HasResend(software); },
        [this](TSoftware software, const QSqlRecord &row) { FRouter->Resend(software, row); });
    // Its statements follow a reopened connection (restore) too.
    connect(FDataModule.get(), &TDatabase::ConnectionChanged, FDelivery, [this] { FDeliveryStore->ResetStatements(); });
    // The rows are written off the event loop, through a connection of the
    // writer's own to the same file; it closes before the main connection
    // does (restore, end) and delivers what waited first.
    FWriter = std::make_unique<TRecordWriter>();
    connect(FDataModule.get(), &TDatabase::ConnectionChanged, FDelivery, [this](bool connected) {
        if (!connected)
            return;
        QString error;
        if (FWriter->Open(FDataModule->ConnectionName(), &error)) {
            FDelivery->SetWriter(FWriter.get());
        } else {
            // The event loop writes them itself then, as it always could.
            FDelivery->SetWriter(nullptr);
            FContext.Logger().Warning(QStringLiteral("Record writer: ") + error);
        }
    });
    connect(FDataModule.get(), &TDatabase::Disconnecting, FDelivery, [this] {
        FDelivery->SetWriter(nullptr);
        FWriter->Close();
    });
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
    FRamos = new TRamosConnector(FContext, connection, this, network);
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

    const TConnectorLinks links { *FRouter, *FDelivery };
    for (TDmsConnector *connector : std::as_const(FConnectors)) {
        connector->Attach(links);
        if (TTransferHandler handler = connector->TransferHandler()) {
            for (TSoftware software : connector->Systems())
                FReporting->SetTransferHandler(software, handler);
        }
    }
    FVaudisX->AttachAliveTest(*FXml);
    // Values of a passed alive test are in effect at once for VaudisX too.
    connect(FXml, &TXmlConnector::ConnectionAccepted, this, [this](const TXmlConnection &connection) {
        FVaudisX->SetConnection(connection);
        emit FSettings->WebServiceConnectionChanged(connection);
    });
}

void THub::CreateReports()
{
    FReports = new TReports(FDataModule->ConnectionName(), this);
    FReports->SetSoftwareSource([this] { return Software(); });
    connect(FDelivery, &TRecordDelivery::RecordsChanged, FReports, &TReports::ScheduleRefresh);
    connect(FDataModule.get(), &TDatabase::ConnectionChanged, FReports, &TReports::DatabaseConnectionChanged);
    // No connection of the reports may stay open on file.db while a backup
    // or restore works on it.
    connect(FBackup, &TDatabaseBackup::PollingPauseRequested, FReports, &TReports::SuspendDatabase);
    connect(FBackup, &TDatabaseBackup::BackupFinished, FReports, &TReports::ResumeDatabase);
    connect(FBackup, &TDatabaseBackup::RestoreFinished, FReports, &TReports::ResumeDatabase);
    FOverview = new TOverviewState(this);
    FOverview->AttachBus(*FBus);
    FOverview->AttachUnits(*FUnits);
}

void THub::CreateSettings()
{
    FSettings = new TSettingsFacade(FContext,
        { *FSelection, *FBus, *FUnits, *FOrders, *FOrderImport, *FReporting, *FHealth, FLifecycle->DailyRestart(),
            *FXml, *FVaudisX, FConnectors, FDataModule->ConnectionName(), *FBackup },
        this);
    // Connected before any window: the program follows a change before the
    // window shows it.
    connect(FSettings, &TSettingsFacade::SoftwareChanged, this, &THub::FollowSoftware);
    connect(FSettings, &TSettingsFacade::ImportFolderChanged, this, &THub::StartOrderImport);
    connect(FSettings, &TSettingsFacade::WatchdogOnStartChanged, this, [this](bool on) {
        if (FStarted && on)
            FLifecycle->StartWatchdog();
    });
    connect(FSettings, &TSettingsFacade::WriteFailed, this, &THub::WriteFailed);
}

void THub::FollowSoftware(TSoftware software)
{
    if (!FStarted)
        return;
    if (SoftwareProfile(software).Import)
        StartOrderImport();
    else
        FOrderImport->Stop();
    if (software == pWegos)
        FWegos->ReadWegosConfiguration();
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
        FLifecycle->DailyRestart().SetActive(true);

    FOrders->SetDecimalSeparator(QLocale().decimalPoint().at(0));
    FBackup->LoadSettings();
    const bool test = TDebugSettings::Read(FContext.Ini()).XmlTest;
    for (TDmsConnector *connector : std::as_const(FConnectors))
        connector->SetTest(test);
    // The selected system reaches every engine before anything runs.
    FSettings->Load();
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
    FSettings->LoadConnectorSettings();
    TProtocolLog &protocol = FContext.ProtocolLog();
    protocol.SetSaveLog(ini.ReadFlag(QStringLiteral("FILE"), QStringLiteral("Log")));
    protocol.SetSaveLogAll(ini.ReadFlag(QStringLiteral("FILE"), QStringLiteral("LogAll")));
    FBus->SetTarvex1000(FSettings->Tarvex1000());
    // The network timer and the transfer rule as the selection applies it;
    // the flag is not written back while starting.
    FSelection->ApplyTransferRule(FSettings->TransferJa());
    ConnectSerialPortAtStart();
    LoadOrderList();

    FUnits->ReadConfiguration();
    FUnits->SetUdpActive(FUnits->Connected(), true);
    if (FSettings->WatchdogOnStart())
        FLifecycle->StartWatchdog();
    FStarted = true;
    FSinceStart.start();
    if (showStoredValues)
        showStoredValues();
    FSelection->SetProgrammstart(false);
    if (SoftwareProfile(Software()).Import)
        StartOrderImport();
    // Autoline CSV: automaster.ini is cleaned up once the program has settled.
    if (Software() == pAutolineCSV)
        FLifecycle->ScheduleCleanUp();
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
    FLifecycle->CancelCleanUp();
    FContext.Logger().Warning(QStringLiteral("No database connection"));
    FContext.WriteErrorMessageToIniFile(
        QStringLiteral("No database connection: ") + FContext.Paths().DirUserDataDatabase + QStringLiteral("file.db"));
    emit NoDatabaseEntered();
}

void THub::Stop() { FLifecycle->Close(); }

void THub::CloseEngines()
{
    FOrderImport->Stop();
    if (FStarted) {
        FUnits->SaveRegistry();
        SaveOrderList();
    }
    FBus->ClosePort();
    FDataModule->DisconnectDatabase();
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

// ---- serial port ------------------------------------------------------------

bool THub::ConnectSerialPort(const QString &port, const QString &baud)
{
    if (FNoDatabase)
        return false;
    return FBus->ConnectByUser(port, baud);
}

void THub::DisconnectSerialPort() { FBus->DisconnectByUser(); }

// ---- delivery ---------------------------------------------------------------

int THub::ResendPending() { return FNoDatabase ? 0 : FDelivery->ResendPending(FSettings->Transfer()); }
