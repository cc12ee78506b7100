/*
 * Runs the dispensing-row inserts on a thread of their own. Write() puts a row with a ticket on
 * the locked queue and keeps its callback on the caller's thread. The first row put on an empty
 * queue posts CommitWaiting to FContext, which lives on the writer thread; that call takes the
 * whole queue, commits it in one transaction through CommitBatch and queues the outcomes back,
 * where DeliverOutcomes runs each callback by its ticket. Open, Close, Finish, RunOnConnection and
 * SetBeforeCommit use blocking queued calls, so the caller waits until the writer thread has done
 * the work. FMutex guards only the two hand-over lists and the open flag.
 */
#include "RecordWriter.h"

#include <QAtomicInteger>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

namespace {

// QSqlDatabase keys connections by name, so each writer needs its own. fetchAndAddRelaxed returns
// the old value, which gives "record writer 1", then "record writer 2", and so on, even when
// writers are built on different threads.
QString NextConnectionName()
{
    static QAtomicInteger<quint32> serial;
    return QStringLiteral("record writer %1").arg(serial.fetchAndAddRelaxed(1) + 1);
}

} // namespace

TRecordWriter::TRecordWriter(QObject *parent)
    : QObject(parent)
    , FThread(new QThread(this))
    , FContext(new QObject)
    , FConnectionName(NextConnectionName())
{
    FThread->setObjectName(QStringLiteral("record writer"));
    // FContext is built without a parent because moveToThread refuses objects that have one; the
    // destructor deletes it on its own thread instead.
    FContext->moveToThread(FThread);
    FThread->start();
}

TRecordWriter::~TRecordWriter()
{
    // What waits is committed, but no result is delivered any more: those
    // who asked may be gone. The controller or unit repeats the report, and
    // it counts as stored then.
    QMetaObject::invokeMethod(
        FContext,
        [this] {
            // Empties the queue into the database even though the results are dropped below;
            // CloseHere only runs when a store was ever opened.
            CommitWaiting();
            if (FStore)
                CloseHere();
        },
        Qt::BlockingQueuedConnection);
    // Drops every waiting callback, so outcomes still in FOutcomes reach no one.
    FDone.clear();
    // The pointer is copied so the lambda deletes the object on the thread it lives on, before
    // that thread stops.
    QObject *context = FContext;
    QMetaObject::invokeMethod(
        context, [context] { delete context; }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
}

bool TRecordWriter::Open(const QString &mainConnectionName, QString *error)
{
    // Closing first commits and delivers what an earlier connection still holds before the file is
    // opened again.
    Close();
    const QSqlDatabase main = QSqlDatabase::database(mainConnectionName, false);
    if (!main.isOpen()) {
        if (error)
            *error = QStringLiteral("database not open");
        return false;
    }
    // Only the file name and options cross to the writer thread, because a Qt SQL connection may
    // only be used on the thread that created it.
    const QString name = main.databaseName();
    const QString options = main.connectOptions();
    bool ok = false;
    QString text;
    // The blocking call keeps ok and text alive while the lambda writes to them by reference.
    QMetaObject::invokeMethod(
        FContext, [&] { OpenHere(name, options, &ok, &text); }, Qt::BlockingQueuedConnection);
    if (!ok && error)
        *error = text;
    return ok;
}

void TRecordWriter::OpenHere(const QString &databaseName, const QString &options, bool *ok, QString *error)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnectionName);
    db.setDatabaseName(databaseName);
    db.setConnectOptions(options);
    *ok = db.open();
    if (!*ok) {
        *error = db.lastError().text();
        // The handle is dropped before removeDatabase so no QSqlDatabase object still refers to
        // the connection when it is removed.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(FConnectionName);
        return;
    }
    FStore = std::make_unique<TDispensingStore>(FConnectionName);
    // FOpen is set under the mutex because IsOpen() reads it from the caller's thread.
    QMutexLocker hold(&FMutex);
    FOpen = true;
}

void TRecordWriter::Close()
{
    if (!IsOpen())
        return;
    // Finish runs first so every queued row is committed and its callback has run before the
    // connection goes.
    Finish();
    QMetaObject::invokeMethod(
        FContext, [this] { CloseHere(); }, Qt::BlockingQueuedConnection);
}

