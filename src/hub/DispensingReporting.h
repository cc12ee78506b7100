#pragma once

#include <QHash>
#include <QObject>

#include "DataFileExport.h"
#include "DataFileOutbox.h"
#include "ExportDirectory.h"
#include "RecordDelivery.h"
#include "Software.h"
#include "TransferTimer.h"

class TAppContext;
class TExportTimer;
class TOrderList;
struct TDispensingRecord;

// Carries a stored dispensing on to the DMS: the data file at once for the
// file-based systems, the periodic export or transfer timer of the selected
// system otherwise. Only the selected system's timer runs, and only while
// records are transferred at all.
class TDispensingReporting : public QObject, public TRecordReporting
{
    Q_OBJECT

public:
    TDispensingReporting(
        TAppContext &context, TOrderList &orders, const QString &connectionName, QObject *parent = nullptr);

    TDataFileExport &DataFile() { return *FDataFile; }
    TDataFileOutbox &Outbox() { return *FOutbox; }
    TExportDirectory &ExportDirectory() { return *FDirectory; }

    void SetSoftware(TSoftware software);
    void SetTransmitToEDP(bool on);
    // DRACAR+ and RAMOS: the connector that takes the waiting records.
    void SetTransferHandler(TSoftware software, TTransferHandler handler);

    // The data-file line of a stored dispensing, at once or, when the folder
    // cannot take it, as soon as it can.
    void WriteDataFileLine(const TDispensingRecord &record) override;
    // A record was stored: the selected system's timer exports it soon.
    void Kick(TSoftware software) override;
    void FlushDataFile() override { FOutbox->Flush(); }
    // The timer of that system must run (when it is the selected one and
    // records are transferred).
    void EnsureRunning(TSoftware software);
    bool Running(TSoftware software) const;
    // While held (a restore replaces the database) no export or transfer
    // timer runs, so no record is exported and marked in the file that is
    // about to be replaced; afterwards the selected system's timer goes on.
    void SetHeld(bool held);

signals:
    // The selected system's export timer wrote a file, or could not.
    void ExportSucceeded();
    void ExportFailed(const QString &error);

private:
    void Apply();

    TExportDirectory *FDirectory = nullptr;
    TDataFileExport *FDataFile = nullptr;
    TDataFileOutbox *FOutbox = nullptr;
    QHash<int, TExportTimer *> FExports;
    QHash<int, TTransferTimer *> FTransfers;
    TSoftware FSoftware = pFile;
    bool FTransmitToEDP = false;
    bool FHeld = false;
};
