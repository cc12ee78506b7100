#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <QString>
#include <QThread>

#include "BenchCommon.h"
#include "KmxBus.h"

namespace Bench {

qint64 NowNs();
QString OrderFor(int address, int cycle);

// What the bus sees, recorded on the bus thread (telegrams from the master)
// and the writer thread (lines finished on the wire): how late each poll
// tick came after the last line on the wire and, for the first release of
// an order, how long after the status answer that asked for it.
class TWireRecorder
{
public:
    explicit TWireRecorder(int pollingMs)
        : FPollingMs(pollingMs)
    {
    }

    void LineWritten(const QByteArray &line, qint64 ns);
    void Telegram(const QString &payload, qint64 ns);

    // The interval the engine really uses.
    void SetPollingMs(int ms);
    int Early();
    // Ticks go to the measured list while on, to the idle list before.
    void MeasureTicks(bool on);
    // Ticks go to the import list while on (it wins over MeasureTicks).
    void MeasureImport(bool on);
    std::vector<double> ImportTickLateUs();
    void ClearImportTicks();
    std::vector<qint64> FirstPolls();
    std::vector<double> TickLateUs();
    std::vector<double> IdleTickLateUs();
    std::vector<double> ReleaseBeyondPollUs();
    int Refused();

private:
    std::mutex FMutex;
    qint64 FLastLineEnd = 0;
    std::map<char, qint64> FStatusEnd;
    std::set<QString> FReleased;
    std::vector<qint64> FFirstPolls;
    std::vector<double> FTickLateUs;
    std::vector<double> FIdleTickLateUs; // before the store phase
    std::vector<double> FReleaseBeyondPollUs;
    std::vector<double> FImportTickLateUs;
    bool FMeasureTicks = false;
    bool FMeasureImport = false;
    int FPollingMs;
    int FEarly = 0;
    int FRefused = 0;
};

// A workshop's controller bus: KMX II controllers on a pseudo-terminal,
// on a thread of their own so that their time stamps do not wait for the
// engine's work, sending every character only after its line time. Once
// dispensing starts, every controller's point asks for an order, finishes
// when released, and asks for the next order when the end is acknowledged.
class TWorkshopBus
{
public:
    // A point was given a new state (on the bus thread): address, order, state.
    using TPointSet = std::function<void(QChar address, const QString &order, int state)>;
    // A line went on the wire (on the bus's writer thread).
    using TLineObserver = std::function<void(const QByteArray &line, qint64 ns)>;

    TWorkshopBus(TWireRecorder &recorder, int controllers, int baud);
    ~TWorkshopBus();

    // Before Open.
    void SetPointObserver(TPointSet observer) { FPointSet = std::move(observer); }
    void SetLineObserver(TLineObserver observer) { FLineObserver = std::move(observer); }

    bool Open();
    QString SlavePath() const { return FBus->SlavePath(); }
    // Poll echo and idle status answer of one controller, with CR LF.
    int LineBytes() const { return FLineBytes; }
    void StartDispensing();

private:
    void SetPoint(QChar address, int state, const QString &order);

    TWireRecorder &FRecorder;
    const int FControllers;
    const int FBaud;
    QThread FThread;
    TKmxBus *FBus = nullptr;
    std::map<int, int> FCycles;
    int FLineBytes = 0;
    TPointSet FPointSet;
    TLineObserver FLineObserver;
};

// Runs the event loop until done() holds or the limit passes; true when done.
// Checks every 20 ms instead of spinning, which would take the CPU the
// engine needs.
bool RunUntil(const std::function<bool()> &done, std::chrono::milliseconds limit);

} // namespace Bench
