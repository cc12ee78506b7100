/*
 * Drives point 1 of emulated controllers on a TKmxBus through dispensing rounds with a 20 ms
 * timer, and counts the "L" acknowledgements seen on the bus. Each Step moves a point in state 0
 * to a release request with a fresh order, and a point in state 2 to the end state 3. OnTelegram
 * advances a controller's round once the "L" for its current order arrives. Start must run first,
 * because it adds the controllers to the bus and creates their round counters.
 */
#include "BusDriver.h"

#include <QTimer>

#include "KmxBus.h"

namespace {

// Address characters of controllers 1 to 36.
const QString ADDRESSES = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
// Interval of the step timer in milliseconds.
constexpr int STEP_MS = 20;
constexpr int QUANTITY = 2500; // 1/1000 l

} // namespace

// The count is clamped to 0..36 because each controller needs its own character of ADDRESSES.
TBusDriver::TBusDriver(TKmxBus &bus, int controllers, int rounds, QObject *parent)
    : QObject(parent)
    , FBus(bus)
    , FControllers(std::clamp(controllers, 0, ADDRESS_COUNT))
    , FRounds(rounds)
    , FTimer(new QTimer(this))
{
    FTimer->setInterval(STEP_MS);
    connect(FTimer, &QTimer::timeout, this, &TBusDriver::Step);
    connect(&FBus, &TKmxBus::TelegramReceived, this, &TBusDriver::OnTelegram);
}

QString TBusDriver::Order(int addressIndex, int round)
{
    // Example: index 3, round 12 gives "0005" + "03" + "00012" = "00050300012", 11 characters.
    return QStringLiteral("0005%1%2").arg(addressIndex, 2, 10, QLatin1Char('0')).arg(round, 5, 10, QLatin1Char('0'));
}

// Drops the three leading zeros, so index 3, round 12 is stored as "50300012".
QString TBusDriver::StoredOrder(int addressIndex, int round) { return Order(addressIndex, round).mid(3); }

void TBusDriver::Start()
{
    for (int i = 0; i < FControllers; ++i) {
        FBus.AddController(ADDRESSES.at(i), kgKmx2);
        FRoundOf[ADDRESSES.at(i)] = 0;
    }
    FTimer->start();
}

// Done when the completed rounds reach controllers times rounds; with zero controllers it is done
// at once.
bool TBusDriver::Done() const { return Completed() >= FControllers * FRounds; }

int TBusDriver::Completed() const
{
    int done = 0;
    // Each counter stops at FRounds in OnTelegram, so the sum never passes the target.
    for (int r : FRoundOf)
        done += r;
    return done;
}

void TBusDriver::Step()
{
    for (int i = 0; i < FControllers; ++i) {
        const QChar address = ADDRESSES.at(i);
        TKmxController *c = FBus.Controller(address);
        const int round = FRoundOf.value(address);
        // Controllers missing from the bus, or already through all rounds, are skipped.
        if (!c || round >= FRounds)
            continue;
        const TKmxPoint &point = c->Points[0];
        // State 0 is idle: a new request in state 1 carries the round's order and the fixed
        // quantity.
        if (point.State == 0) {
            TKmxPoint request;
            request.State = 1;
            request.Order = Order(i, round);
            request.Quantity = QUANTITY;
            FBus.SetPoint(address, 1, request);
        } else if (point.State == 2) {
            // Released: the dispensing ends with the requested quantity.
            TKmxPoint end = point;
            end.State = 3;
            FBus.SetPoint(address, 1, end);
        }
    }
    // Points in other states are left alone and looked at again on the next tick, until every
    // round has been acknowledged.
    if (Done())
        FTimer->stop();
}

void TBusDriver::OnTelegram(const QString &payload)
{
    // address + "L" + order(11) + ...: the end report is stored.
    if (payload.size() < 13 || payload.at(1) != QLatin1Char('L'))
        return;
    // The first character is the address, and its position in ADDRESSES is the controller index.
    const int index = ADDRESSES.indexOf(payload.at(0));
    if (index < 0 || index >= FControllers)
        return;
    // Characters 2 to 12 are the order as sent; dropping its first three gives the stored form,
    // which is the key in FAcks.
    const QString order = payload.mid(2, 11);
    const QString stored = order.mid(3);
    ++FAcks[stored];
    // The round ends with its first acknowledgement; a repeated "L" for the
    // same order counts only in FAcks.
    int &round = FRoundOf[payload.at(0)];
    if (round < FRounds && order == Order(index, round))
        ++round;
}
