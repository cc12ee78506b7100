#pragma once

#include <memory>
#include <vector>

#include <QElapsedTimer>
#include <QString>
#include <QStringList>

class TBusDriver;
class TKmxBus;
class TLoadUnit;
class TTarvexInstance;

// Volume of a load run, read from the environment: TARVEX_LOAD_UNITS (default
// 50), TARVEX_LOAD_ROUNDS (dispensings per unit, default 10),
// TARVEX_LOAD_CONTROLLERS (default 36), TARVEX_LOAD_BUS_ROUNDS (dispensings per
// controller, default 2). The sanitizer build, several times slower, runs a
// smaller default: it is there to find memory faults, not to measure.
struct TLoadVolume
{
    int Units = 50;
    int UnitRounds = 10;
    int Controllers = 36;
    int BusRounds = 2;

    static TLoadVolume FromEnvironment();
};

// TarvexFile under load: the emulated controller bus with its driver and a
// fleet of LAN units, all on the loopback, all bounded. The checks compare
// what the peers saw acknowledged with the rows in file.db.
class TLoadScenario
{
public:
    explicit TLoadScenario(const TLoadVolume &volume);
    ~TLoadScenario();

    // Data folder, bus and configuration; false with ErrorText().
    bool Prepare();
    // Starts the bus driver and the units (the program runs already or comes later).
    bool StartPeers();
    bool PeersDone() const;
    // Every finished packet a unit sent has had its acknowledgement.
    bool AcknowledgementsSettled() const;
    const QString &ErrorText() const { return FError; }

    TTarvexInstance &Program() const { return *FProgram; }
    int ExpectedRecords() const;
    int AcknowledgedRecords() const;
    int Acknowledgements() const;
    int UnitRepeats() const;

    // Checks the stored rows against what was acknowledged: each acknowledged
    // dispensing is stored once, no row is stored twice, no unit gave up.
    // With exactAcks each finished packet got exactly one acknowledgement and
    // each end report exactly one "L". Returns the faults found.
    QStringList Verify(bool exactAcks);

private:
    TLoadVolume FVolume;
    QString FError;
    std::unique_ptr<TTarvexInstance> FProgram;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TBusDriver> FDriver;
    std::vector<std::unique_ptr<TLoadUnit>> FUnits;
};
