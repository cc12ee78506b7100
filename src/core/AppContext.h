#pragma once

#include <memory>

#include <QObject>

#include "DataPaths.h"
#include "IniFile.h"

class TAppManager;
class TErrorSink;
class TLogger;
class TMonitorOutput;
class TProtocolLog;

// The process-wide engines, created once at start and handed to every engine
// and window that needs them (no global instances). While it lives, files that
// could not be saved are reported to its error sink (error.ini and the log).
class TAppContext
{
public:
    TAppContext(TLogger &logger, TAppManager &appManager, const TDataPaths &paths);
    ~TAppContext();

    const TDataPaths &Paths() const { return FPaths; }
    TIniFile Ini() const { return TIniFile(FPaths.IniFile()); }
    TLogger &Logger() const { return FLogger; }
    TAppManager &AppManager() const { return FAppManager; }
    TErrorSink &ErrorSink() const { return *FErrorSink; }
    TMonitorOutput &Output() const { return *FOutput; }
    TProtocolLog &ProtocolLog() const { return *FProtocolLog; }

    // Shortcut for the common error sink.
    void WriteErrorMessageToIniFile(const QString &message) const;

private:
    void ReportFileError(const QString &message);

    TLogger &FLogger;
    TAppManager &FAppManager;
    TDataPaths FPaths;
    std::unique_ptr<TErrorSink> FErrorSink;
    std::unique_ptr<TMonitorOutput> FOutput;
    std::unique_ptr<TProtocolLog> FProtocolLog;
    // Receiver of file errors that happen on other threads: the report runs
    // on the main thread, and is dropped once the context is gone.
    std::unique_ptr<QObject> FMainThreadReceiver;
};
