#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "DataFileRecord.h"
#include "DispensingRecord.h"

class QTimer;
class TAppContext;
class TDataFileExport;
struct TDispensingRecord;

// The data-file lines of the file-based systems that could not be written
// (exchange folder missing, share away, disk full). Their rows are marked
// pending in the database (Xml "p") and written again, oldest first, once
// the folder takes them; a new record waits behind older pending ones, so the
// DMS gets every record once and in order. The row is the source of every
// line, written at once or later, so both are the same.
class TDataFileOutbox : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *PENDING = "p";
    static constexpr std::chrono::milliseconds RETRY_INTERVAL { 10000 };

    TDataFileOutbox(
        TAppContext &context, TDataFileExport &dataFile, const QString &connectionName, QObject *parent = nullptr);

    // A stored record of a file-based system: written at once unless older
    // ones wait; kept pending when it cannot be written.
    void Handle(const TDispensingRecord &record);
    // Writes the pending rows in order until one fails; true when none is left.
    bool Flush();
    int PendingCount() const;
    // The quantity unit of a record's end report, so that every line, at
    // once or later, carries the quantity as the report did. 0: not known
    // yet; the line waits (behind it, the lines after it) and is tried again.
    void SetQuantityUnit(TQuantityUnitOf unitOf) { FQuantityUnit = std::move(unitOf); }
    void SetRetryInterval(std::chrono::milliseconds interval);

signals:
    void PendingChanged(int count);
    // A line reached the data file, or one could not be written and waits.
    void LineWritten();
    void LineFailed(const QString &error);

private:
    bool MarkPending(qint64 id);
    bool MarkWritten(qint64 id);
    void ScheduleRetry();
    // The one line builder's input: the record as its stored row shows it;
    // none while the quantity unit is not known.
    std::optional<TDispensingRecord> LineRecord(const TDispensingRecord &stored) const;

    TAppContext &FContext;
    TDataFileExport &FDataFile;
    QString FConnectionName;
    QTimer *FRetry = nullptr;
    TQuantityUnitOf FQuantityUnit;
};
