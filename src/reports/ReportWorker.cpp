/*
 * Runs queued database jobs on one worker thread with its own connection, cloned by name from the
 * main one. Every job and every connection change is posted to the TReportConnection living on
 * that thread, so they run in the order posted. Each job's done part is posted back to the
 * worker's own thread, where FPending is counted down and Idle is emitted at zero. Suspend and
 * Resume hold new jobs in FHeld meanwhile, and the destructor deletes the connection on its own
 * thread before stopping the thread.
 */
#include "ReportWorker.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QThread>
#include <QUuid>

#include "ThreadPriority.h"

// Lives on the worker thread and owns its connection there.
class TReportConnection : public QObject
{
public:
    // The UUID makes the name unique, so two workers cloning the same source never share a
    // registered connection.
    explicit TReportConnection(const QString &source)
        : FSource(source)
        , FName(QStringLiteral("reports_") + QUuid::createUuid().toString(QUuid::Id128))
    {
    }
    ~TReportConnection() override { Close(); }

    bool Open(QString *error)
    {
        // Registered and open already: nothing to do. Close removes the name, so after Reset or
        // Suspend the next call clones again.
        if (QSqlDatabase::contains(FName) && QSqlDatabase::database(FName, false).isOpen())
            return true;
        if (!QSqlDatabase::contains(FSource)) {
            *error = QStringLiteral("database not connected");
            return false;
        }
        // A name left registered by an earlier failed open is reused rather than cloned a second
        // time.
        QSqlDatabase db = QSqlDatabase::contains(FName) ? QSqlDatabase::database(FName, false)
                                                        : QSqlDatabase::cloneDatabase(FSource, FName);
        if (!db.open()) {
            *error = db.lastError().text();
            return false;
        }
        return true;
    }
    void Close()
    {
        if (!QSqlDatabase::contains(FName))
            return;
        QSqlDatabase::database(FName, false).close();
        QSqlDatabase::removeDatabase(FName);
    }
    QSqlDatabase Database() const { return QSqlDatabase::database(FName, false); }

private:
    QString FSource;
    QString FName;
};

TReportWorker::TReportWorker(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FThread(new QThread(this))
    , FConnection(new TReportConnection(connectionName))
{
    FThread->setObjectName(QStringLiteral("reports"));
    // Direct connection: started is emitted on the new thread, so the call runs there, before any
    // job.
    connect(FThread, &QThread::started, FThread, &LowerCurrentThreadPriority, Qt::DirectConnection);
    FConnection->moveToThread(FThread);
    FThread->start();
}

TReportWorker::~TReportWorker()
{
    // The connection is closed on the thread that opened it, after the jobs
    // already posted; then the thread ends.
    TReportConnection *connection = FConnection;
    // Blocking and queued behind the jobs already posted, so the connection is deleted on its own
    // thread before quit ends the event loop.
    QMetaObject::invokeMethod(
        connection, [connection] { delete connection; }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
}

void TReportWorker::Run(TJob job, TDone done)
{
    // Held jobs count as pending too, so Idle is not emitted while jobs wait for Resume.
    ++FPending;
    if (FSuspended) {
        FHeld.append({ std::move(job), std::move(done) });
        return;
    }
    Post(std::move(job), std::move(done));
}

void TReportWorker::Post(TJob job, TDone done)
{
    // The destructor waits for the thread, so the owner outlives every job;
    // a result posted to it after it is gone is dropped with its events.
    TReportWorker *owner = this;
    TReportConnection *connection = FConnection;
    QMetaObject::invokeMethod(
        connection,
        [connection, owner, job = std::move(job), done = std::move(done)]() mutable {
            QString error;
            // If the connection cannot be opened, the job is skipped and only done hears the
            // error. A job may also write its own error into the same string.
            if (connection->Open(&error))
                job(connection->Database(), &error);
            QMetaObject::invokeMethod(
                owner,
                [owner, done = std::move(done), error] {
                    --owner->FPending;
                    if (done)
                        done(error);
                    if (owner->FPending == 0)
                        emit owner->Idle();
                },
                Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void TReportWorker::Reset()
{
    TReportConnection *connection = FConnection;
    QMetaObject::invokeMethod(
        connection, [connection] { connection->Close(); }, Qt::QueuedConnection);
}

void TReportWorker::Suspend()
{
    if (FSuspended)
        return;
    FSuspended = true;
    TReportConnection *connection = FConnection;
    // Jobs run in order: this returns once every job posted before is done.
    QMetaObject::invokeMethod(
        connection, [connection] { connection->Close(); }, Qt::BlockingQueuedConnection);
}

void TReportWorker::Resume()
{
    if (!FSuspended)
        return;
    FSuspended = false;
    const QList<std::pair<TJob, TDone>> held = std::exchange(FHeld, {});
    for (const auto &[job, done] : held)
        Post(job, done);
}
