/*
 * Runs the daily automatic backup and manual backups and restores through a TBackupThread, one at
 * a time. A repeating timer compares the day of year with the last recorded backup day. Each run
 * pauses bus polling before its thread starts and resumes it in the Done handler. A restore first
 * builds a separate file, then swaps it in for file.db behind a safety copy and reconnects,
 * falling back to that copy when the new file cannot be connected.
 */
#include "DatabaseBackup.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "AppContext.h"
#include "BackupThread.h"
#include "Database.h"
#include "Logger.h"

namespace {

const QString SECTION = QStringLiteral("Backup");

QString WithSlash(const QString &folder)
{
    // Native separators become "/" and a trailing "/" is added so file names can be appended; an
    // empty folder stays empty and later fails the folder check.
    QString f = QDir::fromNativeSeparators(folder);
    if (!f.isEmpty() && !f.endsWith(QLatin1Char('/')))
        f += QLatin1Char('/');
    return f;
}

// The leftovers of a closed WAL connection belong to the file they sit beside.
void RemoveWalFiles(const QString &databaseFile)
{
    QFile::remove(databaseFile + QStringLiteral("-wal"));
    QFile::remove(databaseFile + QStringLiteral("-shm"));
}

bool CopyOver(const QString &source, const QString &target)
{
    // QFile::copy refuses to overwrite an existing file, hence the removal first.
    QFile::remove(target);
    return QFile::copy(source, target);
}

} // namespace

TDatabaseBackup::TDatabaseBackup(TAppContext &context, TDatabase &dataModule, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FDataModule(dataModule)
    , FTimerBackup(new QTimer(this))
    , FTimerBackupResult(new QTimer(this))
{
    FTimerBackup->setInterval(TIMER_BACKUP_FIRST_MS);
    connect(FTimerBackup, &QTimer::timeout, this, &TDatabaseBackup::TimerBackupTimer);
    FTimerBackupResult->setInterval(TIMER_BACKUP_RESULT_MS);
    FTimerBackupResult->setSingleShot(true);
    // Every progress signal restarts this timer, so the progress text is cleared
    // TIMER_BACKUP_RESULT_MS after the last one.
    connect(FTimerBackupResult, &QTimer::timeout, this, &TDatabaseBackup::ProgressCleared);
}

TDatabaseBackup::~TDatabaseBackup() { EndWithin(END_LIMIT); }

bool TDatabaseBackup::EndWithin(std::chrono::milliseconds limit)
{
    if (!FThread)
        return true;
    TBackupThread *thread = FThread.data();
    // The pointer is cleared and the thread disconnected first, so a late Done never reaches this
    // object.
    FThread = nullptr;
    thread->disconnect(this);
    thread->requestInterruption();
    if (!thread->wait(QDeadlineTimer(limit))) {
        // A thread object must not be destroyed while it runs: it stays, and
        // goes with the process.
        FContext.WriteErrorMessageToIniFile(
            QStringLiteral("BACKUP: a backup or restore did not end within %1 s; the program ends without it")
                .arg(limit.count() / 1000));
        return false;
    }
    // Once wait has succeeded the thread has ended, so it can be deleted here directly.
    delete thread;
    return true;
}

QDateTime TDatabaseBackup::Now() const { return FClock ? FClock() : QDateTime::currentDateTime(); }

QString TDatabaseBackup::AutomaticBackupFile(const QString &folder, const QDate &date)
{
    // Named by day of month, so the files cycle monthly: the 7th of one month writes
    // BackupFile_07.bk over the file of the 7th of the month before.
    return WithSlash(folder) + QStringLiteral("BackupFile_") + date.toString(QStringLiteral("dd"))
        + QStringLiteral(".bk");
}

QString TDatabaseBackup::BackupInfoText(const QDateTime &when, bool ok)
{
    return QStringLiteral("last backup: ") + when.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"))
        + QStringLiteral(" - result: ") + (ok ? QStringLiteral("ok") : QStringLiteral("fail"));
}

TBackupSettings TDatabaseBackup::LoadSettings()
{
    const TIniFile ini = FContext.Ini();
    TBackupSettings settings;
    settings.Active = ini.ReadFlag(SECTION, QStringLiteral("Active"));
    settings.Path = ini.ReadString(SECTION, QStringLiteral("Path"));
    // A hand-edited, non-numeric Date counts as "no backup yet".
    settings.Date = ini.ReadInteger(SECTION, QStringLiteral("Date"), 0);
    settings.Message = ini.ReadString(SECTION, QStringLiteral("message"));
    FDatabaseBackupDirectory = WithSlash(settings.Path);
    FLastBackup = settings.Date;
    // Each load restarts the countdown with the first interval; from the first tick on, the timer
    // runs at TIMER_BACKUP_MS.
    FTimerBackup->setInterval(TIMER_BACKUP_FIRST_MS);
    if (settings.Active)
        FTimerBackup->start();
    else
        FTimerBackup->stop();
    return settings;
}

void TDatabaseBackup::SetDailyBackup(bool on, const QString &folder)
{
    FDatabaseBackupDirectory = WithSlash(folder);
    const TIniFile ini = FContext.Ini();
    ini.WriteString(SECTION, QStringLiteral("Active"), on ? QStringLiteral("1") : QStringLiteral("0"));
    ini.WriteString(SECTION, QStringLiteral("Path"), FDatabaseBackupDirectory);
    if (!on) {
        FTimerBackup->stop();
        return;
    }
    FTimerBackup->setInterval(TIMER_BACKUP_FIRST_MS);
    FTimerBackup->start();
    // Switching on runs a backup at once without recording the day in Date, so the first tick
    // still compares against the stored day.
    DatabaseBackup(QString(), false);
}

bool TDatabaseBackup::SetBackupDirectory(const QString &folder)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    FDatabaseBackupDirectory = WithSlash(folder);
    // The result only tells whether the ini write succeeded; the folder is kept in memory either
    // way.
    return FContext.Ini().WriteString(SECTION, QStringLiteral("Path"), FDatabaseBackupDirectory);
}

