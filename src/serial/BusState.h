#pragma once

#include <functional>

#include <QString>
#include <QStringList>

#include "MonitorOutput.h"
#include "OrderRelease.h"
#include "SendQueue.h"

class TAppContext;
class TBusRecordCapture;
class TDispensingStore;

// The bus engine's shared state that the status evaluators read and change.
struct TBusState
{
    // KMX[address - 1][point - 1]: last reported state of every point.
    TMatrixRows KMX {};
    // Answer telegrams to send.
    TSendQueue SENDELISTE;
    // KMX II release positions: address (2 digits) + point + position.
    QStringList SEQUENCE_LISTE;
    QString FStatusAusgabe;
    int FAbgabemengeDivisor = 1000;
    bool FSumOldAmount = false;

    int &Point(int adr, int point) { return KMX[adr - 1][point - 1]; }
};

// What an evaluator needs from the engine around it.
struct TEvaluationContext
{
    TBusState &State;
    TAppContext &App;
    TOrderRelease &Release;
    TDispensingStore &Store;
    TBusRecordCapture &Capture;
    std::function<TReleaseMode()> Mode;
    std::function<void(bool start)> StatusbarTimer;
    std::function<void()> RefreshMatrix;

    // Monitor lines of the evaluation appear only in debug mode.
    void Monitor(const QString &text) const;
    // The release text goes to the monitor (debug mode) and status panel 3.
    void ShowRelease(const QString &text) const;
};
