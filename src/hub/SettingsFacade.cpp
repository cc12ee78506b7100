/*
 * Reads and writes the program's settings and passes each value to the engines. The constructor
 * connects the software selection, so a system change runs ApplySoftware and a transfer flag
 * change runs ApplyTransfer. Load must come first: it reads the transfer box and the import folder
 * before the selection loads and ApplySoftware spreads the system. Most setters store their key
 * first, send a failed write to ReportWriteFailed (error.ini plus WriteFailed), and emit their
 * change signal only after a successful store.
 */
#include "SettingsFacade.h"

#include <QDir>
#include <QFileInfo>

#include "AppContext.h"
#include "AppManager.h"
#include "BusMaster.h"
#include "DailyRestart.h"
#include "DatabaseBackup.h"
#include "DispensingReporting.h"
#include "DmsConnector.h"
#include "DmsHealth.h"
#include "NetworkUnits.h"
#include "OrderFileImport.h"
#include "OrderList.h"
#include "SettingStore.h"
#include "Settings.h"
#include "SettingsKeys.h"
#include "SoftwareProfile.h"
#include "UnitLink.h"
#include "VaudisXConnector.h"
#include "XmlConnector.h"

namespace {

const QString ADMINISTRATION = QStringLiteral("Administration");

// Trims the text, turns native separators into '/' and adds one trailing slash, so ' C:\data '
// becomes 'C:/data/'. A blank folder stays empty, so callers can test isEmpty.
QString WithSlash(const QString &folder)
{
    QString f = QDir::fromNativeSeparators(folder.trimmed());
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

} // namespace

TSettingsFacade::TSettingsFacade(TAppContext &context, const TEngines &engines, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FEngines(engines)
{
    TSoftwareSelection &selection = FEngines.Selection;
    connect(&selection, &TSoftwareSelection::SoftwareChanged, this, &TSettingsFacade::ApplySoftware);
    connect(&selection, &TSoftwareSelection::TransferFlagChanged, this, &TSettingsFacade::ApplyTransfer);
    // The selection names only the key; the section is added here, and the file name for the
    // signal.
    connect(&selection, &TSoftwareSelection::WriteFailed, this, [this](const QString &key) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("cannot write [Administration] ") + key);
        emit WriteFailed(QStringLiteral("TarvexFile.ini: [Administration] ") + key);
    });
}

void TSettingsFacade::Load()
{
    // Read before ApplySoftware, which may clear the box and hands it to ApplyTransferRule once
    // the program has started.
    FTransferJa = FContext.Ini().ReadFlag(ADMINISTRATION, QStringLiteral("EDV"));
    ReadImportFolder();
    FEngines.Selection.Load();
    ApplySoftware(FEngines.Selection.TarvexSoftware());
}

void TSettingsFacade::LoadConnectorSettings()
{
    // The edits are filled even when the row cannot be read.
    TSettingRow row;
    QString error;
    // Only srFailed is reported; with any other result FromRow builds the connection from whatever
    // the row holds.
    if (TSettingStore(FEngines.ConnectionName).Read(row, &error) == TSettingStore::srFailed)
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
    const TXmlConnection connection = TXmlConnection::FromRow(row);
    // Both web-service connectors get the same connection.
    FEngines.Xml.SetConnection(connection);
    FEngines.VaudisX.SetConnection(connection);
    for (TDmsConnector *connector : FEngines.Connectors)
        connector->ReadConfiguration();
}

bool TSettingsFacade::Starting() const { return FEngines.Selection.Programmstart(); }

// Every engine learns the selected system from here, at the start and on
// every later change.
void TSettingsFacade::ApplySoftware(TSoftware software)
{
    // The health state is reset before any engine learns the new system.
    FEngines.Health.Reset();
    FEngines.Bus.SetTarvexSoftware(software);
    FEngines.Units.SetSoftware(software);
    FEngines.Orders.SetFormat(OrderFormatFor(software));
    FEngines.OrderImport.SetSoftware(software);
    FEngines.Reporting.SetSoftware(software);
    for (TDmsConnector *connector : FEngines.Connectors)
        connector->SetSoftware(software);
    // While the program starts, the stored release mode and transfer box stay as they are; only a
    // later change applies the new system's rules.
    if (!Starting()) {
        // What the new system allows: COSware cannot check against orders,
        // and some systems clear or force the transfer.
        const TSoftwareProfile profile = SoftwareProfile(software);
        // If the new system's profile forbids checking while the mode is rmCheck, rmAllowAll is
        // stored and ReleaseModeChanged emitted. Should that write fail, the mode stays rmCheck
        // and WriteFailed is emitted instead.
        if (!profile.CheckDispensingData && ReleaseMode() == rmCheck)
            SetReleaseMode(rmAllowAll);
        if (profile.ClearsTransferJa)
            FTransferJa = false;
        FEngines.Selection.ApplyTransferRule(FTransferJa);
        // The signal carries the box value, which may differ from the flag the engines receive.
        emit TransferChanged(FTransferJa);
    }
    emit SoftwareChanged(software);
}