void TDatabaseBackup::TimerBackupTimer()
{
    FTimerBackup->setInterval(TIMER_BACKUP_MS);
    FTimerBackup->start();
    const int today = Now().date().dayOfYear();
    if (today == FLastBackup)
        return;
    // A backup or restore that is running, or a database that is away, is no
    // backup of the day: the day stays open and a later tick tries again.
    if (Busy()) {
        PostponeDailyBackup(QStringLiteral("a backup or restore is running"));
        return;
    }
    if (!FDataModule.Connected()) {
        PostponeDailyBackup(QStringLiteral("no database connection"));
        return;
    }
    // The day is recorded before the thread starts, so a backup that later fails or finds no
    // folder is not retried the same day.
    FLastBackup = today;
    FContext.Ini().WriteString(SECTION, QStringLiteral("Date"), QString::number(today));
    DatabaseBackup(QString(), false);
}

void TDatabaseBackup::PostponeDailyBackup(const QString &reason)
{
    const QString text = QStringLiteral("automatic backup postponed: ") + reason
        + QStringLiteral(" - next try in %1 minutes").arg(TIMER_BACKUP_MS / 60000);
    FContext.Logger().Warning(text);
    FContext.WriteErrorMessageToIniFile(QStringLiteral("BACKUP: ") + text);
    emit BackupInfo(text);
}

bool TDatabaseBackup::DatabaseBackup(const QString &file, bool manual)
{
    // A manual backup writes the given file in that file's folder; an automatic one writes today's
    // day-of-month file in the configured folder.
    const QString target = manual ? file : AutomaticBackupFile(FDatabaseBackupDirectory, Now().date());
    const QString folder = manual ? QFileInfo(file).absolutePath() : FDatabaseBackupDirectory;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        // A missing folder is a failed backup like any other: recorded, shown
        // on the Database page, and the bus was never paused for it.
        FContext.WriteErrorMessageToIniFile(QStringLiteral("BACKUP EXCEPTION: backup folder missing: ") + folder);
        ReportBackupResult(false);
        emit BackupFolderMissing();
        return false;
    }
    // While busy or without a connection, nothing is recorded or shown; the caller only sees
    // false.
    if (Busy() || !FDataModule.Connected())
        return false;
    // Polling is paused before the thread starts, and BackupDone resumes it whatever the result.
    emit PollingPauseRequested();
    auto *thread = TBackupThread::Dump(FDataModule.ConnectionName(), target);
    connect(thread, &TBackupThread::Progress, this, [this](int done, int, int percent) {
        // Shown as done/percent: 120 objects at 45 % gives "120/45%".
        emit BackupProgress(QStringLiteral("%1/%2%").arg(done).arg(percent));
        FTimerBackupResult->start();
    });
    connect(thread, &TBackupThread::Done, this, &TDatabaseBackup::BackupDone);
    StartThread(thread);
    return true;
}

