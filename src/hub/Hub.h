#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

#include "OrderRelease.h"
#include "Software.h"
#include "SoftwareSelection.h"
#include "XmlConnection.h"

class QTimer;
class TAppContext;
class TConnectorRouter;
class TDailyRestart;
class TDataModule1;
class TDatabaseBackup;
class TDispensingReporting;
class TDmsConnector;
class TDmsHealth;
class TDracarConnector;
class TFormVerbindung;
class TMaximoConnector;
class TNetworkUnits;
class TOrderFileImport;
class TOrderList;
class TOrderListLookup;
class TOverviewState;
class TRecordDelivery;
class TReports;
class TResultStore;
class TRamsoConnector;
class TVaudisXConnector;
class TVolvoConnector;
class TWegosConnector;
class TXmlConnector;

// The composed program without any window: it owns the database module, the
// bus engine, the unit server, the order list and its import, the exports and
// transfers, every DMS connector behind the router, the backup, clean-up and
// restart timers and the Watchdog. It wires them in one place, starts them in
// one explicit order and applies every later change of a setting through a
// typed setter that stores the value and tells the engines at once. The
// window (TarvexFile) and the headless service (tarvex-hub) both run it.
class THub : public QObject
{
    Q_OBJECT

public:
    // How long the daily restart lets a running backup or restore end.
    static constexpr std::chrono::milliseconds RESTART_BACKUP_LIMIT { 20000 };
    // [CleanUp] StartDelay overrides it (tests shorten it).
    static constexpr std::chrono::milliseconds CLEANUP_START_DELAY { 30000 };
    static constexpr std::chrono::milliseconds GENERATION_WAIT { 60000 };

    // A question the window asks with a message box (language message
    // number); without a window the safe default (No) is taken and logged.
    using TQuestion = std::function<bool(int messageNumber)>;
    // Starts a program detached; the daily restart uses it for the new copy.
    using TLauncher = std::function<bool(const QString &program, const QStringList &arguments)>;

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
    // What follows the close question whatever the answer: the Watchdog is
    // ended, the settings store saved and "exit" logged. Stop includes it.
    void CloseQuestionAnswered();
    // The daily restart: a running backup gets RESTART_BACKUP_LIMIT to end,
    // then this copy closes as Stop does but keeps the Watchdog (it starts the
    // program should the new copy not come up), starts the new copy with
    // "-newinstance -oldpid <this process>" (it waits for this process to
    // end) and asks the event loop to end. Every step is logged.
    void RestartApplication();

    bool Starting() const { return FSelection->Programmstart(); }
    bool Started() const { return FStarted; }
    bool NoDatabase() const { return FNoDatabase; }

    void SetQuestion(TQuestion question) { FQuestion = std::move(question); }
    bool Ask(int messageNumber) const;
    void SetLauncher(TLauncher launcher) { FLauncher = std::move(launcher); }

    // ---- settings: the value in effect and its setter ---------------------
    TSoftware Software() const { return FSelection->TarvexSoftware(); }
    // The question about listed orders is asked through SetQuestion (110).
    TSoftwareSelection::TRequestResult SetSoftware(TSoftware software);

    TReleaseMode ReleaseMode() const;
    bool SetReleaseMode(TReleaseMode mode);
    // The transfer "ja" box ([Administration] EDV); what reaches the engines
    // also follows the system (TransferFlag).
    bool TransferJa() const { return FTransferJa; }
    bool SetTransfer(bool ja);
    bool Transfer() const { return FTransfer; }
    bool Tarvex1000() const;
    bool SetTarvex1000(bool on);
    bool DeleteAfterDispensing() const;
    bool SetDeleteAfterDispensing(bool on);
    bool WatchdogOnStart() const;
    bool SetWatchdogOnStart(bool on);
    bool StartMinimized() const;
    bool SetStartMinimized(bool on);
    // The exchange folder of the order import ([Administration] Network);
    // empty when none is set or it does not exist.
    QString ImportFolder() const { return FImportFolder; }
    // Stores an existing folder and starts the import at once; false (nothing
    // stored) for a folder that does not exist.
    bool SetImportFolder(const QString &folder);
    bool AutoRestart() const;
    void SetAutoRestart(bool on);

    // The web-service access values (T_SETTING row 1) as stored by a settings
    // view: in effect at once for every web-service connector.
    void SetWebServiceConnection(const TXmlConnection &connection);

    // ---- serial port ------------------------------------------------------
    bool ConnectSerialPort(const QString &port, const QString &baud);
    void DisconnectSerialPort();

