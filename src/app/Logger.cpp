/*
 * Keeps timestamped log entries in memory and appends them to a file once three have piled up, or
 * when Save is called. The file name is the clock formatted with FFileFormat plus FFileEnding
 * inside FDirectory, so it changes as the clock moves on. While the logger is inactive, nothing is
 * buffered or written.
 */
#include "Logger.h"

#include <QDir>
#include <QFile>

QString LogKindText(TLogKind kind)
{
    switch (kind) {
    case lkInfo:
        return QStringLiteral("Info");
    case lkWarning:
        return QStringLiteral("Warning");
    case lkError:
        return QStringLiteral("Error");
    }
    // Reached only for a value outside the three kinds, which gives an empty kind text.
    return QString();
}

TLogItem::TLogItem(const QString &text, TLogKind kind, const QDateTime &timestamp)
    : FTimestamp(timestamp)
    , FStr(text)
    , FKind(kind)
{
}

QString TLogItem::AsString() const
{
    // An error logged at 14:03:07.250 with text "disk full" gives "14:03:07.250 | Error | disk
    // full".
    return FTimestamp.toString(QStringLiteral("hh:mm:ss.zzz")) + QStringLiteral(" | ") + LogKindText(FKind)
        + QStringLiteral(" | ") + FStr;
}

TLogger::TLogger()
    : FClock([] { return QDateTime::currentDateTime(); })
{
}

void TLogger::Add(const QString &text, TLogKind kind)
{
    if (!FActive)
        return;
    FItems.append(TLogItem(text, kind, FClock()));
    // A third buffered entry starts a write, so after a successful save no more than two entries
    // wait in memory.
    if (FItems.size() > 2)
        Save();
}

QString TLogger::CurrentFileName() const
{
    return QDir(FDirectory).filePath(FClock().toString(FFileFormat) + FFileEnding);
}

void TLogger::Save()
{
    if (!FActive || FItems.isEmpty())
        return;
    QFile file(CurrentFileName());
    if (FDirectory.isEmpty() || !file.open(QIODevice::Append | QIODevice::Text))
        return; // stays buffered; the next Add or Save tries again
    QByteArray bytes;
    for (const TLogItem &item : std::as_const(FItems))
        bytes += item.AsString().toUtf8() + '\n';
    const bool written = file.write(bytes) == bytes.size();
    file.close();
    FItems.clear();
    // After a short write the buffer is dropped anyway and replaced by one error entry with the
    // file's error text, so the failure is logged on the next save.
    if (!written)
        FItems.append(TLogItem(file.errorString(), lkError, FClock()));
}

void TLogger::SetActive(bool active)
{
    if (active == FActive)
        return;
    // The logger is switched on for a moment so that the start or deactivate line is recorded even
    // when switching off; only then is the requested state set.
    FActive = true;
    Info(active ? QStringLiteral("start logger") : QStringLiteral("deactivate logger"));
    FActive = active;
}

void TLogger::SetDirectory(const QString &folder)
{
    // A folder that cannot be created leaves the previous directory in place.
    if (QDir().mkpath(folder))
        FDirectory = folder;
}