void TSettingsFacade::ApplyTransfer(bool transfer)
{
    // FTransfer keeps what the engines actually received, which can differ from FTransferJa.
    FTransfer = transfer;
    FEngines.Bus.SetTransmitToEDP(transfer);
    FEngines.Units.SetTransmitToEDP(transfer);
    FEngines.Reporting.SetTransmitToEDP(transfer);
    for (TDmsConnector *connector : FEngines.Connectors)
        connector->SetTransferData(transfer);
}

void TSettingsFacade::ReadImportFolder()
{
    const QString folder = FContext.Ini().ReadString(ADMINISTRATION, QStringLiteral("Network"));
    // A stored folder that does not exist reads as empty, and the key itself is left unchanged.
    FImportFolder = folder.isEmpty() || !QFileInfo(folder).isDir() ? QString() : WithSlash(folder);
}

void TSettingsFacade::ReportWriteFailed(const QString &message)
{
    FContext.WriteErrorMessageToIniFile(QStringLiteral("cannot write ") + message);
    emit WriteFailed(message);
}

bool TSettingsFacade::StoreFlag(const QString &section, const QString &key, bool on)
{
    if (FContext.Ini().WriteFlag(section, key, on))
        return true;
    // For section WATCHDOG and key onStart, the message is "TarvexFile.ini: [WATCHDOG] onStart".
    ReportWriteFailed(QStringLiteral("TarvexFile.ini: [") + section + QStringLiteral("] ") + key);
    return false;
}

TSoftware TSettingsFacade::Software() const { return FEngines.Selection.TarvexSoftware(); }

TSoftwareSelection::TRequestResult TSettingsFacade::SetSoftware(
    TSoftware software, const std::function<bool()> &confirm)
{
    // The selection asks about listed orders, stores the choice and announces
    // it; ApplySoftware follows.
    return FEngines.Selection.Request(software, confirm);
}

// Read from the ini file on every call, never cached.
TReleaseMode TSettingsFacade::ReleaseMode() const { return ReadReleaseMode(FContext.Ini()); }

bool TSettingsFacade::SetReleaseMode(TReleaseMode mode)
{
    // The bus and the units read the mode at every request: stored is applied.
    if (!WriteReleaseMode(FContext.Ini(), mode)) {
        ReportWriteFailed(QStringLiteral("TarvexFile.ini: [Administration] Ordercheck"));
        return false;
    }
    emit ReleaseModeChanged(mode);
    return true;
}

bool TSettingsFacade::SetTransfer(bool ja)
{
    // The selection stores what the system makes of the box ([Administration]
    // EDV) and hands it to the engines.
    FTransferJa = ja;
    // This always returns true. A failed write inside the selection arrives through its
    // WriteFailed connection.
    FEngines.Selection.ApplyTransferRule(ja);
    emit TransferChanged(ja);
    return true;
}

bool TSettingsFacade::Tarvex1000() const { return FContext.Ini().ReadFlag(ADMINISTRATION, QStringLiteral("TVX1000")); }

bool TSettingsFacade::SetTarvex1000(bool on)
{
    if (!StoreFlag(ADMINISTRATION, QStringLiteral("TVX1000"), on))
        return false;
    // The bus keeps its divisor; the units read the key at every record.
    FEngines.Bus.SetTarvex1000(on);
    emit Tarvex1000Changed(on);
    return true;
}

bool TSettingsFacade::DeleteAfterDispensing() const
{
    return FContext.Ini().ReadFlag(ADMINISTRATION, QStringLiteral("Delete"));
}

bool TSettingsFacade::SetDeleteAfterDispensing(bool on)
{
    // Read by the bus and the units at every record.
    if (!StoreFlag(ADMINISTRATION, QStringLiteral("Delete"), on))
        return false;
    emit DeleteAfterDispensingChanged(on);
    return true;
}

bool TSettingsFacade::WatchdogOnStart() const
{
    return FContext.Ini().ReadFlag(QStringLiteral("WATCHDOG"), QStringLiteral("onStart"));
}

