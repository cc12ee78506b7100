/*
 * Keeps log lines in memory and appends them to a file in the log folder. Add stamps each line
 * with the injected clock and calls Save once three or more are buffered. Save writes them all in
 * one append and empties the buffer only when that append succeeds. Nothing is written until the
 * logger is active and a folder is set.
 */
#include "Logger.h"

#include <QDir>

#include "FileWrite.h"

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
    // At MAX_BUFFERED the oldest line is dropped to make room, and FDropped counts it for the
    // error line that Save writes first.
    if (FItems.size() >= MAX_BUFFERED) {
        FItems.removeFirst();
        ++FDropped;
    }
    FItems.append(TLogItem(text, kind, FClock()));
    if (FItems.size() > 2)
        Save();
}

QString TLogger::CurrentFileName() const
{
    return QDir(FDirectory).filePath(FClock().toString(FFileFormat) + FFileEnding);
}

void TLogger::Save()
{
    if (!FActive || FItems.isEmpty() || FDirectory.isEmpty())
        return;
    QByteArray bytes;
    if (FDropped > 0)
        bytes +=
            TLogItem(QString::number(FDropped) + QStringLiteral(" log lines lost: the log file could not be written"),
                lkError, FClock())
                .AsString()
                .toUtf8()
            + '\n';
    for (const TLogItem &item : std::as_const(FItems))
        bytes += item.AsString().toUtf8() + '\n';
    // A failed append leaves nothing behind; the items stay for the next try.
    if (!AppendToFile(CurrentFileName(), bytes, false))
        return;
    FItems.clear();
    FDropped = 0;
}

void TLogger::SetActive(bool active)
{
    if (active == FActive)
        return;
    // Forced on for one line so that deactivating is recorded too; the requested state is set
    // after that line.
    FActive = true;
    Info(active ? QStringLiteral("start logger") : QStringLiteral("deactivate logger"));
    FActive = active;
}

void TLogger::SetDirectory(const QString &folder)
{
    if (QDir().mkpath(folder))
        FDirectory = folder;
}
