#pragma once

#include <chrono>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QObject>
#include <QTimer>

#include "StockStore.h"
#include "TodaySummary.h"

class THub;

// What the window's overview shows, as JSON: controller tiles with their
// points, LAN units, the DMS exchange's health, today's litres and last
// dispensings, and the stock. The live parts are read from the hub's
// overview state when asked; the database parts are the reports engine's
// latest answers, which it computes on its worker. Changed() follows the
// first change at once (in the next pass of the event loop, which gathers a
// burst) and then at most once per MIN_SPACING, so that a busy bus pushes a
// bounded number of updates and a single change still shows without delay.
class TWebOverview : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds MIN_SPACING { 50 };

    explicit TWebOverview(THub &hub, QObject *parent = nullptr);

    QJsonObject Json() const;
    // Json() as compact text, built once per change: fifty browsers reading
    // the overview every second and the live stream share one build.
    const QByteArray &Compact();
    // Asks the reports engine for fresh day and stock figures.
    void Refresh();

signals:
    void Changed();

private:
    void Touch();

    THub &FHub;
    TTodaySummary FToday;
    TStockResult FStock;
    QTimer FCoalesce;
    QElapsedTimer FSinceChanged;
    QByteArray FCompact; // empty: to be built anew
};
