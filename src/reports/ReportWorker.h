#pragma once

#include <functional>
#include <utility>

#include <QList>
#include <QObject>
#include <QString>

class QSqlDatabase;
class QThread;
class TReportConnection;

// Runs blocking database work away from the window: one thread with a
// connection of its own, cloned from the main connection (WAL lets it read
// while the main thread stores records), at a lower scheduling priority so
// that a long report or download never takes the CPU the bus needs. Jobs run one after the other in
// the order given; each job's done part runs afterwards on the thread that
// owns the worker. A done part whose worker is gone is dropped.
class TReportWorker : public QObject
{
    Q_OBJECT

public:
    using TJob = std::function<void(const QSqlDatabase &db, QString *error)>;
    using TDone = std::function<void(const QString &error)>;

    explicit TReportWorker(const QString &connectionName, QObject *parent = nullptr);
    ~TReportWorker() override;

    // job runs on the worker thread (error: set when the connection could not
    // be opened); done on this object's thread.
    void Run(TJob job, TDone done);
    // The main connection was closed or reopened: the next job opens the
    // file anew.
    void Reset();
    // Before file.db is replaced (restore): waits for the running job, closes
    // the worker's connection and holds new jobs until Resume. A connection
    // left open on the old file would, when closed later as its last user,
    // remove the write-ahead log by name: the new file's.
    void Suspend();
    void Resume();
    bool Suspended() const { return FSuspended; }
    int Pending() const { return FPending; }

signals:
    void Idle();

private:
    void Post(TJob job, TDone done);

    QThread *FThread = nullptr;
    TReportConnection *FConnection = nullptr;
    int FPending = 0;
    bool FSuspended = false;
    QList<std::pair<TJob, TDone>> FHeld;
};
