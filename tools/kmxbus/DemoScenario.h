#pragma once

#include <QObject>
#include <QStringList>

class QTimer;
class TKmxBus;

// Plays mechanics at the emulated controllers for the demonstration: every
// few seconds an idle point asks for a release with the next order of the
// list; a released point dispenses for a while and reports its end. The bus
// itself answers the hub's "F" and "L" telegrams and moves the points on.
class TDemoScenario : public QObject
{
    Q_OBJECT

public:
    static constexpr int STEP_MS = 3000;

    TDemoScenario(TKmxBus &bus, const QStringList &orders, QObject *parent = nullptr);

    void Start();
    // One step: finish what dispenses, then let the next idle point ask.
    void Step();

private:
    void RequestNext();
    void FinishDispensing();

    TKmxBus &FBus;
    QStringList FOrders;
    int FNextOrder = 0;
    int FNextController = 0;
    QTimer *FTimer = nullptr;
};