void TDatabaseBackup::StartThread(TBackupThread *thread)
{
    // FThread is what EndWithin waits for. It is set before start and cleared by the Done
    // handlers.
    FThread = thread;
    thread->start();
}

void TDatabaseBackup::BackupDone(bool ok, const QString &error)
{
    // The thread frees itself after finishing, so only the tracking pointer is dropped here.
    FThread = nullptr;
    if (!ok)
        FContext.WriteErrorMessageToIniFile(QStringLiteral("BACKUP EXCEPTION: ") + error);
    ReportBackupResult(ok);
    // A full or vanished backup target must not stop dispensing: the bus goes
    // on whatever became of the copy.
    emit PollingResumeRequested();
    emit BackupFinished(ok);
}

void TDatabaseBackup::ReportBackupResult(bool ok)
{
    const QString text = BackupInfoText(Now(), ok);
    FContext.Ini().WriteString(SECTION, QStringLiteral("message"), text);
    emit BackupInfo(text);
}

QString TDatabaseBackup::RestoreTempFile() const { return FDataModule.DatabaseFile() + QStringLiteral(".restore"); }

QString TDatabaseBackup::SafetyCopyFile() const
{
    // The safety copy sits beside file.db as "_file.db" and is replaced on each restore.
    return QFileInfo(FDataModule.DatabaseFile()).absolutePath() + QStringLiteral("/_") + TDatabase::DatabaseFileName();
}

bool TDatabaseBackup::Restore(const QString &backupFile)
{
    // No restore without a known database file, since the temporary and safety files are named
    // after it.
    if (Busy() || FDataModule.DatabaseFile().isEmpty())
        return false;
    emit RestoreStarted();
    emit PollingPauseRequested();
    // The script is first run into a new file beside file.db while the program
    // keeps its connection; file.db is only replaced once that worked.
    QFile::remove(RestoreTempFile());
    RemoveWalFiles(RestoreTempFile());
    auto *thread = TBackupThread::Restore(backupFile, RestoreTempFile());
    connect(thread, &TBackupThread::Progress, this, [this](int, int, int percent) {
        emit RestoreProgress(QStringLiteral("%1%").arg(percent));
        FTimerBackupResult->start();
    });
    connect(thread, &TBackupThread::Done, this, &TDatabaseBackup::RestoreDone);
    StartThread(thread);
    return true;
}

void TDatabaseBackup::RestoreDone(bool ok, const QString &error)
{
    FThread = nullptr;
    const QString databaseFile = FDataModule.DatabaseFile();
    const QString folder = QFileInfo(databaseFile).absolutePath() + QLatin1Char('/');
    const QString safetyCopy = SafetyCopyFile();

    QFile::remove(safetyCopy);
    // Closing this connection lets file.db be copied, removed and replaced below.
    FDataModule.DisconnectDatabase();
    // After the last connection closed, the WAL is checkpointed into file.db,
    // so the copy holds every record.
    bool connected = false;
    // Without a safety copy the swap is not tried: the result turns to failure and file.db stays
    // as it was.
    if (!QFile::copy(databaseFile, safetyCopy)) {
        ok = false;
        FContext.WriteErrorMessageToIniFile(QStringLiteral("RESTORE EXCEPTION: cannot copy ") + databaseFile);
    } else if (!ok) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("RESTORE EXCEPTION: ") + error);
    } else {
        RemoveWalFiles(databaseFile);
        // file.db is removed first because QFile::rename does not replace an existing target.
        ok = QFile::remove(databaseFile) && QFile::rename(RestoreTempFile(), databaseFile);
        connected = ok && FDataModule.ConnectDatabase(folder);
    }
    // After a successful rename the temporary file is already gone; otherwise the built or partial
    // file is dropped here.
    QFile::remove(RestoreTempFile());
    // Any path that left no connection puts the safety copy back, if one exists, and reconnects.
    // The restore then counts as failed even if the new file had been put in place.
    if (!connected) {
        if (QFileInfo::exists(safetyCopy)) {
            RemoveWalFiles(databaseFile);
            CopyOver(safetyCopy, databaseFile);
        }
        FDataModule.ConnectDatabase(folder);
        ok = false;
    }
    // Polling is only resumed when a connection stands; otherwise the bus stays paused.
    if (FDataModule.Connected()) {
        FDataModule.CheckDatabaseSchema();
        emit PollingResumeRequested();
    }
    emit RestoreFinished(ok);
}
