#pragma once

#include <chrono>
#include <functional>

#include <QObject>

#include "DispensingRecord.h"

class QTimer;

// Hands one waiting record to its web-service connector (DRACAR+ or RAMOS);
// counter is the attempt count kept in Region (4 when it is not a number).
using TTransferHandler = std::function<void(const TDispensingRecord &record, int counter)>;

// "TimerDracarTransAction" / "TimerRamosTransAction": picks the oldest record
// marked "+" and hands it to the connector, which marks it itself. Comes back
// after one second while more records wait, otherwise after 30 s.
class TTransferTimer : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds KICK_INTERVAL { 500 };
    static constexpr std::chrono::milliseconds FAST_INTERVAL { 1000 };
    static constexpr std::chrono::milliseconds SLOW_INTERVAL { 30000 };

    TTransferTimer(const QString &connectionName, QObject *parent = nullptr);

    void SetHandler(TTransferHandler handler) { FHandler = std::move(handler); }
    void Start();
    void Stop();
    void Kick();
    bool Running() const;
    int Interval() const;

    void Tick();

private:
    QString FConnectionName;
    TTransferHandler FHandler;
    QTimer *FTimer = nullptr;
};
