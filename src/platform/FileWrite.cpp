/*
 * Is the single path for every file write. A whole file goes through TWholeFile, in the order
 * Open, Write, optionally SyncSome, then Commit. That order writes to a QSaveFile temporary,
 * flushes, fsyncs and then renames it over the target. An append goes through AppendToFile, which
 * cuts the file back to its old length on any failure. The fault hook and the error report are
 * process-wide function objects guarded by one mutex. Each step asks the fault hook first, so a
 * test can fail any step.
 */
#include "FileWrite.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

Q_LOGGING_CATEGORY(lcFiles, "files")

namespace {

// The hooks are function-local statics, which makes them constructed on first use and shared by
// every thread.
QMutex &HookMutex()
{
    static QMutex mutex;
    return mutex;
}

TFileFault &FaultHook()
{
    static TFileFault fault;
    return fault;
}

TFileErrorReport &ReportHook()
{
    static TFileErrorReport report;
    return report;
}

std::optional<QString> FaultAt(TFileStep step, const QString &path)
{
    TFileFault fault;
    {
        QMutexLocker lock(&HookMutex());
        // The hook is copied under the lock and then called outside it. A hook that calls
        // SetFileFault therefore does not deadlock on this non-recursive mutex.
        fault = FaultHook();
    }
    return fault ? fault(step, path) : std::nullopt;
}

QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// fsync of an open descriptor; flush() only hands the bytes to the system.
bool SyncHandle(int handle, QString *error)
{
    // A negative handle is treated as nothing to sync.
    if (handle < 0 || ::fsync(handle) == 0)
        return true;
    // A file system without sync support (some network shares) is no fault.
    if (errno == EINVAL || errno == EROFS)
        return true;
    *error = SystemError();
    return false;
}

} // namespace

void SetFileFault(TFileFault fault)
{
    QMutexLocker lock(&HookMutex());
    FaultHook() = std::move(fault);
}

TFileErrorReport SetFileErrorReport(TFileErrorReport report)
{
    QMutexLocker lock(&HookMutex());
    // The previous report is moved out and returned, so the caller can put it back later.
    TFileErrorReport previous = std::move(ReportHook());
    ReportHook() = std::move(report);
    return previous;
}

void ReportFileError(const QString &message)
{
    // The report writes error.ini and the log itself; when that fails too
    // (the same full disk), it must not report again and again.
    thread_local bool reporting = false;
    // Every message reaches the "files" log category, even when no report is installed or a report
    // is already running.
    qCWarning(lcFiles).noquote() << message;
    if (reporting)
        return;
    TFileErrorReport report;
    {
        QMutexLocker lock(&HookMutex());
        report = ReportHook();
    }
    if (!report)
        return;
    // The thread-local flag is set around the call. A file error raised inside the report, on this
    // same thread, then only reaches the log.
    reporting = true;
    report(message);
    reporting = false;
}

TWholeFile::TWholeFile(const QString &path)
    : FPath(path)
    , FFile(path)
{
}

TWholeFile::~TWholeFile()
{
    // A file that was neither committed nor cancelled drops its temporary, which leaves the old
    // file untouched.
    if (!FFinished)
        FFile.cancelWriting();
}

std::optional<QString> TWholeFile::Fault(TFileStep step) const { return FaultAt(step, FPath); }

bool TWholeFile::Fail(const QString &error)
{
    // Only the first failure is recorded and reported, so later steps cannot overwrite the cause.
    // The method always returns false so that callers can write "return Fail(...)".
    if (FFailed)
        return false;
    FFailed = true;
    FError = error.isEmpty() ? QStringLiteral("unknown error") : error;
    FFile.cancelWriting();
    ReportFileError(QStringLiteral("File not saved, the previous one is kept: ") + FPath + QStringLiteral(" (") + FError
        + QLatin1Char(')'));
    return false;
}

bool TWholeFile::Open()
{
    if (const auto fault = Fault(fsOpen))
        return Fail(*fault);
    if (!FFile.open(QIODevice::WriteOnly))
        return Fail(FFile.errorString());
    return true;
}

bool TWholeFile::Write(const QByteArray &bytes)
{
    if (FFailed || !FFile.isOpen())
        return false;
    if (const auto fault = Fault(fsWrite)) {
        // A full disk takes part of the bytes before it refuses the rest.
        FFile.write(bytes.left(bytes.size() / 2));
        return Fail(*fault);
    }
    if (FFile.write(bytes) != bytes.size())
        return Fail(FFile.errorString());
    // FWritten counts only bytes that were fully accepted. SyncSome uses it as the end of the
    // range it syncs.
    FWritten += bytes.size();
    return true;
}

