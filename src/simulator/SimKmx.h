#pragma once

#include <atomic>
#include <functional>

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

// The load simulator's worker: FCount rounds of a KMX III release request
// followed by the end of that dispensing, at a random point of addresses 2 to
// 5 with a random order and quantity, separated by random pauses. Every
// telegram and every progress step is handed to the thread of the receiver
// and waited for, so the serial engine is only ever entered there.
class TSimKmx : public QThread
{
    Q_OBJECT

public:
    using TTelegramCall = std::function<void(const QString &telegram)>;
    using TProgressCall = std::function<void(int progress)>;

    TSimKmx(int Count, int SleepMin, int SleepMax, QObject *receiver, TTelegramCall telegram, TProgressCall progress,
        QObject *parent = nullptr);

    // Ends the rounds early: a pause is cut short and nothing more is handed
    // over. Thread-safe.
    void Stop();
    int Progress() const { return FProgress.load(); }

protected:
    void run() override;

private:
    // False when the thread was stopped during the pause.
    bool Pause();
    bool Stopped();
    void HandOverTelegram();
    void HandOverProgress(int progress);

    const int FCount;
    const int FSleepMin;
    const int FSleepMax;
    std::atomic<int> FProgress { 0 };
    QString FMsg;
    QObject *FReceiver = nullptr;
    TTelegramCall FTelegramCall;
    TProgressCall FProgressCall;
    QMutex FMutex;
    QWaitCondition FWake;
    bool FStop = false;
};