bool TSettingsFacade::SetWatchdogOnStart(bool on)
{
    // A running program starts its Watchdog on the announcement.
    if (!StoreFlag(QStringLiteral("WATCHDOG"), QStringLiteral("onStart"), on))
        return false;
    emit WatchdogOnStartChanged(on);
    return true;
}

bool TSettingsFacade::StartMinimized() const
{
    return FContext.Ini().ReadFlag(ADMINISTRATION, QStringLiteral("Minimized"));
}

bool TSettingsFacade::SetStartMinimized(bool on)
{
    if (!StoreFlag(ADMINISTRATION, QStringLiteral("Minimized"), on))
        return false;
    emit StartMinimizedChanged(on);
    return true;
}

bool TSettingsFacade::SetImportFolder(const QString &folder)
{
    const QString path = WithSlash(folder);
    // The slash is added before the isDir check. A blank or missing folder returns false with
    // nothing stored and no report.
    if (path.isEmpty() || !QFileInfo(path).isDir())
        return false;
    if (!FContext.Ini().WriteString(ADMINISTRATION, QStringLiteral("Network"), path)) {
        ReportWriteFailed(QStringLiteral("TarvexFile.ini: [Administration] Network"));
        return false;
    }
    // The cached folder changes only after a successful write.
    FImportFolder = path;
    // A running program starts the import on the announcement.
    emit ImportFolderChanged(path);
    return true;
}

bool TSettingsFacade::AutoRestart() const
{
    return FContext.AppManager().Settings().GetValue(KEY_AUTORESTART_ACTIVE).AsBool();
}

void TSettingsFacade::SetAutoRestart(bool on)
{
    TSettings &settings = FContext.AppManager().Settings();
    // Save's outcome does not change anything here: the daily restart is switched and the signal
    // emitted either way, and no WriteFailed is emitted.
    settings.GetValue(KEY_AUTORESTART_ACTIVE).SetAsBool(on);
    settings.Save();
    FEngines.DailyRestart.SetActive(on);
    emit AutoRestartChanged(on);
}

void TSettingsFacade::SetWebServiceConnection(const TXmlConnection &connection)
{
    FEngines.Xml.SetConnection(connection);
    FEngines.VaudisX.SetConnection(connection);
    emit WebServiceConnectionChanged(connection);
}

bool TSettingsFacade::StoreWebServiceConnection(const TXmlConnection &connection)
{
    QString error;
    // The value is stored before it is applied, so a failed store leaves the running connectors
    // with their old values.
    if (!connection.Store(FEngines.ConnectionName, &error)) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        emit WriteFailed(QStringLiteral("T_SETTING: ") + error);
        return false;
    }
    SetWebServiceConnection(connection);
    return true;
}

TXmlConnection TSettingsFacade::WebServiceConnection() const { return FEngines.Xml.Connection(); }

// Reports whether the units are connected, which is what is in effect, not the stored key.
bool TSettingsFacade::UdpActive() const { return FEngines.Units.Connected(); }

bool TSettingsFacade::SetUdpActive(bool on)
{
    // The units store [NETWORK] Connect themselves; a false return is treated as a failed write.
    if (!FEngines.Units.SetUdpActive(on)) {
        ReportWriteFailed(QStringLiteral("TarvexFile.ini: [NETWORK] Connect"));
        return false;
    }
    emit UdpActiveChanged(on);
    return true;
}

int TSettingsFacade::UdpPort() const { return FEngines.Units.Link().Port(); }

bool TSettingsFacade::SetUdpPort(int port)
{
    // 0 or 70000, for example, return false without storing anything or emitting a signal.
    if (port <= 0 || port > 65535)
        return false;
    // The port is passed as text along the same path as the units' save button.
    if (!FEngines.Units.ButtonSaveUdpPortClick(QString::number(port))) {
        ReportWriteFailed(QStringLiteral("TarvexFile.ini: [NETWORK] UDP"));
        return false;
    }
    emit UdpPortChanged(port);
    return true;
}

QString TSettingsFacade::BackupFolder() const { return FEngines.Backup.DatabaseBackupDirectory(); }

bool TSettingsFacade::SetBackupFolder(const QString &folder)
{
    // The trimmed folder is used both for the check and for the store.
    if (folder.trimmed().isEmpty() || !QFileInfo(folder.trimmed()).isDir())
        return false;
    if (!FEngines.Backup.SetBackupDirectory(folder.trimmed())) {
        ReportWriteFailed(QStringLiteral("TarvexFile.ini: [Backup] Path"));
        return false;
    }
    // The signal carries the folder as the backup reads it back, which may differ from the
    // argument.
    emit BackupFolderChanged(FEngines.Backup.DatabaseBackupDirectory());
    return true;
}
