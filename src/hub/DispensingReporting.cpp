/*
 * Passes stored dispensings on to the selected DMS. Data-file lines go through the outbox; the
 * other systems use export or transfer timers keyed by software. Apply decides which single timer
 * runs whenever the software, the transmit flag or the hold changes. Kick and EnsureRunning act on
 * one timer, and Running reports on any.
 */
#include "DispensingReporting.h"

#include "AppContext.h"
#include "AutolineCsvExport.h"
#include "CoswareExport.h"
#include "DispensingRecord.h"
#include "QntExport.h"

namespace {

// The keys are software values stored as int, so the selected value is cast to compare. Every
// other timer is stopped, and with on false all of them stop.
template <typename TTimer> void StartOnly(const QHash<int, TTimer *> &timers, TSoftware selected, bool on)
{
    for (auto it = timers.cbegin(); it != timers.cend(); ++it) {
        if (on && it.key() == static_cast<int>(selected))
            it.value()->Start();
        else
            it.value()->Stop();
    }
}

} // namespace

TDispensingReporting::TDispensingReporting(
    TAppContext &context, TOrderList &orders, const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FDirectory(new TExportDirectory(context, this))
    , FDataFile(new TDataFileExport(context, orders, this))
    , FOutbox(new TDataFileOutbox(context, *FDataFile, connectionName, this))
{
    FDataFile->SetOperatorNameLookup(OperatorNameFromDatabase(connectionName));
    FExports.insert(pAutolineCSV, new TAutolineCsvExport(context, *FDirectory, connectionName, this));
    FExports.insert(pCOSware, new TCoswareExport(context, *FDirectory, connectionName, this));
    FExports.insert(pQNT, new TQntExport(context, *FDirectory, connectionName, this));
    // Only the selected system's timer runs, so whatever reports is that system.
    for (TExportTimer *timer : std::as_const(FExports)) {
        connect(timer, &TExportTimer::Exported, this, &TDispensingReporting::ExportSucceeded);
        connect(timer, &TExportTimer::Failed, this, &TDispensingReporting::ExportFailed);
    }
    // These timers start without a handler, which SetTransferHandler supplies later; a software
    // with no timer here is ignored there.
    FTransfers.insert(pDracar, new TTransferTimer(connectionName, this));
    FTransfers.insert(pRamos, new TTransferTimer(connectionName, this));
}

void TDispensingReporting::SetSoftware(TSoftware software)
{
    FSoftware = software;
    FDataFile->SetSoftware(software);
    Apply();
    // Lines left over from before (a restart, a share that is back) go out
    // under the system that takes data files.
    if (IsDataFileSoftware(software))
        FOutbox->Flush();
}

void TDispensingReporting::SetTransmitToEDP(bool on)
{
    FTransmitToEDP = on;
    Apply();
}

void TDispensingReporting::SetTransferHandler(TSoftware software, TTransferHandler handler)
{
    if (TTransferTimer *timer = FTransfers.value(software))
        timer->SetHandler(std::move(handler));
}

void TDispensingReporting::Apply()
{
    // A software that is in neither map, such as pFile, leaves every export and transfer timer
    // stopped.
    StartOnly(FExports, FSoftware, FTransmitToEDP && !FHeld);
    StartOnly(FTransfers, FSoftware, FTransmitToEDP && !FHeld);
}

void TDispensingReporting::SetHeld(bool held)
{
    FHeld = held;
    Apply();
}

void TDispensingReporting::WriteDataFileLine(const TDispensingRecord &record)
{
    // For the other systems nothing is written here; their records go out through the timers.
    if (IsDataFileSoftware(FSoftware))
        FOutbox->Handle(record);
}

void TDispensingReporting::Kick(TSoftware software)
{
    // A kick during the hold is ignored, not remembered.
    if (FHeld)
        return;
    if (TExportTimer *timer = FExports.value(software))
        timer->Kick();
    else if (TTransferTimer *transfer = FTransfers.value(software))
        transfer->Kick();
}

void TDispensingReporting::EnsureRunning(TSoftware software)
{
    // Unlike Kick, this only starts the selected system's timer, with transmission on and no hold,
    // so Apply's one-timer rule holds.
    if (software != FSoftware || !FTransmitToEDP || FHeld)
        return;
    if (TExportTimer *timer = FExports.value(software))
        timer->Start();
    else if (TTransferTimer *transfer = FTransfers.value(software))
        transfer->Start();
}

bool TDispensingReporting::Running(TSoftware software) const
{
    if (const TExportTimer *timer = FExports.value(software))
        return timer->Running();
    if (const TTransferTimer *transfer = FTransfers.value(software))
        return transfer->Running();
    // A software with no timer in either map reports false.
    return false;
}