void TRecordWriter::CloseHere()
{
    {
        QMutexLocker hold(&FMutex);
        FOpen = false;
    }
    // The store goes before the connection it uses by name.
    FStore.reset();
    {
        QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(FConnectionName);
}

bool TRecordWriter::IsOpen() const
{
    QMutexLocker hold(&FMutex);
    return FOpen;
}

void TRecordWriter::Write(const TDispensingRecord &row, TRecordSource source, TDone done)
{
    // Tickets start at 1 and are only touched on this thread, so they need no lock.
    const quint64 ticket = ++FNextTicket;
    FDone.insert(ticket, std::move(done));
    bool wasEmpty = false;
    {
        QMutexLocker hold(&FMutex);
        wasEmpty = FQueue.isEmpty();
        FQueue.append({ ticket, row, source });
    }
    // The first row of a batch wakes the writer; the rows handed over while
    // it commits wait and go together in the next transaction.
    if (wasEmpty)
        QMetaObject::invokeMethod(
            FContext, [this] { CommitWaiting(); }, Qt::QueuedConnection);
}

void TRecordWriter::CommitWaiting()
{
    QList<TQueued> batch;
    {
        QMutexLocker hold(&FMutex);
        batch.swap(FQueue);
    }
    // This is empty when Finish or an earlier call already took the rows that a posted call was
    // meant for.
    if (batch.isEmpty())
        return;
    const QList<TOutcome> outcomes = CommitBatch(batch);
    bool wasEmpty = false;
    {
        QMutexLocker hold(&FMutex);
        wasEmpty = FOutcomes.isEmpty();
        FOutcomes.append(outcomes);
    }
    if (wasEmpty)
        QMetaObject::invokeMethod(
            this, [this] { DeliverOutcomes(); }, Qt::QueuedConnection);
}

QList<TRecordWriter::TOutcome> TRecordWriter::CommitBatch(QList<TQueued> &batch)
{
    QList<TOutcome> outcomes;
    // Every row gets an outcome before any SQL runs, so failAll can hand each row back with the
    // same error.
    outcomes.reserve(batch.size());
    for (TQueued &queued : batch)
        outcomes.append({ queued.Ticket, TStoreResult(), std::move(queued.Row) });
    const auto failAll = [&outcomes](const QString &error) {
        for (TOutcome &outcome : outcomes)
            outcome.Result = TStoreResult { false, false, 0, error };
        return outcomes;
    };
    QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    if (!FStore || !db.isOpen())
        return failAll(QStringLiteral("database not open"));
    if (!db.transaction())
        return failAll(db.lastError().text());
    for (qsizetype i = 0; i < outcomes.size(); ++i) {
        TOutcome &outcome = outcomes[i];
        // A non-empty Error marks a failed row; the other result fields come from the store as
        // they are.
        outcome.Result = FStore->StoreOnce(outcome.Row, batch.at(i).Source);
        if (!outcome.Result.Error.isEmpty()) {
            // A failed statement may have ended the transaction already
            // (a full disk does); the rows before it go back with it.
            const QString error = outcome.Result.Error;
            db.rollback();
            return failAll(error);
        }
    }
    if (FBeforeCommit && !FBeforeCommit()) {
        db.rollback();
        return failAll(QStringLiteral("commit refused"));
    }
    // On a failed commit the rollback returns the whole batch, so no row of it counts as stored.
    if (!db.commit()) {
        const QString error = db.lastError().text();
        db.rollback();
        return failAll(error);
    }
    return outcomes;
}

void TRecordWriter::DeliverOutcomes()
{
    QList<TOutcome> outcomes;
    {
        QMutexLocker hold(&FMutex);
        outcomes.swap(FOutcomes);
    }
    // A ticket with no callback is skipped; this happens once the destructor has cleared FDone.
    for (const TOutcome &outcome : std::as_const(outcomes)) {
        // Taken out before the call: a callback may hand over the next row.
        const TDone done = FDone.take(outcome.Ticket);
        if (done)
            done(outcome.Result, outcome.Row);
    }
}

void TRecordWriter::Finish()
{
    // The writer's queue runs in order: once this call was taken, every row
    // handed over before it is committed.
    QMetaObject::invokeMethod(
        FContext, [this] { CommitWaiting(); }, Qt::BlockingQueuedConnection);
    // The blocking call has already put the outcomes in FOutcomes, so they run here; the
    // DeliverOutcomes call it posted later finds the list empty.
    DeliverOutcomes();
}

// The count is of tickets whose callback has not run yet, whether their row is still queued or
// already committed.
int TRecordWriter::Waiting() const { return static_cast<int>(FDone.size()); }

void TRecordWriter::RunOnConnection(const std::function<void(QSqlDatabase &db)> &work)
{
    // Capturing work by reference holds only because the call blocks. When the writer is not open,
    // work gets a connection handle that is not open.
    QMetaObject::invokeMethod(
        FContext,
        [this, &work] {
            QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
            work(db);
        },
        Qt::BlockingQueuedConnection);
}

void TRecordWriter::SetBeforeCommit(TBeforeCommit hook)
{
    // FBeforeCommit is only read on the writer thread, so it is assigned there; the call blocks,
    // so hook is still alive when it is moved.
    QMetaObject::invokeMethod(
        FContext, [this, &hook] { FBeforeCommit = std::move(hook); }, Qt::BlockingQueuedConnection);
}
