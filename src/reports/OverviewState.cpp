/*
 * Keeps the overview's tiles in memory, fed by signals. The bus engine's reports update controller
 * and point tiles. Unit packets, registry and pending-list changes and a timer rebuild the unit
 * tiles. AttachBus and AttachUnits wire these sources, and no unit tile exists before AttachUnits.
 * A report that alters a tile emits ControllerChanged for its address or UnitsChanged; one that
 * leaves everything as it was emits nothing. Time comes from the settable clock.
 */
#include "OverviewState.h"

#include <QTimer>

#include "BusMaster.h"
#include "KmxCodec.h"
#include "NetworkUnits.h"
#include "PendingRequests.h"
#include "UnitLink.h"
#include "UnitPacket.h"
#include "UnitRegistry.h"

namespace {

// Trims the order and strips its leading zeros, so reported and acknowledged orders compare in one
// form.
QString ShownOrder(const QString &order)
{
    QString shown = order.trimmed();
    DeleteLeadingSign(QLatin1Char('0'), shown);
    return shown;
}

// The registry's time stamp "dd.MM.yy hh:mm:ss"; two-digit years are this century.
QDateTime RegistryStamp(const QString &text)
{
    QDateTime stamp = QDateTime::fromString(text.trimmed(), QStringLiteral("dd.MM.yy hh:mm:ss"));
    // Qt reads a two-digit year as 19yy, so a stamp before 2000 moves forward a century. An
    // unreadable stamp stays invalid.
    if (stamp.isValid() && stamp.date().year() < 2000)
        stamp = stamp.addYears(100);
    return stamp;
}

} // namespace

TOverviewState::TOverviewState(QObject *parent)
    : QObject(parent)
    , FUnitTimer(new QTimer(this))
{
    // The timer starts only in AttachUnits; until then CheckUnits also returns at once for lack of
    // a registry.
    FUnitTimer->setInterval(UNIT_CHECK_INTERVAL);
    connect(FUnitTimer, &QTimer::timeout, this, &TOverviewState::CheckUnits);
}

void TOverviewState::AttachBus(TBusMaster &bus)
{
    connect(&bus, &TBusMaster::ControllerOnlineChanged, this, &TOverviewState::ControllerOnlineChanged);
    connect(&bus, &TBusMaster::PointReported, this, &TOverviewState::PointReported);
    connect(&bus, &TBusMaster::ReleaseAcknowledged, this, &TOverviewState::ReleaseAcknowledged);
    connect(&bus, &TBusMaster::PortClosed, this, &TOverviewState::BusClosed);
}

void TOverviewState::AttachUnits(TNetworkUnits &units)
{
    FRegistry = &units.Registry();
    FPending = &units.Pending();
    connect(&units.Link(), &TUnitLink::PacketReceived, this,
        [this](const TUnitPacket &packet, const QString &ip) { UnitPacketReceived(packet.Werknummer, ip); });
    connect(FRegistry, &TUnitRegistry::Changed, this, &TOverviewState::CheckUnits);
    for (QAbstractItemModel *model :
        { static_cast<QAbstractItemModel *>(FRegistry), static_cast<QAbstractItemModel *>(FPending) }) {
        connect(model, &QAbstractItemModel::dataChanged, this, &TOverviewState::CheckUnits);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TOverviewState::CheckUnits);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TOverviewState::CheckUnits);
        connect(model, &QAbstractItemModel::modelReset, this, &TOverviewState::CheckUnits);
    }
    FUnitTimer->start();
    // Checks once right away, so tiles exist before the first timer tick.
    CheckUnits();
}

TControllerTile &TOverviewState::Tile(int adr)
{
    // QMap's operator[] inserts a default tile for a new address. Its Adr of 0 marks it as new,
    // since valid addresses start at 1.
    TControllerTile &tile = FControllers[adr];
    if (tile.Adr == 0) {
        tile.Adr = adr;
        tile.AddressChar = AddressChar(adr);
    }
    return tile;
}

const TControllerTile *TOverviewState::Controller(int adr) const
{
    const auto it = FControllers.constFind(adr);
    return it == FControllers.constEnd() ? nullptr : &it.value();
}

void TOverviewState::ControllerOnlineChanged(int adr, int generation, bool online)
{
    if (adr < 1 || adr > ADDRESS_COUNT)
        return;
    const bool known = FControllers.contains(adr);
    // The poll cycle also reports addresses it probed in vain: only an
    // address that is or was online this run gets a tile.
    if (!known && !online)
        return;
    TControllerTile &tile = Tile(adr);
    bool changed = !known;
    // Generation 0 means not known, as BusClosed passes it, so it never overwrites a known
    // generation.
    if (generation != 0 && tile.Generation != generation) {
        tile.Generation = generation;
        changed = true;
    }
    // Since moves only when the online state flips, or on the first report of a new tile.
    if (tile.Online != online || !tile.Since.isValid()) {
        tile.Online = online;
        tile.Since = Now();
        changed = true;
    }
    if (changed)
        emit ControllerChanged(adr);
}

