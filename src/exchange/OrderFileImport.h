#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QHash>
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
    irRejected, // CSV file without its header line: deleted, list unchanged; or a file moved to "rejected/"
    irRetryLater, // file still held by its writer or unreadable: it stays for the next try
    irSettling, // the file changed since the last look, or its last line has no line end yet
    irBusy // a large file is being read in pieces; ImportFinished reports the end
};

// The order-file import ("TimerFileImport", every 500 ms): merges the DMS's
// order file from the exchange folder into the order list, saves the list and
// deletes the file.
//
// A DMS may write its file in pieces without locking it. A file is therefore
// taken only when its size and modification time stayed the same for
// SETTLE_TIME over at least two ticks, and one whose last line has no line
// end yet only after UNTERMINATED_SETTLE_TIME; a file its writer still locks
// is tried again RETRY_INTERVAL later.
//
// Large files are read and merged in pieces of at most SLICE_BUDGET each, with
// the event loop running in between, so the poll ticks of the bus keep their
// time; only a piece of the file is in memory at once. A file above the size
// limit ([FILE] OrderFileLimitMB, 100 by default) is not read at all, and a
// file that failed MAX_FAILURES times is not read again: both are moved to the
// folder "rejected" beside it, with a line in the log and in error.ini.
class TOrderFileImport : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds IMPORT_INTERVAL { 500 };
    static constexpr std::chrono::milliseconds RETRY_INTERVAL { 5000 };
    static constexpr std::chrono::milliseconds SETTLE_TIME { 1000 };
    static constexpr std::chrono::milliseconds UNTERMINATED_SETTLE_TIME { 10000 };
    static constexpr std::chrono::milliseconds SLICE_BUDGET { 4 };
    static constexpr int MAX_FAILURES = 3;
    // Refused order lines named one by one in the error file per import file;
    // the rest are counted.
    static constexpr int MAX_REFUSED_NAMED = 20;
    static constexpr int DEFAULT_LIMIT_MB = 100;
    static constexpr const char *REJECTED_FOLDER = "rejected";

    TOrderFileImport(TAppContext &context, TOrderList &orders, QObject *parent = nullptr);
    ~TOrderFileImport() override;

    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetQualityLookup(TQualityLookup lookup) { FQualityLookup = std::move(lookup); }
    // Milliseconds of a monotonic clock; tests step it instead of waiting.
    void SetClock(std::function<qint64()> clock) { FClock = std::move(clock); }

    void Start();
    void Stop();
    bool Running() const;
    bool Busy() const { return FJob != nullptr; }

    // One tick, also called directly by tests; the timer is restarted after it
    // (after the last piece for a file read in pieces).
    TImportResult TimerFileImportTimer();

    // The order file path the next tick looks for (empty without exchange folder).
    QString ImportFilePath() const;
    QString OrderFileName() const { return FOrderFileName; }
    QString LineNoFile() const;
    qint64 SizeLimit() const;

signals:
    void ImportFinished(int result);

private:
    struct TJob;
    struct TSeen
    {
        QString Path;
        qint64 Size = -1;
        QDateTime Modified;
        qint64 Since = 0;
        int Failures = 0;
    };

    TImportResult Look(const QString &path);
    TImportResult StartJob(const QString &path);
    // Runs the job for one slice; irBusy while more is left.
    TImportResult Continue();
    void Slice();
    void EndJob(TImportResult result);
    bool ValidatePlain(TJob &job, qint64 deadline);
    bool MergePlain(TJob &job, qint64 deadline);
    bool ValidateXml(TJob &job, qint64 deadline);
    bool MergeXml(TJob &job, qint64 deadline);
    bool MergeCsv(TJob &job, qint64 deadline);
    TImportResult Failed(const QString &reason);
    TImportResult Reject(const QString &path, const QString &reason);
    // An order line whose ordered quantity is garbled: logged, not taken.
    void RefuseLine(TJob &job, QByteArrayView line);
    void AddCsvLine(const QStringList &fields);
    bool MergeDone(TJob &job);
    QString Workshop() const;
    qint64 Now() const;

    TAppContext &FContext;
    TOrderList &FOrders;
    QTimer *FTimerFileImport = nullptr;
    QTimer *FTimerSlice = nullptr;
    TSoftware FSoftware = pFile;
    TQualityLookup FQualityLookup;
    QString FOrderFileName;
    std::function<qint64()> FClock;
    TSeen FSeen;
    std::unique_ptr<TJob> FJob;
    // How the last job ended.
    TImportResult FEndResult = irNoFile;
};
