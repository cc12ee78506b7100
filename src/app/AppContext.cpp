/*
 * Builds the shared services of the running program around the logger, application manager and
 * data paths passed in, and owns the error sink, monitor output and protocol log, which writes
 * through that output.
 */
#include "AppContext.h"

#include "ErrorSink.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "ProtocolLog.h"

// The protocol log is built from *FOutput, so FOutput must be declared before FProtocolLog;
// members are built in declaration order.
TAppContext::TAppContext(TLogger &logger, TAppManager &appManager, const TDataPaths &paths)
    : FLogger(logger)
    , FAppManager(appManager)
    , FPaths(paths)
    , FErrorSink(std::make_unique<TErrorSink>(paths.ErrorIniFile(), logger))
    , FOutput(std::make_unique<TMonitorOutput>())
    , FProtocolLog(std::make_unique<TProtocolLog>(logger, *FOutput))
{
}

TAppContext::~TAppContext() = default;

void TAppContext::WriteErrorMessageToIniFile(const QString &message) const
{
    FErrorSink->WriteErrorMessageToIniFile(message);
}
