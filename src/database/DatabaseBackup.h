#pragma once

#include <chrono>
#include <functional>

#include <QDate>
#include <QObject>
#include <QPointer>
#include <QString>

class QTimer;
class TAppContext;
class TBackupThread;
class TDatabase;

// What [Backup] holds, as read at start.
struct TBackupSettings
{
    bool Active = false;
    QString Path;
    int Date = 0;
    QString Message;
};

// Manual and daily backups of the whole database into ".bk" SQL scripts and
// the restore from such a file. The dump and the restore run in a worker
// thread; meanwhile the serial polling is asked to pause (PollingPauseRequested)
// and afterwards, whatever the result, to go on (PollingResumeRequested): the
// serial engine resumes only if it was polling when it paused. A failed backup
// is recorded in error.ini and the log and shown in the last-backup text.
class TDatabaseBackup : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMER_BACKUP_FIRST_MS = 15000;
    static constexpr int TIMER_BACKUP_MS = 900000;
    static constexpr int TIMER_BACKUP_RESULT_MS = 5000;
    // How long the program's end waits for a running backup or restore.
    static constexpr std::chrono::milliseconds END_LIMIT { 30000 };

    TDatabaseBackup(TAppContext &context, TDatabase &dataModule, QObject *parent = nullptr);
    ~TDatabaseBackup() override;

    // "BackupFile_" + day of the month "dd" + ".bk" in the folder.
    static QString AutomaticBackupFile(const QString &folder, const QDate &date);
    // "last backup: dd/mm/yyyy hh:nn:ss - result: ok|fail"
    static QString BackupInfoText(const QDateTime &when, bool ok);

    // [Backup] keys into FDatabaseBackupDirectory and FLastBackup; the daily
    // timer runs when Active is set.
    TBackupSettings LoadSettings();
    // The daily check box: stores Active and Path, runs the timer exactly
    // while on and, when switched on, backs up at once.
    void SetDailyBackup(bool on, const QString &folder);
    // The folder edit: stored only when it names an existing folder; false
    // when it does not or [Backup] Path could not be written.
    bool SetBackupDirectory(const QString &folder);

    // Starts a backup; false if another backup or restore is running or the
    // folder is missing (BackupFolderMissing).
    bool DatabaseBackup(const QString &file, bool manual);
    // Starts a restore from a backup file; false if busy or not connected.
    bool Restore(const QString &backupFile);

    // The daily timer tick. While a backup or restore runs or the database is
    // away the day's backup is postponed (log, error.ini, BackupInfo) and the
    // day stays open for the next tick.
    void TimerBackupTimer();

    bool Busy() const { return !FThread.isNull(); }
    // For the program's end: asks a running backup or restore to stop and
    // waits for it at most that long; no result is reported for it. False
    // when it still runs: it is then left to end with the process, and the
    // database file itself is untouched (a restore replaces it only at its
    // end, a backup only reads it).
    bool EndWithin(std::chrono::milliseconds limit);
    QTimer *TimerBackup() const { return FTimerBackup; }
    QString DatabaseBackupDirectory() const { return FDatabaseBackupDirectory; }
    int LastBackup() const { return FLastBackup; }
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

signals:
    void PollingPauseRequested();
    void PollingResumeRequested();
    void BackupFolderMissing();
    // Label texts ending in "%"; cleared by ProgressCleared 5 s after the last one.
    void BackupProgress(const QString &text);
    void RestoreProgress(const QString &text);
    void ProgressCleared();
    // The last-backup label text (also stored in [Backup] message), or why the
    // day's automatic backup was postponed.
    void BackupInfo(const QString &text);
    void BackupFinished(bool ok);
    // A restore began: from now until RestoreFinished whatever is written to
    // the database goes into the file the restore then replaces.
    void RestoreStarted();
    void RestoreFinished(bool ok);

private:
    void StartThread(TBackupThread *thread);
    void BackupDone(bool ok, const QString &error);
    void ReportBackupResult(bool ok);
    void PostponeDailyBackup(const QString &reason);
    void RestoreDone(bool ok, const QString &error);
    QString RestoreTempFile() const;
    QString SafetyCopyFile() const;
    QDateTime Now() const;

    TAppContext &FContext;
    TDatabase &FDataModule;
    QTimer *FTimerBackup = nullptr;
    QTimer *FTimerBackupResult = nullptr;
    QPointer<TBackupThread> FThread;
    QString FDatabaseBackupDirectory;
    int FLastBackup = 0;
    std::function<QDateTime()> FClock;
};
