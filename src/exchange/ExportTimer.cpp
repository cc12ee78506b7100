/*
 * Runs one export per tick on a single-shot timer. Tick checks the export folder, reads up to two
 * pending rows, has the subclass build the first row's file, writes it with backup and marks the
 * row. A second row means more work waits, so the next tick comes sooner. Subclasses supply the
 * layout, the marker and optional hooks.
 */
#include "ExportTimer.h"

#include <QDir>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTimer>
#include <QVariant>

#include "AppContext.h"
#include "ExportDirectory.h"
#include "ExportFileWriter.h"

TExportTimer::TExportTimer(
    TAppContext &context, TExportDirectory &directory, const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FConnectionName(connectionName)
    , FDirectory(directory)
    , FTimer(new QTimer(this))
{
    FTimer->setSingleShot(true);
    FTimer->setInterval(SLOW_INTERVAL);
    connect(FTimer, &QTimer::timeout, this, &TExportTimer::Tick);
}

void TExportTimer::Start()
{
    // A tick that is already pending is not pushed back.
    if (!FTimer->isActive())
        FTimer->start();
}

void TExportTimer::Stop() { FTimer->stop(); }

// Restarts even an active timer, so the next tick comes 500 ms from now.
void TExportTimer::Kick() { FTimer->start(FAST_INTERVAL); }

bool TExportTimer::Running() const { return FTimer->isActive(); }

int TExportTimer::Interval() const { return FTimer->interval(); }

QString TExportTimer::SelectSql() const
{
    // Two rows are enough to tell whether another record still waits after the one being exported.
    return QStringLiteral("SELECT * FROM T_DISPENSING_DATA WHERE Xml is null Limit 2 OFFSET 0;");
}

void TExportTimer::MarkExported(QSqlDatabase &db, const QSqlRecord &row)
{
    QSqlQuery update(db);
    update.prepare(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = :Xml WHERE Id = :Id"));
    // Once the marker is set, the row no longer matches "Xml is null" and drops out of the pending
    // rows.
    update.bindValue(QStringLiteral(":Xml"), Marker());
    update.bindValue(QStringLiteral(":Id"), row.value(QStringLiteral("ID")));
    update.exec();
}

bool TExportTimer::OtherRecordOfOrderPending(QSqlDatabase &db, const QSqlRecord &row)
{
    QSqlQuery query(db);
    query.prepare(QStringLiteral("SELECT 1 FROM T_DISPENSING_DATA WHERE Ordernumber = :Order AND Xml IS NULL "
                                 "AND ID <> :Id LIMIT 1"));
    query.bindValue(QStringLiteral(":Order"), row.value(QStringLiteral("Ordernumber")));
    query.bindValue(QStringLiteral(":Id"), row.value(QStringLiteral("ID")));
    // When in doubt the section stays: the clean-up removes it after 30 days.
    return !query.exec() || query.next();
}

void TExportTimer::Tick()
{
    // The timer is stopped first so that a direct call leaves no timeout pending; every path below
    // starts it again.
    FTimer->stop();
    const QString directory = FDirectory.FileExportDirectory();
    if (directory.isEmpty() || !QDir(directory).exists()) {
        FDirectory.SetExportError(true);
        DirectoryMissing();
        emit Failed(directory.isEmpty()
                ? QStringLiteral("Export folder not set")
                : QStringLiteral("Export folder missing: ") + QDir::toNativeSeparators(directory));
        FTimer->start(SLOW_INTERVAL);
        return;
    }
    // The connection is fetched without opening it; a closed one counts as a read failure.
    QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    QSqlQuery query(db);
    if (!db.isOpen() || !query.exec(SelectSql())) {
        ExportFailed(query.lastError().text());
        emit Failed(QStringLiteral("Records not readable for the export"));
        FTimer->start(SLOW_INTERVAL);
        return;
    }
    int found = 0;
    QSqlRecord first;
    while (query.next()) {
        if (found == 0)
            first = query.record();
        ++found;
    }
    query.finish();
    bool written = false;
    if (found > 0) {
        // If BuildFile gives no file, nothing is written, the row stays pending and the flag is
        // left as it is.
        const std::optional<TExportFile> file = BuildFile(first, directory);
        if (file) {
            written = TExportFileWriter(FContext).Write(file->Path, file->Lines);
            FDirectory.SetExportError(!written);
            if (written) {
                MarkExported(db, first);
                emit Exported(first.value(QStringLiteral("ID")).toLongLong());
            } else {
                emit Failed(QStringLiteral("Export file not writable: ") + QDir::toNativeSeparators(file->Path));
            }
        }
    }
    // Two rows found and the first written gives 500 ms. One row, no row or a failed write gives
    // 30 s.
    FTimer->start(found == 2 && written ? FAST_INTERVAL : SLOW_INTERVAL);
}

QString TExportTimer::Workshop() const
{
    return FContext.Ini().ReadString(
        QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0000"));
}
