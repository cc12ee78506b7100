#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QSqlDatabase;
class QThread;
class TReportConnection;

// Runs blocking database work away from the window: one thread with a
// connection of its own, cloned from the main connection (WAL lets it read
// while the main thread stores records). Jobs run one after the other in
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
    // The main connection was closed or reopened (restore): the next job
    // opens the file anew.
    void Reset();
    int Pending() const { return FPending; }

signals:
    void Idle();

private:
    QThread *FThread = nullptr;
    TReportConnection *FConnection = nullptr;
    int FPending = 0;
};
