/*
 * Compares the day of now with the day one timer interval earlier.
 */
#include "RestartPolicy.h"

TRestartDecision DecideRestart(const QDateTime &now, int intervalMs)
{
    // Rounded to whole seconds: 1800000 ms gives 1800, so a tick at 00:10 compares with 23:40 of
    // the day before and restarts.
    const qint64 seconds = (static_cast<qint64>(intervalMs) + 500) / 1000;
    TRestartDecision decision;
    decision.NowStr = now.toString(QStringLiteral("yyyyMMdd"));
    decision.LastStr = now.addSecs(-seconds).toString(QStringLiteral("yyyyMMdd"));
    decision.Restart = decision.NowStr != decision.LastStr;
    return decision;
}

QString TRestartDecision::LogLine() const
{
    return (Restart ? QStringLiteral("TimerRestartAppTimer RESTART NowStr=")
                    : QStringLiteral("TimerRestartAppTimer just check NowStr="))
        + NowStr + QStringLiteral(" LastStr=") + LastStr;
}
