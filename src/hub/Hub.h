#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include "Software.h"
#include "SoftwareSelection.h"

class TAppContext;
class TConnectorRouter;
class TDatabase;
class TDatabaseBackup;
class TDispensingReporting;
class TDmsConnector;
class TDmsHealth;
class TDracarConnector;
class TBusMaster;
class TMaximoConnector;
class TNetworkUnits;
class TOrderFileImport;
class TOrderList;
class TOrderListLookup;
class TOverviewState;
class TProgramLifecycle;
class TRecordDelivery;
class TRecordWriter;
class TReports;
class TDispensingStore;
class TSettingsFacade;
class TRamosConnector;
class TVaudisXConnector;
class TVolvoConnector;
class TWegosConnector;
class TXmlConnector;

// The composed program without any window: it owns the database module, the
// bus engine, the unit server, the order list and its import, the exports and
// transfers, every DMS connector behind the router, the backup, clean-up and
// restart timers and the Watchdog. It wires them in one place and starts them
// in one explicit order; a later change of a setting goes through Settings(),
// which stores the value and tells the engines at once. The window
// (TarvexFile) and the headless service (tarvex-hub) both run it.
class THub : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds GENERATION_WAIT { 60000 };

    // A question the window asks with a message box (language message
    // number); without a window the safe default (No) is taken and logged.
    using TQuestion = std::function<bool(int messageNumber)>;

    explicit THub(TAppContext &context, QObject *parent = nullptr);
    ~THub() override;

    // The settings store and the log, then the selected system. Runs once,
    // before the window shows anything (the window's controls show the loaded
    // values).
    void LoadSettings();
    // The database, the configuration, the order list and its import, the
    // units, the serial port and the Watchdog, in this order. False: no
    // database; then nothing polls, nothing is imported and the stored order
    // list is never written.
    // A window shows the stored values through showStoredValues, called
    // while the start still lasts (Starting): a control that takes a stored
    // value then knows it is no user's change and writes nothing back.
    bool Start(const std::function<void()> &showStoredValues = {});
    // Closes in order: import stopped, order list saved (never in the
    // no-database state), database closed, Watchdog ended, settings saved.
    void Stop();

    bool Starting() const { return FSelection->Programmstart(); }
    bool Started() const { return FStarted; }
    bool NoDatabase() const { return FNoDatabase; }
    // How long the hub has run since its start; 0 before.
    qint64 UptimeMs() const { return FSinceStart.isValid() ? FSinceStart.elapsed() : 0; }

    void SetQuestion(TQuestion question) { FQuestion = std::move(question); }
    bool Ask(int messageNumber) const;

    // ---- settings: stored and applied at once ----------------------------
    TSettingsFacade &Settings() const { return *FSettings; }
    // The system in effect.
    TSoftware Software() const { return FSelection->TarvexSoftware(); }

    // ---- serial port ------------------------------------------------------
    bool ConnectSerialPort(const QString &port, const QString &baud);
    void DisconnectSerialPort();

    // ---- engines, for the views ------------------------------------------
    TAppContext &Context() const { return FContext; }
    TDatabase &DataModule() const { return *FDataModule; }
    TDatabaseBackup &Backup() const { return *FBackup; }
    TBusMaster &Bus() const { return *FBus; }
    TNetworkUnits &Units() const { return *FUnits; }
    TOrderList &Orders() const { return *FOrders; }
    TOrderFileImport &OrderImport() const { return *FOrderImport; }
    TDispensingReporting &Reporting() const { return *FReporting; }
    TRecordDelivery &Delivery() const { return *FDelivery; }
    TRecordWriter &RecordWriter() const { return *FWriter; }
    TConnectorRouter &Router() const { return *FRouter; }
    TSoftwareSelection &Selection() const { return *FSelection; }
    TXmlConnector &Xml() const { return *FXml; }
    TMaximoConnector &Maximo() const { return *FMaximo; }
    TDracarConnector &Dracar() const { return *FDracar; }
    TRamosConnector &Ramos() const { return *FRamos; }
    TVaudisXConnector &VaudisX() const { return *FVaudisX; }
    TWegosConnector &Wegos() const { return *FWegos; }
    TVolvoConnector &Volvo() const { return *FVolvo; }
    // The overview's live state of bus and units, and the reports engine.
    TOverviewState &Overview() const { return *FOverview; }
    TReports &Reports() const { return *FReports; }
    // How the exchange with the connected system went lately.
    TDmsHealth &DmsHealth() const { return *FHealth; }
    // The Watchdog, the clean-up, the daily restart and the end.
    TProgramLifecycle &Lifecycle() const { return *FLifecycle; }
    QString OrderListFile() const;

    // Everything of the connected system that may be sent again: web-service
    // records waiting or given up, and those not yet sent while the transfer
    // is off, each handed to its connector, which takes what its system
    // allows (as on a double-click in the data view); pending data-file
    // lines; export files not yet written. Returns how many records it
    // handed on.
    int ResendPending();

signals:
    // A setting or the order list could not be stored; the text names the
    // file (and the key).
    void WriteFailed(const QString &message);
    // The database could not be opened: the message for the user.
    void DatabaseError(const QString &text);
    void NoDatabaseEntered();
    void Ready();

private:
    void CreateConnectors();
    void WireReporting();
    void WireUnits();
    void WireDatabase();
    void CreateReports();
    void CreateSettings();
    // A running program follows another system: the import starts or stops.
    void FollowSoftware(TSoftware software);
    void ConnectSerialPortAtStart();
    void LoadOrderList();
    void SaveOrderList();
    void StartOrderImport();
    void EnterNoDatabaseState();
    // The engines' part of the end: import, order list, bus, database.
    void CloseEngines();

    TAppContext &FContext;
    // Deleted last of all, after the engines (see ~THub).
    std::unique_ptr<TDatabase> FDataModule;
    TDatabaseBackup *FBackup = nullptr;
    TSoftwareSelection *FSelection = nullptr;
    TOrderList *FOrders = nullptr;
    TOrderFileImport *FOrderImport = nullptr;
    std::unique_ptr<TOrderListLookup> FOrderLookup;
    TBusMaster *FBus = nullptr;
    std::unique_ptr<TConnectorRouter> FRouter;
    TDispensingReporting *FReporting = nullptr;
    TNetworkUnits *FUnits = nullptr;
    // Stores the finished dispensings of the bus and the units and hands
    // them on; its statements go before the database module.
    std::unique_ptr<TDispensingStore> FDeliveryStore;
    TRecordDelivery *FDelivery = nullptr;
    // Writes the rows on its own thread; deleted first (see ~THub).
    std::unique_ptr<TRecordWriter> FWriter;
    TXmlConnector *FXml = nullptr;
    TMaximoConnector *FMaximo = nullptr;
    TDracarConnector *FDracar = nullptr;
    TRamosConnector *FRamos = nullptr;
    TVaudisXConnector *FVaudisX = nullptr;
    TWegosConnector *FWegos = nullptr;
    TVolvoConnector *FVolvo = nullptr;
    QList<TDmsConnector *> FConnectors;
    TReports *FReports = nullptr;
    TOverviewState *FOverview = nullptr;
    TDmsHealth *FHealth = nullptr;
    TProgramLifecycle *FLifecycle = nullptr;
    TSettingsFacade *FSettings = nullptr;
    TQuestion FQuestion;
    bool FSettingsLoaded = false;
    bool FStarted = false;
    bool FNoDatabase = false;
    // Since the start; a kept data-file line of a controller not heard from
    // waits for its quantity unit at most GENERATION_WAIT.
    QElapsedTimer FSinceStart;
};
