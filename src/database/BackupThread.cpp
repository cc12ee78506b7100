/*
 * Carries out one dump or restore on a worker thread. run dispatches on the mode, and each Run
 * method opens a uniquely named connection and works with a progress callback that also checks for
 * interruption. It returns an error text that Done reports, an empty text meaning success. The
 * object deletes itself once the thread has finished.
 */
#include "BackupThread.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QUuid>

#include "DatabaseDump.h"
#include "FileWrite.h"
#include "SqlScript.h"

TBackupThread::TBackupThread(TMode mode, const QString &source, const QString &target)
    : FMode(mode)
    , FSource(source)
    , FTarget(target)
{
    // After finished, the event loop of the thread the object lives in deletes it, so it needs no
    // owner.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

TBackupThread *TBackupThread::Dump(const QString &connectionName, const QString &backupFile)
{
    return new TBackupThread(bmDump, connectionName, backupFile);
}

TBackupThread *TBackupThread::Restore(const QString &backupFile, const QString &newDatabaseFile)
{
    return new TBackupThread(bmRestore, backupFile, newDatabaseFile);
}

void TBackupThread::run()
{
    const QString error = FMode == bmDump ? RunDump() : RunRestore();
    emit Done(error.isEmpty(), error);
}

QString TBackupThread::RunDump()
{
    // The UUID-based name keeps this connection apart from the main connection and from any other
    // backup thread running at the same time.
    const QString name = QStringLiteral("backup_") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::cloneDatabase(FSource, name);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            TWholeFile file(FTarget);
            if (!file.Open()) {
                error = file.ErrorString();
            } else {
                int lastPercent = -1;
                const TSqlScriptResult result = DumpDatabase(SqliteHandle(db), file.Device(), [&](int done, int total) {
                    // qMax guards against a total of 0. The signal only goes out when the whole
                    // percent changes, so 5000 objects give at most 101 emits.
                    const int percent = done * 100 / qMax(1, total);
                    if (percent != lastPercent) {
                        lastPercent = percent;
                        emit Progress(done, total, percent);
                    }
                    // Returning false once interruption is requested asks the dump to stop.
                    return !isInterruptionRequested();
                });
                if (!result.Ok) {
                    // Cancel drops the partial temporary file, so the target keeps whatever it
                    // held before.
                    file.Cancel();
                    error = result.Error;
                } else if (!file.Commit()) {
                    error = file.ErrorString();
                }
            }
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

QString TBackupThread::RunRestore()
{
    QFile script(FSource);
    if (!script.open(QIODevice::ReadOnly))
        return script.errorString();
    // The whole script is read into memory before the connection opens.
    const QByteArray text = script.readAll();
    script.close();

    const QString name = QStringLiteral("restore_") + QUuid::createUuid().toString(QUuid::Id128);
    QString error;
    {
        // QSQLITE creates the target file when it opens it, so the restore always builds a fresh
        // file.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(FTarget);
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            const TSqlScriptResult result = RunSqlScriptWithProgress(SqliteHandle(db), text, [this](int percent) {
                emit Progress(0, 0, percent);
                return !isInterruptionRequested();
            });
            if (!result.Ok)
                error = result.Error;
            else if (db.tables().isEmpty())
                // An empty or comment-only file would replace the records with nothing.
                error = QStringLiteral("the backup file holds no tables");
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
    // On any failure the half-built file is deleted, so no partial database is left under the
    // target name.
    if (!error.isEmpty())
        QFile::remove(FTarget);
    return error;
}