bool TWholeFile::SyncSome(qint64 maxBytes)
{
    // Returning true on failure or finish ends the caller's sync loop. Commit() then returns false
    // and carries the error.
    if (FFailed || FFinished || !FFile.isOpen())
        return true;
    if (FSynced >= FWritten)
        return true;
    // After a failure there is nothing left to sync; Commit() reports it.
    if (!FFile.flush()) {
        Fail(FFile.errorString());
        return true;
    }
#ifdef __linux__
    // For example, with FWritten at 10 MB, FSynced at 4 MB and maxBytes at 4 MB, bytes 4 to 8 MB
    // are synced and false is returned. The next call syncs the last 2 MB and returns true.
    const qint64 length = std::min(maxBytes, FWritten - FSynced);
    if (::sync_file_range(FFile.handle(), FSynced, length,
            SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER)
        != 0) {
        // Not supported here: Commit() syncs the whole file.
        if (errno == EINVAL || errno == ESPIPE || errno == ENOSYS) {
            // The whole range is marked as done, so callers stop asking. The fsync in Commit()
            // then covers everything.
            FSynced = FWritten;
            return true;
        }
        Fail(SystemError());
        return true;
    }
    FSynced += length;
#else
    Q_UNUSED(maxBytes);
    FSynced = FWritten;
#endif
    return FSynced >= FWritten;
}

bool TWholeFile::Commit()
{
    if (FFailed || FFinished || !FFile.isOpen())
        return false;
    if (const auto fault = Fault(fsFlush))
        return Fail(*fault);
    // The flush is checked explicitly before commit(), so a failed flush never reaches the rename.
    if (!FFile.flush() || FFile.error() != QFileDevice::NoError)
        return Fail(FFile.errorString());
    QString error;
    if (const auto fault = Fault(fsSync))
        return Fail(*fault);
    if (!SyncHandle(FFile.handle(), &error))
        return Fail(error);
    if (const auto fault = Fault(fsCommit))
        return Fail(*fault);
    // The flag is set before commit() and restored if commit() fails.
    FFinished = true;
    if (!FFile.commit()) {
        FFinished = false;
        return Fail(FFile.errorString());
    }
    return true;
}

void TWholeFile::Cancel()
{
    // Marking the file finished stops the destructor from cancelling a second time and makes later
    // Commit() calls return false. No report is made.
    FFinished = true;
    FFile.cancelWriting();
}

bool SaveWholeFile(const QString &path, const QByteArray &content, QString *error)
{
    TWholeFile file(path);
    // The && chain stops at the first failing step. That step has already reported through Fail,
    // so only the text is copied out here.
    const bool ok = file.Open() && file.Write(content) && file.Commit();
    if (!ok && error)
        *error = file.ErrorString();
    return ok;
}

bool AppendToFile(const QString &path, const QByteArray &content, bool sync, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text.isEmpty() ? QStringLiteral("unknown error") : text;
        return false;
    };
    if (const auto fault = FaultAt(fsOpen, path))
        return fail(*fault);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return fail(file.errorString());
    // In Append mode the size right after opening is the old end of the file, which is where undo
    // cuts back to.
    const qint64 oldSize = file.size();
    // Whatever reached the file before the failure is taken back: a reader
    // must not find half a line, and the caller writes the lines again.
    auto undo = [&](const QString &text) {
        file.close();
        // The file is resized only when it grew. A file that was missing and created empty is left
        // in place.
        if (QFile::exists(path) && QFileInfo(path).size() > oldSize)
            QFile::resize(path, oldSize);
        return fail(text);
    };
    if (const auto fault = FaultAt(fsWrite, path)) {
        // The flush makes the partial bytes really reach the file, so the cut-back is exercised.
        // For example, 40 bytes at an old size of 1000 leave 1020, which undo resizes to 1000.
        file.write(content.left(content.size() / 2));
        file.flush();
        return undo(*fault);
    }
    if (file.write(content) != content.size())
        return undo(file.errorString());
    if (const auto fault = FaultAt(fsFlush, path))
        return undo(*fault);
    if (!file.flush() || file.error() != QFileDevice::NoError)
        return undo(file.errorString());
    if (sync) {
        QString syncError;
        if (const auto fault = FaultAt(fsSync, path))
            return undo(*fault);
        if (!SyncHandle(file.handle(), &syncError))
            return undo(syncError);
    }
    if (const auto fault = FaultAt(fsClose, path))
        return undo(*fault);
    // Errors raised by close() itself are checked as well, and they also undo the append.
    file.close();
    if (file.error() != QFileDevice::NoError)
        return undo(file.errorString());
    return true;
}