void TOverviewState::PointReported(
    int adr, int point, int state, const QString &order, const QString &position, double liter)
{
    if (adr < 1 || adr > ADDRESS_COUNT || point < 1 || point > POINT_COUNT)
        return;
    TControllerTile &tile = Tile(adr);
    TPointTile &p = tile.Points[point];
    // The copy lets the signal fire only when phase, order, position or liter actually changed.
    const TPointTile before = p;
    p.Point = point;
    switch (state) {
    case 0:
        p = TPointTile { point, ppIdle, QString(), QString(), 0.0 };
        break;
    case 1:
    case 7: {
        // A point keeps showing "released" until it reports dispensing; the
        // controller may report the request once more before it moves on.
        const QString shown = ShownOrder(order);
        // A point released for order 0042 that reports order 42 again stays released. A different
        // order, or any other earlier phase, becomes asking.
        if (p.Phase != ppReleased || p.Order != shown)
            p.Phase = ppAsking;
        p.Order = shown;
        p.Position = position;
        p.Liter = 0.0;
        break;
    }
    case 2:
        p.Phase = ppDispensing;
        p.Order = ShownOrder(order);
        // While dispensing and when finished, an empty position keeps the one already shown.
        if (!position.isEmpty())
            p.Position = position;
        p.Liter = liter;
        break;
    case 3:
    case 4:
    case 5:
    case 6:
        p.Phase = ppFinished;
        p.Order = ShownOrder(order);
        if (!position.isEmpty())
            p.Position = position;
        p.Liter = liter;
        break;
    default:
        // An unknown state emits nothing, although the tile and point entry were already created
        // above.
        return;
    }
    if (p.Phase != before.Phase || p.Order != before.Order || p.Position != before.Position || p.Liter != before.Liter)
        emit ControllerChanged(adr);
}

void TOverviewState::ReleaseAcknowledged(int adr, const QString &order, bool released)
{
    const auto it = FControllers.find(adr);
    if (it == FControllers.end())
        return;
    const QString shown = ShownOrder(order);
    // Only the first point asking for that order changes, with orders compared without leading
    // zeros. An unknown address, or no asking match, changes nothing.
    for (TPointTile &p : it->Points) {
        if (p.Phase != ppAsking || p.Order != shown)
            continue;
        // A refused request goes back to idle with the controller.
        p = released ? TPointTile { p.Point, ppReleased, p.Order, p.Position, 0.0 }
                     : TPointTile { p.Point, ppIdle, QString(), QString(), 0.0 };
        emit ControllerChanged(adr);
        return;
    }
}

void TOverviewState::BusClosed()
{
    // Each online controller goes offline through the normal path, which keeps its generation and
    // stamps Since.
    for (auto it = FControllers.begin(); it != FControllers.end(); ++it)
        if (it->Online)
            ControllerOnlineChanged(it.key(), 0, false);
}

void TOverviewState::UnitPacketReceived(const QString &serial, const QString &ip)
{
    Q_UNUSED(ip)
    if (serial.isEmpty())
        return;
    // This arrival time takes precedence over the registry stamp in CheckUnits.
    FLastPackets[serial] = Now();
    CheckUnits();
}

const TUnitTile *TOverviewState::Unit(const QString &serial) const
{
    for (const TUnitTile &unit : FUnits)
        if (unit.Serial == serial)
            return &unit;
    return nullptr;
}

void TOverviewState::CheckUnits()
{
    if (FRegistry == nullptr)
        return;
    const QDateTime now = Now();
    QList<TUnitTile> units;
    // The unit list is rebuilt from scratch, in registry row order, on every call.
    for (int row = 0; row < FRegistry->rowCount(); ++row) {
        TUnitTile unit;
        unit.Serial = FRegistry->Cell(row, TUnitRegistry::colGeraetenummer);
        unit.UnitNumber = FRegistry->Cell(row, TUnitRegistry::colID);
        unit.Ip = FRegistry->Cell(row, TUnitRegistry::colIP);
        // The registry's stamp carries the last packet of an earlier run.
        unit.LastPacket =
            FLastPackets.value(unit.Serial, RegistryStamp(FRegistry->Cell(row, TUnitRegistry::colDateTime)));
        // Online means a valid stamp at most 60 seconds ahead and at most 300 seconds old: a
        // packet 240 seconds ago is online, one 360 seconds ago is not. A stamp slightly in the
        // future has a negative age and counts as online.
        unit.Online = unit.LastPacket.isValid() && unit.LastPacket <= now.addSecs(60)
            && unit.LastPacket.secsTo(now) <= std::chrono::seconds(UNIT_ONLINE_WINDOW).count();
        // Find gives -1 when the serial has no pending request, which leaves the request fields
        // empty.
        const int pending = FPending ? FPending->Find(unit.Serial) : -1;
        if (pending >= 0) {
            unit.Order = FPending->Cell(pending, TPendingRequests::colOrdernumber).trimmed();
            unit.RequestState = FPending->Cell(pending, TPendingRequests::colStatus);
            unit.Verdict = FPending->Cell(pending, TPendingRequests::colVerdict);
        }
        units.append(unit);
    }
    const auto same = [](const TUnitTile &a, const TUnitTile &b) {
        return a.Serial == b.Serial && a.UnitNumber == b.UnitNumber && a.Ip == b.Ip && a.LastPacket == b.LastPacket
            && a.Online == b.Online && a.Order == b.Order && a.RequestState == b.RequestState && a.Verdict == b.Verdict;
    };
    // The lists compare position by position, so a reordered registry also counts as a change,
    // while timer ticks that bring nothing new stay silent.
    bool changed = units.size() != FUnits.size();
    for (int i = 0; !changed && i < units.size(); ++i)
        changed = !same(units.at(i), FUnits.at(i));
    if (!changed)
        return;
    FUnits = units;
    emit UnitsChanged();
}
