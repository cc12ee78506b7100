/*
 * Emulates one LAN unit that, in each round, sends a release request, then sends the finished
 * packet once the request is answered, and moves on when a status-3 telegram acknowledges it.
 * SendCurrent sends the packet for the current phase and restarts the repeat timer. Repeat resends
 * that packet until the unit is done or has used MAX_REPEATS. OnTelegram and Next advance the
 * phase and the round.
 */
#include "LoadUnit.h"

#include <QHostAddress>
#include <QTimer>

#include "UnitEmulator.h"

namespace {

// Position number sent with every order.
constexpr int UNIT_KIND_POSITION = 1;

// At least one character is kept: "000" becomes "0" and "00123" becomes "123".
QString WithoutLeadingZeros(QString text)
{
    while (text.size() > 1 && text.startsWith(QLatin1Char('0')))
        text.remove(0, 1);
    return text;
}

} // namespace

TLoadUnit::TLoadUnit(int index, quint16 serverPort, int dispensings, int repeatMs, QObject *parent)
    : QObject(parent)
    , FIndex(index)
    , FServerPort(serverPort)
    , FDispensings(dispensings)
    , FEmulator(new TUnitEmulator(this))
    , FRepeatTimer(new QTimer(this))
{
    FEmulator->SetServerPort(serverPort);
    FRepeatTimer->setInterval(repeatMs);
    connect(FRepeatTimer, &QTimer::timeout, this, &TLoadUnit::Repeat);
    connect(FEmulator, &TUnitEmulator::TelegramReceived, this, &TLoadUnit::OnTelegram);
}

// Example: index 7 gives "7100007".
QString TLoadUnit::Werknummer() const { return QStringLiteral("71%1").arg(FIndex, 5, 10, QLatin1Char('0')); }

QString TLoadUnit::Order(int round) const
{
    // Unique over all units and rounds, never with a leading zero, so the
    // stored number is the sent one.
    return QStringLiteral("6%1%2").arg(FIndex, 3, 10, QLatin1Char('0')).arg(round, 5, 10, QLatin1Char('0'));
}

bool TLoadUnit::Start()
{
    const QHostAddress address(QStringLiteral("127.0.1.%1").arg(FIndex + 1));
    if (FIndex < 0 || FIndex > 250 || !FEmulator->Listen(FServerPort, address))
        return false;
    if (FDispensings > 0)
        SendCurrent();
    return true;
}

void TLoadUnit::SendCurrent()
{
    if (Done())
        return;
    const QString order = Order(FRound);
    // The quantity changes per round: round 0 sends 1000 and round 4 sends 1004.
    const int ml = 1000 + FRound;
    if (FPhase == phRequest) {
        FEmulator->SendOrder(Werknummer(), 0, order, UNIT_KIND_POSITION, ml);
    } else {
        // Counted on every send, first or repeated, so FinishedSent matches the finished packets
        // actually sent.
        ++FFinishedSent[order];
        FEmulator->SendOrder(Werknummer(), 1, order, UNIT_KIND_POSITION, ml);
    }
    FRepeatTimer->start();
}

void TLoadUnit::OnTelegram(const QString &line)
{
    // "9" server werknummer status order position crc
    const QStringList f = line.split(QLatin1Char(' '));
    if (f.value(0) != QStringLiteral("9") || f.value(2) != Werknummer())
        return;
    // The order is stripped of leading zeros so it compares with Order, which never starts with a
    // zero.
    const QString order = WithoutLeadingZeros(f.value(4));
    if (f.value(3) == QStringLiteral("3")) {
        // Every status-3 telegram is counted, including repeats for earlier rounds; only the one
        // for the current finished packet advances the round.
        ++FAcks[order];
        if (!Done() && FPhase == phFinished && order == Order(FRound))
            Next();
        return;
    }
    // The release answer of the current request: the dispensing runs and ends.
    if (!Done() && FPhase == phRequest && order == Order(FRound)) {
        FPhase = phFinished;
        // The finished packet follows at once and restarts the repeat timer.
        SendCurrent();
    }
}

void TLoadUnit::Repeat()
{
    // The timer stops itself once there is nothing left to repeat.
    if (Done() || GaveUp()) {
        FRepeatTimer->stop();
        return;
    }
    ++FRepeats;
    SendCurrent();
}

void TLoadUnit::Next()
{
    FRepeatTimer->stop();
    ++FRound;
    FPhase = phRequest;
    emit RoundDone();
    if (!Done())
        QTimer::singleShot(0, this, &TLoadUnit::SendCurrent);
}
