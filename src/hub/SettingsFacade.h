#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QString>

#include "OrderRelease.h"
#include "Software.h"
#include "SoftwareSelection.h"
#include "XmlConnection.h"

class TAppContext;
class TDailyRestart;
class TDatabaseBackup;
class TDispensingReporting;
class TDmsConnector;
class TDmsHealth;
class TBusMaster;
class TNetworkUnits;
class TOrderFileImport;
class TOrderList;
class TVaudisXConnector;
class TXmlConnector;

// The program's settings as the window and the service change them: each
// typed setter stores its key (TarvexFile.ini, the settings store or the
// database's T_SETTING row) and hands the value to the engines at once; each
// getter tells the value in effect. A change is announced by its signal, a
// value that could not be stored by WriteFailed.
class TSettingsFacade : public QObject
{
    Q_OBJECT

public:
    // The engines a setting reaches.
    struct TEngines
    {
        TSoftwareSelection &Selection;
        TBusMaster &Bus;
        TNetworkUnits &Units;
        TOrderList &Orders;
        TOrderFileImport &OrderImport;
        TDispensingReporting &Reporting;
        TDmsHealth &Health;
        TDailyRestart &DailyRestart;
        TXmlConnector &Xml;
        TVaudisXConnector &VaudisX;
        // Every DMS connector, the two above among them.
        const QList<TDmsConnector *> &Connectors;
        // The database connection that holds the T_SETTING row.
        QString ConnectionName;
        TDatabaseBackup &Backup;
    };

    TSettingsFacade(TAppContext &context, const TEngines &engines, QObject *parent = nullptr);

    // The transfer box and the import folder as stored, then the selected
    // system, which reaches every engine before anything runs.
    void Load();
    // The web-service access values (T_SETTING row 1) and each connector's
    // own configuration, once the database is open.
    void LoadConnectorSettings();

    // While the program starts, a control that takes a stored value knows it
    // is no user's change.
    bool Starting() const;

    TSoftware Software() const;
    // The question about listed orders is asked through the selection's
    // confirmation (message 110), or through confirm when one is given (a
    // browser has answered it already).
    TSoftwareSelection::TRequestResult SetSoftware(TSoftware software, const std::function<bool()> &confirm = {});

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
    // Stores an existing folder (the import looks into it from its next tick
    // on); false (nothing stored) for a folder that does not exist.
    bool SetImportFolder(const QString &folder);
    bool AutoRestart() const;
    void SetAutoRestart(bool on);

    // The web-service access values (T_SETTING row 1) as stored by a settings
    // view: in effect at once for every web-service connector.
    void SetWebServiceConnection(const TXmlConnection &connection);
    // Stores them in T_SETTING row 1 first; false (nothing applied) when the
    // row could not be written.
    bool StoreWebServiceConnection(const TXmlConnection &connection);
    TXmlConnection WebServiceConnection() const;

    // The listener of the network units ([NETWORK] Connect) and its port
    // ([NETWORK] UDP); a new port takes effect at once, the listener is bound
    // again when it runs.
    bool UdpActive() const;
    bool SetUdpActive(bool on);
    int UdpPort() const;
    // False (nothing stored) outside 1..65535.
    bool SetUdpPort(int port);

    // The folder of the backups ([Backup] Path); false (nothing stored) for
    // a folder that does not exist or a key that could not be written.
    QString BackupFolder() const;
    bool SetBackupFolder(const QString &folder);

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
    void UdpActiveChanged(bool on);
    void UdpPortChanged(int port);
    void BackupFolderChanged(const QString &folder);
    // A setting could not be stored; the text names the file and the key.
    void WriteFailed(const QString &message);

private:
    void ApplySoftware(TSoftware software);
    void ApplyTransfer(bool transfer);
    void ReadImportFolder();
    bool StoreFlag(const QString &section, const QString &key, bool on);
    void ReportWriteFailed(const QString &message);

    TAppContext &FContext;
    const TEngines FEngines;
    QString FImportFolder;
    bool FTransfer = false;
    // The transfer "ja" box as the user left it; what reaches the engines and
    // [Administration] EDV also follows the system's rule.
    bool FTransferJa = false;
};
