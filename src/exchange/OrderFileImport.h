#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QStringList>

#include "Software.h"

class QTimer;
class TAppContext;
class TOrderList;

// Product quality number for a product text of the CSV order file (the
// quality-name table of the database), or nothing when no row matches.
using TQualityLookup = std::function<std::optional<int>(const QString &productNo)>;

// The quality look-up on a database connection by name.
TQualityLookup QualityLookupFromDatabase(const QString &connectionName);

// What one import tick did.
enum TImportResult
{
    irNoFile, // no exchange folder or no order file: nothing to do
    irImported,
    irRejected, // CSV file without its header line: deleted, list unchanged
    irRetryLater // file still held by its writer or unreadable: it stays for the next try
};

// The order-file import ("TimerFileImport", every 500 ms): merges the DMS's
// order file from the exchange folder into the order list, saves the list and
// deletes the file. A file that cannot be read yet is tried again about five
// seconds later and stays where it is until then.
class TOrderFileImport : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds IMPORT_INTERVAL { 500 };
    static constexpr std::chrono::milliseconds RETRY_INTERVAL { 5000 };

    TOrderFileImport(TAppContext &context, TOrderList &orders, QObject *parent = nullptr);

    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetQualityLookup(TQualityLookup lookup) { FQualityLookup = std::move(lookup); }

    void Start();
    void Stop();
    bool Running() const;

    // One tick, also called directly by tests; the timer is restarted after it.
    TImportResult TimerFileImportTimer();

    // The order file path the next tick looks for (empty without exchange folder).
    QString ImportFilePath() const;
    QString OrderFileName() const { return FOrderFileName; }
    QString LineNoFile() const;

signals:
    void ImportFinished(int result);

private:
    TImportResult ImportPlainFile(const QString &path);
    TImportResult ImportJobDetails(const QString &path);
    TImportResult ImportCsvFile(const QString &path);
    void AddCsvLine(const QStringList &fields);
    void FinishImport(const QString &path, qint64 elapsedMs);
    QString Workshop() const;

    TAppContext &FContext;
    TOrderList &FOrders;
    QTimer *FTimerFileImport = nullptr;
    TSoftware FSoftware = pFile;
    TQualityLookup FQualityLookup;
    QString FOrderFileName;
};
