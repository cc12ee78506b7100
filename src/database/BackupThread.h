#pragma once

#include <QString>
#include <QThread>

// Runs a dump or a restore away from the main thread on a connection of its
// own. Inputs are given before start(); results come back as queued signals;
// the thread frees itself when done.
class TBackupThread : public QThread
{
    Q_OBJECT

public:
    enum TMode
    {
        bmDump,
        bmRestore
    };

    // Dump: the connection to clone and the backup file to write. The file is
    // written under a temporary name and only renamed once the dump is
    // complete, so an older file of the same name never passes for this run's.
    static TBackupThread *Dump(const QString &connectionName, const QString &backupFile);
    // Restore: the backup script and the new database file it builds (which
    // must not exist yet).
    static TBackupThread *Restore(const QString &backupFile, const QString &newDatabaseFile);

    TMode Mode() const { return FMode; }

signals:
    // Dump: objects done, total, percent; restore: percent only (total 0).
    void Progress(int done, int total, int percent);
    void Done(bool ok, const QString &error);

protected:
    void run() override;

private:
    TBackupThread(TMode mode, const QString &source, const QString &target);
    QString RunDump();
    QString RunRestore();

    TMode FMode;
    QString FSource;
    QString FTarget;
};
