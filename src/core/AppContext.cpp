/*
 * Builds the shared engines and routes file-save errors into each context's error sink. A static
 * list guarded by one mutex holds every living context. The hook installed by the constructor
 * forwards each report to the newest context, and the destructor removes that hook once the last
 * context is gone. Reports raised on another thread are queued to the main-thread receiver.
 */
#include "AppContext.h"

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include "ErrorSink.h"
#include "FileWrite.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "ProtocolLog.h"

namespace {

QMutex &ContextsMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<TAppContext *> &Contexts()
{
    static QList<TAppContext *> contexts;
    return contexts;
}

} // namespace

TAppContext::TAppContext(TLogger &logger, TAppManager &appManager, const TDataPaths &paths)
    : FLogger(logger)
    , FAppManager(appManager)
    , FPaths(paths)
    , FErrorSink(std::make_unique<TErrorSink>(paths.ErrorIniFile(), logger))
    , FOutput(std::make_unique<TMonitorOutput>())
    , FProtocolLog(std::make_unique<TProtocolLog>(logger, *FOutput))
    , FMainThreadReceiver(std::make_unique<QObject>())
{
    QMutexLocker lock(&ContextsMutex());
    Contexts().append(this);
    // The newest living context takes the reports; tests create several.
    SetFileErrorReport([](const QString &message) {
        QMutexLocker lock(&ContextsMutex());
        if (!Contexts().isEmpty())
            Contexts().last()->ReportFileError(message);
    });
}

TAppContext::~TAppContext()
{
    QMutexLocker lock(&ContextsMutex());
    Contexts().removeAll(this);
    // With no context left, the hook is cleared so that no report reaches a destroyed object.
    if (Contexts().isEmpty())
        SetFileErrorReport({});
}

void TAppContext::ReportFileError(const QString &message)
{
    QObject *receiver = FMainThreadReceiver.get();
    // Without a QCoreApplication no event loop would deliver a queued call, so the write then runs
    // directly on the calling thread.
    if (QCoreApplication::instance() && QThread::currentThread() != receiver->thread()) {
        QMetaObject::invokeMethod(
            receiver, [this, message] { FErrorSink->WriteErrorMessageToIniFile(message); }, Qt::QueuedConnection);
        return;
    }
    FErrorSink->WriteErrorMessageToIniFile(message);
}

void TAppContext::WriteErrorMessageToIniFile(const QString &message) const
{
    FErrorSink->WriteErrorMessageToIniFile(message);
}
