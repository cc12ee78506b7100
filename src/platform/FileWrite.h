#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QSaveFile>
#include <QString>

// Every file the program writes goes through this layer. A whole file is
// written beside the old one and replaces it only when every write, the flush,
// the sync and the rename succeeded; an append is checked the same way and a
// failed one is cut back to the old end of the file, so no half line stays
// behind for the reader.
//
// QSaveFile alone is not enough: it buffers small writes and, when the flush
// inside commit() fails on a full disk, still renames the short file over the
// original and reports success (Qt 6.4). Hence the explicit flush and sync.

// The steps at which a write can fail; a test layer can make any of them fail.
enum TFileStep
{
    fsOpen,
    fsWrite,
    fsFlush,
    fsSync,
    fsCommit,
    fsClose
};

// Says whether a step fails, with the error text to report when it does.
using TFileFault = std::function<std::optional<QString>(TFileStep step, const QString &path)>;
// Tests only: every later write of any file asks this first. An empty
// function removes it.
void SetFileFault(TFileFault fault);

// Receives one line for every whole file that could not be saved (error.ini
// and the log, installed by the application context). Returns the one it
// replaces, so that a nested context can put it back.
using TFileErrorReport = std::function<void(const QString &message)>;
TFileErrorReport SetFileErrorReport(TFileErrorReport report);
// Hands a message to the installed report (or to the console without one).
// A report that fails to write its own file does not report again.
void ReportFileError(const QString &message);

// One whole file being written. Nothing replaces the old file before Commit();
// a write that is not committed leaves the old file as it was.
class TWholeFile
{
public:
    explicit TWholeFile(const QString &path);
    ~TWholeFile();
    TWholeFile(const TWholeFile &) = delete;
    TWholeFile &operator=(const TWholeFile &) = delete;

    bool Open();
    bool Write(const QByteArray &bytes);
    // For writers that stream into a device (the database dump); what they
    // write is checked again by Commit().
    QIODevice &Device() { return FFile; }
    // Puts at most this many of the bytes given to Write() so far on the disk
    // and waits for them; true once all are there. A large file synced in
    // such steps between other work leaves little for the sync of Commit().
    bool SyncSome(qint64 maxBytes);
    // Flush, sync and rename. False (old file kept, error reported) when any
    // step failed, here or before.
    bool Commit();
    // Gives the new content up without a report.
    void Cancel();

    const QString &Path() const { return FPath; }
    // Bytes given to Write() so far.
    qint64 Written() const { return FWritten; }
    const QString &ErrorString() const { return FError; }

private:
    bool Fail(const QString &error);
    std::optional<QString> Fault(TFileStep step) const;

    QString FPath;
    QSaveFile FFile;
    QString FError;
    qint64 FWritten = 0;
    qint64 FSynced = 0;
    bool FFailed = false;
    bool FFinished = false;
};

// The usual case: the whole content at once. On failure the old file stays,
// the error is reported and, when asked for, returned.
bool SaveWholeFile(const QString &path, const QByteArray &content, QString *error = nullptr);

// Appends the bytes, creating the file when missing. With sync the bytes are
// on the disk when it returns true. On failure the file is cut back to its
// old length and false is returned; nothing is reported here, the caller
// knows whether to retry.
bool AppendToFile(const QString &path, const QByteArray &content, bool sync, QString *error = nullptr);