    // ---- engines, for the views ------------------------------------------
    TAppContext &Context() const { return FContext; }
    TDataModule1 &DataModule() const { return *FDataModule; }
    TDatabaseBackup &Backup() const { return *FBackup; }
    TFormVerbindung &Bus() const { return *FBus; }
    TNetworkUnits &Units() const { return *FUnits; }
    TOrderList &Orders() const { return *FOrders; }
    TOrderFileImport &OrderImport() const { return *FOrderImport; }
    TDispensingReporting &Reporting() const { return *FReporting; }
    TRecordDelivery &Delivery() const { return *FDelivery; }
    TConnectorRouter &Router() const { return *FRouter; }
    TSoftwareSelection &Selection() const { return *FSelection; }
    TXmlConnector &Xml() const { return *FXml; }
    TMaximoConnector &Maximo() const { return *FMaximo; }
    TDracarConnector &Dracar() const { return *FDracar; }
    TRamsoConnector &Ramos() const { return *FRamos; }
    TVaudisXConnector &VaudisX() const { return *FVaudisX; }
    TWegosConnector &Wegos() const { return *FWegos; }
    TVolvoConnector &Volvo() const { return *FVolvo; }
    // The overview's live state of bus and units, and the reports engine.
    TOverviewState &Overview() const { return *FOverview; }
    TReports &Reports() const { return *FReports; }
    // How the exchange with the connected system went lately.
    TDmsHealth &DmsHealth() const { return *FHealth; }
    TDailyRestart &DailyRestart() const { return *FDailyRestart; }
    QString OrderListFile() const;

    // Everything of the connected system that may be sent again: web-service
    // records waiting or given up, and those not yet sent while the transfer
    // is off, each handed to its connector, which takes what its system
    // allows (as on a double-click in the data view); pending data-file
    // lines; export files not yet written. Returns how many records it
    // handed on.
    int ResendPending();

signals:
    void SoftwareChanged(TSoftware software);
    void ReleaseModeChanged(TReleaseMode mode);
    void TransferChanged(bool ja);
    void Tarvex1000Changed(bool on);
    void DeleteAfterDispensingChanged(bool on);
    void WatchdogOnStartChanged(bool on);
    void StartMinimizedChanged(bool on);
    void ImportFolderChanged(const QString &folder);
    void AutoRestartChanged(bool on);
    void WebServiceConnectionChanged(const TXmlConnection &connection);
    // A setting could not be stored; the text names the file and the key.
    void WriteFailed(const QString &message);
    // The database could not be opened: the message for the user.
    void DatabaseError(const QString &text);
    void NoDatabaseEntered();
    void Ready();
    // The restart started the new copy: the event loop should end.
    void QuitRequested();

private:
    void CreateConnectors();
    void WireReporting();
    void WireUnits();
    void WireDatabase();
    void CreateReports();
    void ApplySoftware(TSoftware software);
    void ApplyTransfer(bool transfer);
    void ReadImportFolder();
    void LoadConnectorSettings();
    void ConnectSerialPortAtStart();
    void LoadOrderList();
    void SaveOrderList();
    void StartOrderImport();
    void StartWatchdog();
    void StopWatchdog();
    void StartCleanUp();
    void Close(bool endWatchdog);
    void FinishClose();
    void EnterNoDatabaseState();
    bool StoreFlag(const QString &section, const QString &key, bool on);

    TAppContext &FContext;
    std::unique_ptr<TDataModule1> FDataModule;
    TDatabaseBackup *FBackup = nullptr;
    TSoftwareSelection *FSelection = nullptr;
    TOrderList *FOrders = nullptr;
    TOrderFileImport *FOrderImport = nullptr;
    std::unique_ptr<TOrderListLookup> FOrderLookup;
    TFormVerbindung *FBus = nullptr;
    std::unique_ptr<TConnectorRouter> FRouter;
    TDispensingReporting *FReporting = nullptr;
    TNetworkUnits *FUnits = nullptr;
    // Stores the finished dispensings of the bus and the units and hands
    // them on; its statements go before the database module.
    std::unique_ptr<TResultStore> FDeliveryStore;
    TRecordDelivery *FDelivery = nullptr;
    TXmlConnector *FXml = nullptr;
    TMaximoConnector *FMaximo = nullptr;
    TDracarConnector *FDracar = nullptr;
    TRamsoConnector *FRamos = nullptr;
    TVaudisXConnector *FVaudisX = nullptr;
    TWegosConnector *FWegos = nullptr;
    TVolvoConnector *FVolvo = nullptr;
    QList<TDmsConnector *> FConnectors;
    TReports *FReports = nullptr;
    TOverviewState *FOverview = nullptr;
    TDmsHealth *FHealth = nullptr;
    TDailyRestart *FDailyRestart = nullptr;
    QTimer *FTimerProgramStart = nullptr;
    TQuestion FQuestion;
    TLauncher FLauncher;
    QString FImportFolder;
    bool FTransfer = false;
    // The transfer "ja" box as the user left it; what reaches the engines and
    // [Administration] EDV also follows the system's rule.
    bool FTransferJa = false;
    bool FSettingsLoaded = false;
    bool FStarted = false;
    bool FStopped = false;
    bool FNoDatabase = false;
    // Since the start; a kept data-file line of a controller not heard from
    // waits for its quantity unit at most GENERATION_WAIT.
    QElapsedTimer FSinceStart;
};
