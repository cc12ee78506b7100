/*
 * Builds one JSON object for the web interface from the hub's overview state, the DMS health and
 * the reports engine's latest day and stock results, and spaces out the Changed signal. Each
 * source signal leads to Touch, which drops the cached compact text and starts a single-shot timer
 * for whatever is left of MIN_SPACING since the last emit; the timeout restarts the elapsed clock
 * and emits Changed. Compact builds its text from Json only when the cache is empty, so every
 * reader between two changes shares one build. Controllers, units and health are read at build
 * time, while FToday and FStock are copies kept from the last TodayReady and StockReady signals.
 */
#include "WebOverview.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>

#include "DmsHealth.h"
#include "Hub.h"
#include "OverviewState.h"
#include "Reports.h"

namespace {

// Invalid times become JSON null; valid ones become ISO 8601 text.
QJsonValue Time(const QDateTime &time)
{
    return time.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue();
}

// ppIdle and any value the switch does not list give "idle".
QString PhaseText(TPointPhase phase)
{
    switch (phase) {
    case ppAsking:
        return QStringLiteral("asking");
    case ppReleased:
        return QStringLiteral("released");
    case ppDispensing:
        return QStringLiteral("dispensing");
    case ppFinished:
        return QStringLiteral("finished");
    case ppIdle:
        break;
    }
    return QStringLiteral("idle");
}

QJsonObject ControllerJson(const TControllerTile &tile)
{
    QJsonArray points;
    for (const TPointTile &point : tile.Points) {
        points.append(QJsonObject { { QStringLiteral("point"), point.Point },
            { QStringLiteral("phase"), PhaseText(point.Phase) }, { QStringLiteral("order"), point.Order },
            { QStringLiteral("position"), point.Position }, { QStringLiteral("litres"), point.Liter } });
    }
    // The address character goes out as a one-character string.
    return QJsonObject { { QStringLiteral("adr"), tile.Adr }, { QStringLiteral("address"), QString(tile.AddressChar) },
        { QStringLiteral("generation"), tile.Generation }, { QStringLiteral("online"), tile.Online },
        { QStringLiteral("since"), Time(tile.Since) }, { QStringLiteral("points"), points } };
}

QJsonObject UnitJson(const TUnitTile &unit)
{
    return QJsonObject { { QStringLiteral("serial"), unit.Serial }, { QStringLiteral("unitNumber"), unit.UnitNumber },
        { QStringLiteral("ip"), unit.Ip }, { QStringLiteral("lastPacket"), Time(unit.LastPacket) },
        { QStringLiteral("online"), unit.Online }, { QStringLiteral("order"), unit.Order },
        { QStringLiteral("requestState"), unit.RequestState }, { QStringLiteral("verdict"), unit.Verdict } };
}

QJsonObject RecordJson(const TDispensingRecord &record)
{
    return QJsonObject { { QStringLiteral("order"), record.Ordernumber },
        { QStringLiteral("product"), record.Productnumber }, { QStringLiteral("productName"), record.Productname },
        { QStringLiteral("point"), record.KMX + QLatin1Char('/') + QString::number(record.POINT) },
        { QStringLiteral("litres"), record.Volume },
        { QStringLiteral("date"), record.DispensingDate.toString(Qt::ISODate) },
        { QStringLiteral("user"), record.Username } };
}

} // namespace

TWebOverview::TWebOverview(THub &hub, QObject *parent)
    : QObject(parent)
    , FHub(hub)
{
    // Single-shot, so a burst of changes while it runs leads to one timeout.
    FCoalesce.setSingleShot(true);
    connect(&FCoalesce, &QTimer::timeout, this, [this] {
        // The clock restarts at the emit, not at the change, so the spacing is measured from one
        // emit to the next.
        FSinceChanged.start();
        emit Changed();
    });
    TOverviewState &overview = hub.Overview();
    connect(&overview, &TOverviewState::ControllerChanged, this, &TWebOverview::Touch);
    connect(&overview, &TOverviewState::UnitsChanged, this, &TWebOverview::Touch);
    connect(&hub.DmsHealth(), &TDmsHealth::Changed, this, &TWebOverview::Touch);
    connect(&hub.Reports(), &TReports::TodayReady, this, [this](const TTodaySummary &summary) {
        // Json reads this copy, not the reports engine, so the figures stay as they were until the
        // next TodayReady.
        FToday = summary;
        Touch();
    });
    connect(&hub.Reports(), &TReports::StockReady, this, [this](const TStockResult &stock) {
        FStock = stock;
        Touch();
    });
}

