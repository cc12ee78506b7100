#pragma once

#include <QDateTime>
#include <QString>

// The daily restart: a tick of the half-hourly timer restarts the program when
// midnight passed since the previous tick, that is when the day of now differs
// from the day one interval earlier.
struct TRestartDecision
{
    bool Restart = false;
    QString NowStr;
    QString LastStr;

    QString LogLine() const;
};

TRestartDecision DecideRestart(const QDateTime &now, int intervalMs);
