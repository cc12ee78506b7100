#pragma once

#include <chrono>
#include <functional>

#include <QDateTime>
#include <QObject>

class QTimer;
class TLogger;

// The daily restart's clock: a check every half hour while "AutoRestart.Active"
// is on; the first check after midnight logs the decision, saves the log and,
// half a second later, asks for the restart (RestartDue). Every other check
// only logs "just check".
class TDailyRestart : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds CHECK_INTERVAL { 1800000 };
    static constexpr std::chrono::milliseconds RESTART_DELAY { 500 };

    explicit TDailyRestart(TLogger &logger, QObject *parent = nullptr);

    void SetActive(bool on);
    bool Active() const;
    // Tests fix the clock with this.
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // One check, as the timer runs it.
    void Tick();

signals:
    void RestartDue();

private:
    TLogger &FLogger;
    QTimer *FTimer = nullptr;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
