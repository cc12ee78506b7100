#pragma once

#include <functional>

#include <QDateTime>
#include <QString>

class TLogger;

// The common error sink: every caught database or connector error and every
// error that reaches the event loop ends here. It is kept in "error.ini"
// (section EXCEPTION, key "dd.mm.yy - hh:mm:ss"; two errors in one second share
// the key and the later one wins) and in the application log.
class TErrorSink
{
public:
    TErrorSink(const QString &errorIniFile, TLogger &logger);

    void WriteErrorMessageToIniFile(const QString &message);
    const QString &ErrorIniFile() const { return FErrorIniFile; }

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

private:
    QString FErrorIniFile;
    TLogger &FLogger;
    std::function<QDateTime()> FClock;
};
