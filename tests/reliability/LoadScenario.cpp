/*
 * Sets up and checks a load run of the program: a TTarvexInstance with its data folder, an
 * emulated TKmxBus with a TBusDriver, and TLoadUnit peers that all use one free TCP port. Prepare
 * must succeed before StartPeers, which starts the driver and the units. PeersDone and
 * AcknowledgementsSettled tell when the run may stop. Verify then reads the stored rows and
 * matches them against the orders the peers saw acknowledged, while the counters sum the peers'
 * rounds, acknowledgements and repeats. The destructor stops the program before it destroys the
 * units and the driver.
 */
#include "LoadScenario.h"

#include <algorithm>

#include <QHash>
#include <QSet>

#include "BusDriver.h"
#include "FreePort.h"
#include "KmxBus.h"
#include "LoadUnit.h"
#include "SanitizerBuild.h"
#include "TarvexInstance.h"

namespace {

// Milliseconds after which a unit repeats an unanswered packet.
constexpr int UNIT_REPEAT_MS = 1500;

// An unset or non-numeric variable gives the fallback, and a number out of range is clamped; for
// units, "0" becomes 1 and "999" becomes 250.
int EnvInt(const char *name, int fallback, int low, int high)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    return ok ? std::clamp(value, low, high) : fallback;
}

} // namespace

TLoadVolume TLoadVolume::FromEnvironment()
{
    TLoadVolume v;
    // The sanitizer defaults are set first, so explicit environment values still override them.
    if (ADDRESS_SANITIZER_BUILD) {
        v.Units = 10;
        v.UnitRounds = 5;
        v.Controllers = 8;
    }
    v.Units = EnvInt("TARVEX_LOAD_UNITS", v.Units, 1, 250);
    v.UnitRounds = EnvInt("TARVEX_LOAD_ROUNDS", v.UnitRounds, 1, 10000);
    // The controller count is bounded by the 36 bus addresses.
    v.Controllers = EnvInt("TARVEX_LOAD_CONTROLLERS", v.Controllers, 1, TBusDriver::ADDRESS_COUNT);
    v.BusRounds = EnvInt("TARVEX_LOAD_BUS_ROUNDS", v.BusRounds, 1, 1000);
    return v;
}

TLoadScenario::TLoadScenario(const TLoadVolume &volume)
    : FVolume(volume)
    , FProgram(std::make_unique<TTarvexInstance>())
    , FBus(std::make_unique<TKmxBus>())
{
}

TLoadScenario::~TLoadScenario()
{
    // The program is stopped before the peers it talks to are destroyed.
    FProgram->Stop();
    FUnits.clear();
    FDriver.reset();
}

bool TLoadScenario::Prepare()
{
    // Each step depends on the one before; the first failure stores its text and ends Prepare.
    if (!FProgram->Setup()) {
        FError = FProgram->ErrorText();
        return false;
    }
    if (!FBus->Open()) {
        FError = FBus->ErrorText();
        return false;
    }
    // A result of 0 means no port was found; otherwise the same port goes to the program's
    // configuration and to every unit.
    const quint16 port = FreePort();
    if (port == 0 || !FProgram->Configure(FBus->SlavePath(), port)) {
        FError = QStringLiteral("cannot configure the data folder");
        return false;
    }
    // A shorter cycle than the baseline: 36 controllers share the bus.
    const TIniFile ini = FProgram->Ini();
    ini.WriteString("COM", "Timeout", "80");
    ini.WriteString("COM", "Polling", "130");
    // The driver and the units are created here but do nothing until StartPeers.
    FDriver = std::make_unique<TBusDriver>(*FBus, FVolume.Controllers, FVolume.BusRounds);
    for (int i = 0; i < FVolume.Units; ++i)
        FUnits.push_back(std::make_unique<TLoadUnit>(i, port, FVolume.UnitRounds, UNIT_REPEAT_MS));
    return true;
}

bool TLoadScenario::StartPeers()
{
    // The driver starts even if a unit later fails; the first unit that cannot listen ends
    // StartPeers with an error naming its werknummer.
    FDriver->Start();
    for (auto &unit : FUnits) {
        if (!unit->Start()) {
            FError = QStringLiteral("unit %1 cannot listen").arg(unit->Werknummer());
            return false;
        }
    }
    return true;
}

