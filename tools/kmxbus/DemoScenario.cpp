/*
 * Drives the emulated bus like mechanics at the controllers, on a timer started by Start that
 * fires Step every STEP_MS. Each Step first turns every dispensing point (state 2) into a finished
 * report (state 3), then gives one idle point a release request (state 1). Controllers are visited
 * in turn through FNextController, and orders are cycled through FNextOrder. The scenario holds
 * the bus by reference, so the bus must outlive it.
 */
#include "DemoScenario.h"

#include <QTimer>

#include "KmxBus.h"

// The timer has this object as parent, so it is deleted with the scenario.
TDemoScenario::TDemoScenario(TKmxBus &bus, const QStringList &orders, QObject *parent)
    : QObject(parent)
    , FBus(bus)
    , FOrders(orders)
    , FTimer(new QTimer(this))
{
    FTimer->setInterval(STEP_MS);
    connect(FTimer, &QTimer::timeout, this, &TDemoScenario::Step);
}

void TDemoScenario::Start() { FTimer->start(); }

void TDemoScenario::Step()
{
    FinishDispensing();
    RequestNext();
}

void TDemoScenario::FinishDispensing()
{
    for (const QChar address : FBus.Addresses()) {
        TKmxController *controller = FBus.Controller(address);
        // Every point of each controller is checked, so a state 2 point left by the bus's own
        // release handling is also finished here.
        for (int i = 0; i < static_cast<int>(controller->Points.size()); ++i) {
            TKmxPoint point = controller->Points[i];
            if (point.State != 2)
                continue;
            // A normal end with a little over two litres; KMX II counts
            // 1/1000 l, KMX III millilitres: the same number either way.
            point.State = 3;
            // Point index 0 reports 2150 and index 3 reports 2180, so finished points can be told
            // apart.
            point.Quantity = 2150 + 10 * i;
            // SetPoint numbers points from 1 and marks them Reported.
            FBus.SetPoint(address, i + 1, point);
        }
    }
}

void TDemoScenario::RequestNext()
{
    const QList<QChar> addresses = FBus.Addresses();
    if (addresses.isEmpty() || FOrders.isEmpty())
        return;
    // With controllers A and B, successive steps pick A, B, A and so on. The counter advances even
    // when the chosen controller has no idle point.
    const QChar address = addresses.at(FNextController++ % addresses.size());
    TKmxController *controller = FBus.Controller(address);
    // Only the first four points are offered, the number a KMX II status answer carries. At most
    // one request is made per step.
    for (int i = 0; i < 4; ++i) {
        if (controller->Points[i].State != 0)
            continue;
        TKmxPoint point;
        point.State = 1;
        // The order is zero-filled to 11 characters, so "4711" becomes "00000004711". FNextOrder
        // advances only when a request is actually made.
        point.Order = FOrders.at(FNextOrder++ % FOrders.size()).rightJustified(11, QLatin1Char('0'));
        point.Position = QStringLiteral("0001");
        point.Quantity = 2500;
        point.Operator = 1;
        FBus.SetPoint(address, i + 1, point);
        return;
    }
}
