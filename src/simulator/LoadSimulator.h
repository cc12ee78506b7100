#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>

class TAppContext;
class TSimKmx;

// Starts the load simulator's workers from the debug tab and stops them when
// the program closes. Every worker hands its telegrams to the serial engine
// through this object, on the main thread.
class TLoadSimulator : public QObject
{
    Q_OBJECT

public:
    // dataTelegram: the serial engine's entry for simulated lines.
    TLoadSimulator(
        TAppContext &context, std::function<void(const QString &telegram)> dataTelegram, QObject *parent = nullptr);
    ~TLoadSimulator() override;

    // The start button: count, minimum and maximum pause as typed. A text
    // that is no integer goes to the error sink and nothing starts.
    bool ButtonDebugStartThreadClick(const QString &count, const QString &sleepMin, const QString &sleepMax);
    TSimKmx *Start(int count, int sleepMin, int sleepMax);
    // Stops every worker and returns when all have ended.
    void StopAll();
    int RunningCount() const;

signals:
    void ProgressChanged(int progress);
    void TelegramHandedOver(const QString &telegram);
    void WorkerFinished();

private:
    TAppContext &FContext;
    std::function<void(const QString &telegram)> FDataTelegram;
    QList<QPointer<TSimKmx>> FWorkers;
    bool FStopping = false;
};
