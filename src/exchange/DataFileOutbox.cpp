/*
 * Keeps data-file lines in order by using the Xml column of T_DISPENSING_DATA as a queue flag.
 * Handle writes a new record at once only when no row is pending. Otherwise, or when the write
 * fails, it marks the row pending and starts a single-shot retry timer whose timeout calls Flush.
 * Flush writes the pending rows by ascending ID, clears each flag, and reschedules itself until
 * none is left. Every line is built from the stored record converted with its controller's
 * quantity unit.
 */
#include "DataFileOutbox.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>
#include <QVariant>

#include "AppContext.h"
#include "DataFileExport.h"
#include "DispensingRecord.h"
#include "Logger.h"

TDataFileOutbox::TDataFileOutbox(
    TAppContext &context, TDataFileExport &dataFile, const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FDataFile(dataFile)
    , FConnectionName(connectionName)
    , FRetry(new QTimer(this))
{
    FRetry->setSingleShot(true);
    FRetry->setInterval(RETRY_INTERVAL);
    connect(FRetry, &QTimer::timeout, this, [this] { Flush(); });
}

std::optional<TDispensingRecord> TDataFileOutbox::LineRecord(const TDispensingRecord &stored) const
{
    // Without a unit source, every record uses 1000. A unit of 0 or less gives no line, so the
    // record stays pending.
    const int unit = FQuantityUnit ? FQuantityUnit(stored.KMX) : 1000;
    if (unit <= 0)
        return std::nullopt;
    return DataFileRecord(stored, unit);
}

void TDataFileOutbox::SetRetryInterval(std::chrono::milliseconds interval) { FRetry->setInterval(interval); }

int TDataFileOutbox::PendingCount() const
{
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    query.prepare(QStringLiteral("SELECT COUNT(*) FROM T_DISPENSING_DATA WHERE Xml = :Pending"));
    query.bindValue(QStringLiteral(":Pending"), QString::fromLatin1(PENDING));
    // A failing query counts as nothing pending, so Handle then tries to write the record at once.
    return query.exec() && query.next() ? query.value(0).toInt() : 0;
}

void TDataFileOutbox::Handle(const TDispensingRecord &record)
{
    // When marking succeeds, Flush runs at once, so the new row goes out behind the older ones if
    // the folder is reachable again.
    if (PendingCount() > 0) {
        // Older lines wait: this one goes behind them.
        if (MarkPending(record.Id))
            Flush();
        return;
    }
    const std::optional<TDispensingRecord> line = LineRecord(record);
    if (line && FDataFile.WriteDataFileLine(*line)) {
        emit LineWritten();
        return;
    }
    if (line)
        emit LineFailed(QStringLiteral("Data file not writable, order ") + record.Ordernumber);
    // A record without a positive Id has no row to mark, so its failure is reported at most
    // through LineFailed and is not retried.
    if (record.Id > 0 && MarkPending(record.Id)) {
        FContext.Logger().Warning(QStringLiteral("Data file line kept pending, order ") + record.Ordernumber);
        emit PendingChanged(PendingCount());
        ScheduleRetry();
    }
}

bool TDataFileOutbox::Flush()
{
    QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    if (!db.isOpen()) {
        ScheduleRetry();
        return false;
    }
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT * FROM T_DISPENSING_DATA WHERE Xml = :Pending ORDER BY ID"));
    query.bindValue(QStringLiteral(":Pending"), QString::fromLatin1(PENDING));
    if (!query.exec()) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + query.lastError().text());
        ScheduleRetry();
        return false;
    }
    // All rows are read and the select is finished before writing, so MarkWritten's updates do not
    // run while this query is still open on the same connection.
    QList<QSqlRecord> rows;
    while (query.next())
        rows.append(query.record());
    query.finish();
    int written = 0;
    for (const QSqlRecord &row : std::as_const(rows)) {
        const std::optional<TDispensingRecord> record = LineRecord(TDispensingRecord::FromSqlRecord(row));
        // The order of the lines matters to the DMS: stop at the first that
        // still cannot be written, or not yet built.
        if (!record || !FDataFile.WriteDataFileLine(*record) || !MarkWritten(record->Id))
            break;
        ++written;
    }
    if (written > 0) {
        FContext.Logger().Info(QStringLiteral("Pending data file lines written: ") + QString::number(written));
        emit LineWritten();
    }
    // Example: of four pending rows, the third fails. Two are written, LineFailed reports 2 lines
    // pending, PendingChanged gets 2, and a retry is scheduled.
    if (written < rows.size())
        emit LineFailed(QStringLiteral("Data file not writable, %1 lines pending").arg(rows.size() - written));
    const bool done = written == rows.size();
    if (!rows.isEmpty())
        emit PendingChanged(static_cast<int>(rows.size()) - written);
    if (!done)
        ScheduleRetry();
    return done;
}

bool TDataFileOutbox::MarkPending(qint64 id)
{
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    query.prepare(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = :Pending WHERE ID = :Id"));
    query.bindValue(QStringLiteral(":Pending"), QString::fromLatin1(PENDING));
    query.bindValue(QStringLiteral(":Id"), id);
    if (query.exec())
        return true;
    FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + query.lastError().text());
    return false;
}

bool TDataFileOutbox::MarkWritten(qint64 id)
{
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    query.prepare(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = NULL WHERE ID = :Id"));
    query.bindValue(QStringLiteral(":Id"), id);
    if (query.exec())
        return true;
    // The line is out but the row still says pending: it would be written
    // twice. Say so loudly; the DMS sees a repeat rather than a gap.
    FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: data file line written, row ")
        + QString::number(id) + QStringLiteral(" still pending: ") + query.lastError().text());
    return false;
}

void TDataFileOutbox::ScheduleRetry()
{
    // A running timer is left as it is, so repeated failures do not push the retry further back.
    if (!FRetry->isActive())
        FRetry->start();
}