const QByteArray &TWebOverview::Compact()
{
    if (FCompact.isEmpty())
        FCompact = QJsonDocument(Json()).toJson(QJsonDocument::Compact);
    return FCompact;
}

void TWebOverview::Touch()
{
    // Cleared on every change, even while the timer is running, so a Compact call before the next
    // Changed already sees the new state.
    FCompact.clear();
    // Changes during a pending timer fold into that one emit.
    if (FCoalesce.isActive())
        return;
    // Before the first emit the clock is invalid and counts as a full MIN_SPACING, giving a zero
    // delay. Example: an emit 20 ms ago gives a 30 ms wait; one 80 ms ago gives max(0, -30), which
    // fires on the next pass of the event loop.
    const qint64 since = FSinceChanged.isValid() ? FSinceChanged.elapsed() : MIN_SPACING.count();
    FCoalesce.start(std::chrono::milliseconds(std::max<qint64>(0, MIN_SPACING.count() - since)));
}

// Nothing changes here; new figures show only once TodayReady or StockReady deliver them.
void TWebOverview::Refresh() { FHub.Reports().RefreshOverview(); }

// Built afresh on each call; Compact is the cached form.
QJsonObject TWebOverview::Json() const
{
    QJsonArray controllers;
    for (const TControllerTile &tile : FHub.Overview().Controllers())
        controllers.append(ControllerJson(tile));
    QJsonArray units;
    for (const TUnitTile &unit : FHub.Overview().Units())
        units.append(UnitJson(unit));

    const TDmsHealth &health = FHub.DmsHealth();
    const QJsonObject dms { { QStringLiteral("lastSuccess"), Time(health.LastSuccess()) },
        { QStringLiteral("lastError"), health.LastError() },
        { QStringLiteral("lastErrorTime"), Time(health.LastErrorTime()) } };

    QJsonArray products;
    for (const TTodayProduct &product : FToday.Products) {
        products.append(QJsonObject { { QStringLiteral("product"), product.Productnumber },
            { QStringLiteral("label"), product.Label }, { QStringLiteral("litres"), product.Litres },
            { QStringLiteral("dispensings"), product.Dispensings } });
    }
    QJsonArray last;
    for (const TDispensingRecord &record : FToday.Last)
        last.append(RecordJson(record));
    const QJsonObject today { { QStringLiteral("ok"), FToday.Ok },
        { QStringLiteral("day"), FToday.Day.toString(Qt::ISODate) }, { QStringLiteral("litres"), FToday.Litres },
        { QStringLiteral("dispensings"), FToday.Dispensings }, { QStringLiteral("products"), products },
        { QStringLiteral("last"), last } };

    QJsonArray stock;
    // Remaining and BelowReorderLevel are computed by TStockLevel at build time, not stored here.
    for (const TStockLevel &level : FStock.Levels) {
        stock.append(QJsonObject { { QStringLiteral("product"), level.Productnumber },
            { QStringLiteral("name"), level.Productname }, { QStringLiteral("delivered"), level.Delivered },
            { QStringLiteral("dispensed"), level.Dispensed }, { QStringLiteral("remaining"), level.Remaining() },
            { QStringLiteral("reorderLevel"), level.ReorderLevel },
            { QStringLiteral("belowReorderLevel"), level.BelowReorderLevel() } });
    }

    return QJsonObject { { QStringLiteral("controllers"), controllers }, { QStringLiteral("units"), units },
        { QStringLiteral("dms"), dms }, { QStringLiteral("today"), today }, { QStringLiteral("stock"), stock } };
}
