#include "LoadSimulator.h"

#include <chrono>

#include <QCoreApplication>
#include <QDeadlineTimer>

#include "AppContext.h"
#include "SimKmx.h"

namespace {

// How long StopAll drains hand-overs before it waits without limit; a stopped
// worker ends within one hand-over.
constexpr std::chrono::seconds STOP_DRAIN { 10 };
constexpr unsigned long STOP_POLL_MS = 10;

bool ReadInteger(TAppContext &context, const QString &text, int &value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    if (!ok)
        context.WriteErrorMessageToIniFile(
            QStringLiteral("ButtonDebugStartThreadClick: '") + text + QStringLiteral("' is not a valid integer value"));
    return ok;
}

} // namespace

TLoadSimulator::TLoadSimulator(
    TAppContext &context, std::function<void(const QString &telegram)> dataTelegram, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FDataTelegram(std::move(dataTelegram))
{
}

TLoadSimulator::~TLoadSimulator() { StopAll(); }

bool TLoadSimulator::ButtonDebugStartThreadClick(const QString &count, const QString &sleepMin, const QString &sleepMax)
{
    int c = 0;
    int low = 0;
    int high = 0;
    if (!ReadInteger(FContext, count, c) || !ReadInteger(FContext, sleepMin, low)
        || !ReadInteger(FContext, sleepMax, high))
        return false;
    Start(c, low, high);
    return true;
}

TSimKmx *TLoadSimulator::Start(int count, int sleepMin, int sleepMax)
{
    FStopping = false;
    auto *worker = new TSimKmx(
        count, sleepMin, sleepMax, this,
        [this](const QString &telegram) {
            // Calls still queued while the program closes are dropped.
            if (FStopping)
                return;
            FDataTelegram(telegram);
            emit TelegramHandedOver(telegram);
        },
        [this](int progress) {
            if (!FStopping)
                emit ProgressChanged(progress);
        },
        this);
    connect(worker, &QThread::finished, this, [this, worker] {
        FWorkers.removeAll(worker);
        worker->deleteLater();
        emit WorkerFinished();
    });
    FWorkers.append(worker);
    worker->start();
    return worker;
}

int TLoadSimulator::RunningCount() const
{
    int running = 0;
    for (const QPointer<TSimKmx> &worker : FWorkers)
        if (worker && worker->isRunning())
            ++running;
    return running;
}

void TLoadSimulator::StopAll()
{
    FStopping = true;
    // A copy: draining runs the workers' "finished" calls, which shorten the list.
    const QList<QPointer<TSimKmx>> workers = FWorkers;
    for (const QPointer<TSimKmx> &worker : workers)
        if (worker)
            worker->Stop();
    // A worker may be blocked in a hand-over to this thread: run those calls
    // (they do nothing now) until every worker has ended.
    const QDeadlineTimer deadline(STOP_DRAIN);
    for (const QPointer<TSimKmx> &worker : workers) {
        if (!worker)
            continue;
        while (!worker->wait(STOP_POLL_MS) && !deadline.hasExpired())
            QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        worker->wait();
    }
}
