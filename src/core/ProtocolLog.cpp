/*
 * Appends timestamped lines to the two daily protocol files named by the injected clock, each only
 * while its save flag is set. A failed append is reported to the application logger, and the line
 * is not kept.
 */
#include "ProtocolLog.h"

#include <QDir>

#include "FileWrite.h"
#include "Logger.h"
#include "MonitorOutput.h"

TProtocolLog::TProtocolLog(TLogger &logger, TMonitorOutput &output)
    : FLogger(logger)
    , FOutput(output)
    , FClock([] { return QDateTime::currentDateTime(); })
{
}

QString TProtocolLog::FileFor(const QString &prefix) const
{
    // The folder setting normally ends in a separator; a hand-edited one without
    // it still gets the files inside the folder rather than glued to its name.
    return QDir(FFolder).filePath(prefix + FClock().toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".txt"));
}

QString TProtocolLog::TelegramLogFile() const { return FileFor(QStringLiteral("log-")); }

QString TProtocolLog::FullLogFile() const { return FileFor(QStringLiteral("logall-")); }

void TProtocolLog::AppendLine(const QString &file, const QString &text)
{
    // Trimming cuts trailing whitespace and line breaks from the text, so each entry takes one
    // line: "dd.MM.yyyy - hh:mm:ss  #  text".
    const QString line =
        (FClock().toString(QStringLiteral("dd.MM.yyyy - hh:mm:ss")) + QStringLiteral("  #  ") + text).trimmed();
    QString error;
    if (!AppendToFile(file, line.toUtf8() + '\n', false, &error))
        FLogger.Error(file + QStringLiteral(": ") + error);
}

void TProtocolLog::WriteTelegramLog(const QString &text)
{
    if (FSaveLog)
        AppendLine(TelegramLogFile(), text);
}

void TProtocolLog::WriteDebugLog(const QString &text)
{
    // The screen copy depends on debug mode and the file copy on SaveLogAll; either may happen
    // without the other.
    if (FOutput.DebugMode())
        FOutput.DebugAnzeige(text.trimmed());
    if (FSaveLogAll)
        AppendLine(FullLogFile(), text);
}
