/*
 * Simulates a controller bus for the engine and records wire timing. TWireRecorder is fed from the
 * bus's writer thread through LineWritten and from the bus thread through Telegram; its single
 * mutex guards every field. TWorkshopBus creates a TKmxBus, moves it to a thread of its own, and
 * runs all setup there through blocking invokes; Open must precede StartDispensing. Release and
 * end telegrams from the master advance each point through the next dispensing cycle.
 */
#include "WorkshopBus.h"

#include <QEventLoop>
#include <QTimer>

#include "KmxCodec.h"

namespace Bench {

qint64 NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch()).count();
}

QString OrderFor(int address, int cycle)
{
    // Example: address 2, cycle 5 gives 20200005, padded to 00020200005, so orders stay distinct
    // per address for up to 100000 cycles.
    return QStringLiteral("%1").arg(20000000 + address * 100000 + cycle, 11, 10, QLatin1Char('0'));
}

void TWireRecorder::LineWritten(const QByteArray &line, qint64 ns)
{
    std::lock_guard lock(FMutex);
    FLastLineEnd = ns;
    // A status answer ">Xt..." (an echo of the master's poll is ">XT").
    const qsizetype gt = line.indexOf('>');
    // The gt + 2 bound check keeps the index inside the line; the status time is stored per
    // address character.
    if (gt >= 0 && gt + 2 < line.size() && line.at(gt + 2) == 't')
        FStatusEnd[line.at(gt + 1)] = ns;
}

void TWireRecorder::Telegram(const QString &payload, qint64 ns)
{
    std::lock_guard lock(FMutex);
    if (FLastLineEnd > 0) {
        // Time from the end of the last line on the wire to this telegram.
        const double sinceUs = (ns - FLastLineEnd) / 1000.0;
        // Sent before half the interval passed: not a tick but the send
        // after an answer timeout; counted apart.
        if (sinceUs < FPollingMs * 500.0)
            ++FEarly;
        else
            (FMeasureImport         ? FImportTickLateUs
                    : FMeasureTicks ? FTickLateUs
                                    : FIdleTickLateUs)
                .push_back(sinceUs - FPollingMs * 1000.0);
    }
    // Each "0T" telegram is stored with its time stamp.
    if (payload == QStringLiteral("0T"))
        FFirstPolls.push_back(ns);
    // Payload layout: the address at index 0, 'F' at 1, an 11-character order at 2 and the release
    // flag at 13.
    if (payload.size() >= 14 && payload.at(1) == QLatin1Char('F')) {
        const QString order = payload.mid(2, 11);
        // Releases with a flag other than '1' are counted as refused. Accepted ones are timed only
        // on an order's first release, only while ticks are measured, and only when that address
        // has a status answer on record.
        if (payload.at(13) != QLatin1Char('1'))
            ++FRefused;
        // Counted while the ticks are.
        else if (FReleased.insert(order).second && FMeasureTicks && FStatusEnd.count(payload.at(0).toLatin1()))
            FReleaseBeyondPollUs.push_back((ns - FStatusEnd[payload.at(0).toLatin1()]) / 1000.0 - FPollingMs * 1000.0);
    }
}

void TWireRecorder::SetPollingMs(int ms)
{
    std::lock_guard lock(FMutex);
    FPollingMs = ms;
}

int TWireRecorder::Early()
{
    std::lock_guard lock(FMutex);
    return FEarly;
}

void TWireRecorder::MeasureTicks(bool on)
{
    std::lock_guard lock(FMutex);
    FMeasureTicks = on;
}

void TWireRecorder::MeasureImport(bool on)
{
    std::lock_guard lock(FMutex);
    FMeasureImport = on;
}

std::vector<double> TWireRecorder::ImportTickLateUs()
{
    std::lock_guard lock(FMutex);
    return FImportTickLateUs;
}

void TWireRecorder::ClearImportTicks()
{
    std::lock_guard lock(FMutex);
    FImportTickLateUs.clear();
}

std::vector<qint64> TWireRecorder::FirstPolls()
{
    std::lock_guard lock(FMutex);
    return FFirstPolls;
}

std::vector<double> TWireRecorder::TickLateUs()
{
    std::lock_guard lock(FMutex);
    return FTickLateUs;
}

std::vector<double> TWireRecorder::IdleTickLateUs()
{
    std::lock_guard lock(FMutex);
    return FIdleTickLateUs;
}