bool TLoadScenario::PeersDone() const
{
    // A unit that gave up counts as finished, so it cannot keep the run waiting; Verify reports
    // it.
    return FDriver->Done()
        && std::all_of(FUnits.begin(), FUnits.end(), [](const auto &u) { return u->Done() || u->GaveUp(); });
}

bool TLoadScenario::AcknowledgementsSettled() const
{
    for (const auto &unit : FUnits) {
        // Settled when, for every order, a unit has received at least as many acknowledgements as
        // the finished packets it sent.
        for (auto it = unit->FinishedSent().cbegin(); it != unit->FinishedSent().cend(); ++it)
            if (unit->Acknowledged().value(it.key()) < it.value())
                return false;
    }
    return true;
}

int TLoadScenario::ExpectedRecords() const
{
    // Example with the defaults: 50 units times 10 rounds plus 36 controllers times 2 rounds gives
    // 572 records.
    return FVolume.Units * FVolume.UnitRounds + FVolume.Controllers * FVolume.BusRounds;
}

int TLoadScenario::AcknowledgedRecords() const
{
    // Completed bus rounds, plus each unit's current round, which equals its acknowledged
    // dispensings.
    int n = FDriver->Completed();
    for (const auto &unit : FUnits)
        n += unit->Round();
    return n;
}

int TLoadScenario::Acknowledgements() const
{
    int n = 0;
    for (int count : FDriver->Acknowledged())
        n += count;
    for (const auto &unit : FUnits)
        for (int count : unit->Acknowledged())
            n += count;
    return n;
}

int TLoadScenario::UnitRepeats() const
{
    int n = 0;
    for (const auto &unit : FUnits)
        n += unit->Repeats();
    return n;
}

QStringList TLoadScenario::Verify(bool exactAcks)
{
    QStringList faults;
    const QList<TStoredRow> rows = FProgram->Rows();
    // Rows are read first, and a read error replaces all other findings.
    if (!FProgram->ErrorText().isEmpty())
        return { QStringLiteral("database unreadable: ") + FProgram->ErrorText() };
    QHash<QString, int> stored;
    for (const TStoredRow &row : rows) {
        const QString key = row.Ordernumber + QLatin1Char('/') + row.SequenceNumber;
        // Rows are counted by order number alone, and the fault is reported only once, on the
        // second row of an order.
        if (++stored[row.Ordernumber] == 2)
            faults.append(QStringLiteral("stored twice: ") + key);
    }
    for (int i = 0; i < FDriver->Controllers(); ++i) {
        for (int round = 0; round < FDriver->Rounds(); ++round) {
            const QString order = TBusDriver::StoredOrder(i, round);
            const int acks = FDriver->Acknowledged().value(order);
            // An acknowledged bus order must have exactly one row; an order that was never
            // acknowledged is not checked against the rows.
            if (acks > 0 && stored.value(order) != 1)
                faults.append(
                    QStringLiteral("bus order %1 acknowledged, stored %2 times").arg(order).arg(stored.value(order)));
            // A controller repeats its end report when the poll's answer came too
            // late for the answer time-out (a loaded machine), and a repeated
            // report of a stored record is acknowledged again; so the bus needs
            // at least one acknowledgement, and the row exactly once (above).
            if (exactAcks && acks < 1)
                faults.append(QStringLiteral("bus order %1 never acknowledged").arg(order));
        }
    }
    for (const auto &unit : FUnits) {
        if (unit->GaveUp())
            faults.append(QStringLiteral("unit %1 gave up in round %2").arg(unit->Werknummer()).arg(unit->Round()));
        // Every round the unit was given is checked, including rounds it never reached.
        for (int round = 0; round < unit->Dispensings(); ++round) {
            const QString order = unit->Order(round);
            const int acks = unit->Acknowledged().value(order);
            if (acks > 0 && stored.value(order) != 1)
                faults.append(
                    QStringLiteral("unit order %1 acknowledged, stored %2 times").arg(order).arg(stored.value(order)));
            // With exactAcks, a unit must receive exactly as many acknowledgements as the finished
            // packets it sent for the order.
            if (exactAcks && acks != unit->FinishedSent().value(order))
                faults.append(QStringLiteral("unit order %1: %2 finished packets, %3 acknowledgements")
                                  .arg(order)
                                  .arg(unit->FinishedSent().value(order))
                                  .arg(acks));
        }
    }
    return faults;
}
