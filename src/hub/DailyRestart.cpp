/*
 * While active, a QTimer ticks every CHECK_INTERVAL. Each tick logs the decision DecideRestart
 * makes for the current clock time. When that decision says restart, the log is saved and
 * RestartDue runs after RESTART_DELAY.
 */
#include "DailyRestart.h"

#include <QTimer>

#include "Logger.h"
#include "RestartPolicy.h"

TDailyRestart::TDailyRestart(TLogger &logger, QObject *parent)
    : QObject(parent)
    , FLogger(logger)
    , FTimer(new QTimer(this))
{
    FTimer->setInterval(CHECK_INTERVAL);
    connect(FTimer, &QTimer::timeout, this, &TDailyRestart::Tick);
}

void TDailyRestart::SetActive(bool on)
{
    if (on)
        FTimer->start();
    else
        FTimer->stop();
}

bool TDailyRestart::Active() const { return FTimer->isActive(); }

void TDailyRestart::Tick()
{
    const TRestartDecision decision = DecideRestart(FClock(), static_cast<int>(CHECK_INTERVAL.count()));
    FLogger.Info(decision.LogLine());
    if (!decision.Restart)
        return;
    FLogger.Save();
    // With this object as context, the single shot is dropped if the object is destroyed before it
    // fires.
    QTimer::singleShot(RESTART_DELAY, this, &TDailyRestart::RestartDue);
}
