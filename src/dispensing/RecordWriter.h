#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include "DispensingRecord.h"
#include "DispensingStore.h"

class QSqlDatabase;
class QThread;

// Writes the dispensing rows on a thread of its own, through a connection of
// its own to the database file. A durable commit waits for the disk; on the
// event loop that wait held up the bus's poll cycle and the units' answers.
//
// The event loop hands a row over and gets its result back on its own thread,
// in the order the rows were handed over, only once the row is committed (or
// could not be): whatever a caller does with "stored" (the acknowledgement to
// the controller or unit, the delivery to the DMS) never precedes the commit.
// Rows that wait together are committed together, in one transaction; when
// the batch fails, none of its rows counts as stored and every one of them
// gets the error, so nothing is acknowledged that a later report would not
// store again.
class TRecordWriter : public QObject
{
    Q_OBJECT

public:
    using TDone = std::function<void(const TStoreResult &result, const TDispensingRecord &row)>;
    // Runs on the writer's thread just before each commit; false rolls the
    // batch back (a test makes the writer slow or failing there).
    using TBeforeCommit = std::function<bool()>;

    explicit TRecordWriter(QObject *parent = nullptr);
    // Commits what was handed over, delivers the results, ends the thread.
    ~TRecordWriter() override;
    TRecordWriter(const TRecordWriter &) = delete;
    TRecordWriter &operator=(const TRecordWriter &) = delete;

    // Opens the writer's connection to the file the named connection has
    // open, with its options (after Close() when one is open).
    bool Open(const QString &mainConnectionName, QString *error = nullptr);
    // Commits what waits, delivers the results and closes the connection: a
    // restore may then replace the file.
    void Close();
    bool IsOpen() const;

    // The repeat check by source and the insert, on the writer's thread;
    // done runs on this object's thread once the outcome is certain.
    void Write(const TDispensingRecord &row, TRecordSource source, TDone done);
    // Waits for every row handed over so far and runs their results now, in
    // order: at the end of the program, or before the connection closes.
    void Finish();
    // Rows handed over whose result has not been delivered yet.
    int Waiting() const;

    // Runs work on the writer's connection, on its thread, and waits for it.
    void RunOnConnection(const std::function<void(QSqlDatabase &db)> &work);
    void SetBeforeCommit(TBeforeCommit hook);

private:
    struct TQueued
    {
        quint64 Ticket = 0;
        TDispensingRecord Row;
        TRecordSource Source = TRecordSource::Point;
    };
    struct TOutcome
    {
        quint64 Ticket = 0;
        TStoreResult Result;
        TDispensingRecord Row;
    };

    // On the writer's thread.
    void CommitWaiting();
    QList<TOutcome> CommitBatch(QList<TQueued> &batch);
    void OpenHere(const QString &databaseName, const QString &options, bool *ok, QString *error);
    void CloseHere();
    // On this object's thread.
    void DeliverOutcomes();

    QThread *FThread = nullptr;
    QObject *FContext = nullptr; // lives on the writer's thread
    // Only touched on the writer's thread.
    QString FConnectionName;
    std::unique_ptr<TDispensingStore> FStore;
    TBeforeCommit FBeforeCommit;

    mutable QMutex FMutex;
    QList<TQueued> FQueue;
    QList<TOutcome> FOutcomes;
    bool FOpen = false;

    // Only touched on this object's thread.
    QHash<quint64, TDone> FDone;
    quint64 FNextTicket = 0;
};
