#pragma once

#include <functional>

#include <QDateTime>
#include <QString>

class TLogger;
class TMonitorOutput;

// The serial engine's two daily protocol files in the log folder:
// "log-yyyy-mm-dd.txt" with every controller telegram ([FILE] Log) and
// "logall-yyyy-mm-dd.txt" with the whole debug trace ([FILE] LogAll).
class TProtocolLog
{
public:
    TProtocolLog(TLogger &logger, TMonitorOutput &output);

    void SetFolder(const QString &folder) { FFolder = folder; }
    const QString &Folder() const { return FFolder; }
    void SetSaveLog(bool on) { FSaveLog = on; }
    void SetSaveLogAll(bool on) { FSaveLogAll = on; }
    bool SaveLog() const { return FSaveLog; }
    bool SaveLogAll() const { return FSaveLogAll; }

    void WriteTelegramLog(const QString &text);
    void WriteDebugLog(const QString &text);

    QString TelegramLogFile() const;
    QString FullLogFile() const;

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

private:
    QString FileFor(const QString &prefix) const;
    void AppendLine(const QString &file, const QString &text);

    TLogger &FLogger;
    TMonitorOutput &FOutput;
    QString FFolder;
    bool FSaveLog = false;
    bool FSaveLogAll = false;
    std::function<QDateTime()> FClock;
};