std::vector<double> TWireRecorder::ReleaseBeyondPollUs()
{
    std::lock_guard lock(FMutex);
    return FReleaseBeyondPollUs;
}

int TWireRecorder::Refused()
{
    std::lock_guard lock(FMutex);
    return FRefused;
}

TWorkshopBus::TWorkshopBus(TWireRecorder &recorder, int controllers, int baud)
    : FRecorder(recorder)
    , FControllers(controllers)
    , FBaud(baud)
{
    // Created on the calling thread and then moved; from this point on it is used only through
    // invokes queued to FThread.
    FBus = new TKmxBus;
    FBus->moveToThread(&FThread);
    FThread.start();
}

TWorkshopBus::~TWorkshopBus()
{
    TKmxBus *bus = FBus;
    // The bus is deleted on its own thread, and the call blocks until it is gone, before the
    // thread is stopped and joined.
    QMetaObject::invokeMethod(
        bus, [bus] { delete bus; }, Qt::BlockingQueuedConnection);
    FThread.quit();
    FThread.wait();
}

void TWorkshopBus::SetPoint(QChar address, int state, const QString &order)
{
    TKmxPoint p;
    p.State = state;
    p.Order = order;
    // A point waiting for an order (state 1) gets quantity 4000; every other state gets 3990.
    p.Quantity = state == 1 ? 4000 : 3990;
    FBus->SetPoint(address, 1, p);
    if (FPointSet)
        FPointSet(address, order, state);
}

bool TWorkshopBus::Open()
{
    bool opened = false;
    TKmxBus *bus = FBus;
    // Capturing by reference is sound here because the blocking invoke returns only after the
    // lambda has finished.
    QMetaObject::invokeMethod(
        bus,
        [&, bus] {
            opened = bus->Open();
            bus->SetLineTime(FBaud);
            for (int a = 1; a <= FControllers; ++a)
                bus->AddController(AddressChar(a), kgKmx2);
            // One poll echo plus one status answer of the first controller, each frame with 2
            // bytes added for CR LF.
            FLineBytes = static_cast<int>(BuildFrame(QStringLiteral("0T")).size() + 2
                + BuildFrame(bus->Controller(AddressChar(1))->StatusPayload()).size() + 2);
            // DirectConnection runs the handler on the emitting writer thread, so line end times
            // carry no queueing delay.
            QObject::connect(
                bus, &TKmxBus::LineWritten, bus,
                [this](const QByteArray &line, qint64 ns) {
                    FRecorder.LineWritten(line, ns);
                    if (FLineObserver)
                        FLineObserver(line, ns);
                },
                Qt::DirectConnection);
            QObject::connect(
                bus, &TKmxBus::TelegramReceived, bus,
                [this, bus](const QString &payload) {
                    FRecorder.Telegram(payload, NowNs());
                    if (payload.size() < 2)
                        return;
                    const QChar address = payload.at(0);
                    const int number = AddressNumber(address);
                    // After the bus handled the telegram: a released point
                    // ends its dispensing, an acknowledged end asks again.
                    if (payload.at(1) == QLatin1Char('F'))
                        QMetaObject::invokeMethod(
                            bus, [this, address, payload] { SetPoint(address, 3, payload.mid(2, 11)); },
                            Qt::QueuedConnection);
                    else if (payload.at(1) == QLatin1Char('L'))
                        QMetaObject::invokeMethod(
                            bus, [this, address, number] { SetPoint(address, 1, OrderFor(number, ++FCycles[number])); },
                            Qt::QueuedConnection);
                },
                Qt::DirectConnection);
        },
        Qt::BlockingQueuedConnection);
    return opened;
}

void TWorkshopBus::StartDispensing()
{
    // Each controller's cycle is reset to 1 and its point asks for that cycle's order.
    QMetaObject::invokeMethod(
        FBus,
        [this] {
            for (int a = 1; a <= FControllers; ++a)
                SetPoint(AddressChar(a), 1, OrderFor(a, FCycles[a] = 1));
        },
        Qt::BlockingQueuedConnection);
}

// Checks done() every 20 ms, so the loop may end up to about 20 ms after the condition or the
// limit is reached; the result comes from one final call to done().
bool RunUntil(const std::function<bool()> &done, std::chrono::milliseconds limit)
{
    const auto end = TClock::now() + limit;
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || TClock::now() >= end)
            loop.quit();
    });
    check.start(20);
    loop.exec();
    return done();
}

} // namespace Bench
