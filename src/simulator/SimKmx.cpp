/*
 * A worker thread that plays FCount dispensings. Each one is two telegrams from SimKmxTelegram for
 * a random address, point, order and quantity, with state 1 and then state 3, and a pause after
 * each telegram. Every telegram and progress value is handed to the receiver's thread and waited
 * for. Stop ends a pause at once and suppresses further hand-overs.
 */
#include "SimKmx.h"

#include <cmath>

#include <QDeadlineTimer>
#include <QRandomGenerator>

#include "BlockingHandOver.h"
#include "SimulatorTelegrams.h"

TSimKmx::TSimKmx(int Count, int SleepMin, int SleepMax, QObject *receiver, TTelegramCall telegram,
    TProgressCall progress, QObject *parent)
    : QThread(parent)
    , FCount(Count)
    , FSleepMin(SleepMin)
    , FSleepMax(SleepMax)
    , FReceiver(receiver)
    , FTelegramCall(std::move(telegram))
    , FProgressCall(std::move(progress))
{
}

void TSimKmx::Stop()
{
    QMutexLocker lock(&FMutex);
    FStop = true;
    FWake.wakeAll();
}

bool TSimKmx::Stopped()
{
    QMutexLocker lock(&FMutex);
    return FStop;
}

void TSimKmx::run()
{
    QRandomGenerator *random = QRandomGenerator::global();
    for (int i = 0; i < FCount; ++i) {
        // bounded() excludes its upper bound, so address and point run from 1 to 4 and the
        // quantity from 10 to 99.
        const int a = static_cast<int>(random->bounded(1, 5));
        const int p = static_cast<int>(random->bounded(1, 5));
        const int o = static_cast<int>(random->bounded(10000000, 20000000));
        const int q = static_cast<int>(random->bounded(10, 100));

        FMsg = SimKmxTelegram(a, p, o, q, 1);
        HandOverTelegram();
        if (!Pause())
            return;
        // With FCount 4, the first release gives lround(12.5) = 13 and its finish gives 25.
        HandOverProgress(static_cast<int>(std::lround((i + 0.5) / FCount * 100)));

        FMsg = SimKmxTelegram(a, p, o, q, 3);
        HandOverTelegram();
        if (!Pause())
            return;
        HandOverProgress(static_cast<int>(std::lround((i + 1.0) / FCount * 100)));
    }
}

bool TSimKmx::Pause()
{
    const int low = std::max(0, FSleepMin);
    const int high = std::max(low, FSleepMax);
    // At least the minimum and less than the maximum; a maximum not above the
    // minimum pauses for the minimum.
    const int ms = high > low ? static_cast<int>(QRandomGenerator::global()->bounded(low, high)) : low;
    QDeadlineTimer deadline(ms);
    QMutexLocker lock(&FMutex);
    // The loop rides out spurious wake-ups; only Stop or the deadline ends it.
    while (!FStop && !deadline.hasExpired())
        FWake.wait(&FMutex, deadline);
    return !FStop;
}

void TSimKmx::HandOverTelegram()
{
    if (Stopped())
        return;
    // The thread waits until the call has run, so FMsg is not overwritten while the receiver reads
    // it.
    BlockingHandOver(FReceiver, [this] { FTelegramCall(FMsg); });
}

void TSimKmx::HandOverProgress(int progress)
{
    // FProgress is set before the stop check, so it keeps the last value even when that value is
    // not handed over.
    FProgress = progress;
    if (Stopped())
        return;
    BlockingHandOver(FReceiver, [this, progress] { FProgressCall(progress); });
}
