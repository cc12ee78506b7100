// B7: the bus master's cycle on a pseudo-terminal whose emulated controllers
// send every character only after its line time. Measures a sweep of 36
// controllers against the line time plus the configured pacing, the release
// latency beyond the poll interval and how late the poll ticks come while
// finished dispensings are stored into a 1M-row database.
// B7b: how late the poll ticks come while the order-file import refuses a
// 200 MB file (above its size limit), and over 20 s from the arrival of a file
// just under the limit (about 96 MB, three million lines) that is read into
// the order list, while dispensings go on being stored.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include "BenchCommon.h"
#include "BenchEnv.h"
#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "Database.h"
#include "IniFile.h"
#include "KmxCodec.h"
#include "OrderFileImport.h"
#include "OrderList.h"
#include "OrderLookup.h"
#include "RecordDelivery.h"
#include "RecordWriter.h"
#include "WorkshopBus.h"

using namespace Bench;

namespace {

constexpr int BAUD = 19200;
// The answer of a controller takes 55 ms on the line at this baud rate; the
// engine keeps the poll interval at least 50 ms above the answer timeout.
constexpr int TIMEOUT_MS = 100;
constexpr int POLLING_MS = 150;
constexpr int CONTROLLERS = 36;
constexpr int SWEEPS = 3;
constexpr qint64 LARGE_ROWS = 1'000'000;
constexpr std::chrono::seconds STORE_PHASE { 45 };
constexpr qint64 IMPORT_LINES = 3'000'000; // 32 bytes a line: 96 MB
constexpr qint64 REFUSED_BYTES = 200LL * 1024 * 1024;
constexpr std::chrono::seconds IMPORT_LIMIT { 150 };
constexpr std::chrono::seconds IMPORT_WINDOW { 20 };

// Every order asked for exists with one position of quality 1 (the installed
// quality of every point) and 5 l, so every request is released.
class TEveryOrder : public TOrderLookup
{
public:
    QStringList OrderLines(const QString &key) const override
    {
        return { QStringLiteral("XXXXXX") + key + QStringLiteral("0001") + QStringLiteral("01")
            + QStringLiteral("0005000") };
    }
    bool DeleteOrdernumberPosition(const QString &, const QString &) override { return true; }
};

// A file of that size without data blocks: only its size is looked at.
bool WriteBytes(const QString &path, qint64 size)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.resize(size);
}

double ResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString work = WorkFolder(argc, argv);
    QString error;
    const QString source = work + QStringLiteral("/dispensing-%1.db").arg(LARGE_ROWS);
    const auto t0 = TClock::now();
    if (!EnsureDispensingDatabase(source, LARGE_ROWS, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("INFO  1M rows ready after %.1f s\n", MicrosSince(t0) / 1e6);
    const QString folder = work + QStringLiteral("/serial");
    if (!CopyDatabaseTo(source, folder + QStringLiteral("/database"), &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    // The copy is on the disk before anything is measured: its write-back
    // would hold up every writer of this process for a while, the engine's
    // log and the record writer's syncs, and be taken for the engine's.
    ::sync();
    TBenchEnv env(folder);
    TDatabase module(env.Context());
    if (!module.ConnectDatabase(env.Paths().DirUserDataDatabase)) {
        std::fprintf(stderr, "cannot open the database\n");
        return 1;
    }
    const TIniFile ini = env.Context().Ini();
    ini.WriteString(QStringLiteral("COM"), QStringLiteral("Timeout"), QString::number(TIMEOUT_MS));
    ini.WriteString(QStringLiteral("COM"), QStringLiteral("Polling"), QString::number(POLLING_MS));
    for (int a = 1; a <= CONTROLLERS; ++a)
        ini.WriteString(QStringLiteral("ONLINE"), QString::number(a), QStringLiteral("0"));

    TWireRecorder recorder(POLLING_MS);
    TWorkshopBus bus(recorder, CONTROLLERS, BAUD);
    if (!bus.Open()) {
        std::fprintf(stderr, "cannot open the pseudo-terminal\n");
        return 1;
    }
    const int lineBytes = bus.LineBytes();

    TEveryOrder orders;
    TBusMaster engine(env.Context(), module.ConnectionName());
    engine.SetOrderLookup(&orders);
    // The rows are committed off the event loop, as in the composed program.
    TRecordWriter writer;
    QString writerError;
    if (!writer.Open(module.ConnectionName(), &writerError)) {
        std::fprintf(stderr, "cannot open the record writer: %s\n", qPrintable(writerError));
        return 1;
    }
    engine.Capture().Delivery().SetWriter(&writer);
    const int pollingMs = engine.PollingInterval();
    recorder.SetPollingMs(pollingMs);
    int stored = 0;
    QObject::connect(&engine, &TBusMaster::RecordStored, &engine, [&stored] { ++stored; });
    if (!engine.ConnectByUser(bus.SlavePath(), QString::number(BAUD))) {
        std::fprintf(stderr, "cannot open the bus\n");
        return 1;
    }

    // Sweeps of idle controllers: the time between polls of the first address.
    const bool swept = RunUntil([&] { return recorder.FirstPolls().size() > SWEEPS; }, std::chrono::seconds(60));
    const std::vector<qint64> polls = recorder.FirstPolls();
    const double formulaMs = CONTROLLERS * (lineBytes * 10.0 * 1000.0 / BAUD + pollingMs);
    std::vector<double> sweepMs;
    for (size_t i = 1; i < polls.size(); ++i)
        sweepMs.push_back((polls[i] - polls[i - 1]) / 1e6);
    std::printf("INFO  %d baud, Timeout %d ms, Polling %d ms, %d bytes on the line per controller; formula %.1f ms "
                "per sweep; measured sweeps:",
        BAUD, engine.TimeoutInterval(), pollingMs, lineBytes, formulaMs);
    for (double s : sweepMs)
        std::printf(" %.1f", s);
    std::printf(" ms\n");
    const std::vector<double> idle = recorder.IdleTickLateUs();
    if (!idle.empty())
        std::printf("INFO  idle sweeps: %zu poll ticks late min %.2f ms, median %.2f ms, p99 %.2f ms\n", idle.size(),
            *std::min_element(idle.begin(), idle.end()) / 1000.0, Median(idle) / 1000.0, Percentile(idle, 99) / 1000.0);

    // Every controller requests, is released, finishes and requests again;
    // every finished dispensing is stored.
    bus.StartDispensing();
    recorder.MeasureTicks(true);
    RunUntil([] { return false; }, STORE_PHASE);
    recorder.MeasureTicks(false);

    // The order files: the refused one first, then the one just under the
    // limit. Dispensings go on as before.
    const QString exchange = folder + QStringLiteral("/exchange");
    QDir().mkpath(exchange);
    ini.WriteString(QStringLiteral("Administration"), QStringLiteral("Network"), exchange);
    ini.WriteString(QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0000"));
    const QString orderSource = work + QStringLiteral("/orders-%1.txt").arg(IMPORT_LINES);
    if (!QFile::exists(orderSource) && !WriteOrderFile(orderSource, IMPORT_LINES, 30000000)) {
        std::fprintf(stderr, "cannot write the order files\n");
        return 1;
    }
    TOrderList list;
    list.SetFormat(ofStandard);
    TOrderFileImport orderImport(env.Context(), list);
    orderImport.SetSoftware(pFile);
    int imports = 0;
    int rejected = 0;
    QObject::connect(&orderImport, &TOrderFileImport::ImportFinished, [&](int r) {
        imports += r == irImported ? 1 : 0;
        rejected += r == irRejected ? 1 : 0;
    });
    // The files are copied beside the order file before the measurement and
    // renamed into place during it, as a DMS that writes a temporary file
    // does: copying 300 MB would stall this thread, not the import.
    const QString refusedStaged = exchange + QStringLiteral("/refused.tmp");
    const QString orderStaged = exchange + QStringLiteral("/orders.tmp");
    QFile::remove(refusedStaged);
    QFile::remove(orderStaged);
    if (!WriteBytes(refusedStaged, REFUSED_BYTES) || !QFile::copy(orderSource, orderStaged)) {
        std::fprintf(stderr, "cannot stage the order files\n");
        return 1;
    }
    // The copy is on the disk before the measurement: its write-back must
    // not hold up the syncs measured. The bus gets a moment after it.
    ::sync();
    RunUntil([] { return false; }, std::chrono::seconds(2));
    const double residentBefore = ResidentMb();
    double residentPeak = residentBefore;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&] { residentPeak = std::max(residentPeak, ResidentMb()); });
    sampler.start(100);
    recorder.MeasureImport(true);
    QElapsedTimer importClock;
    importClock.start();
    QFile::rename(refusedStaged, orderImport.ImportFilePath());
    orderImport.Start();
    const bool refused = RunUntil([&] { return rejected > 0; }, std::chrono::seconds(10));
    const double refusedAfter = importClock.elapsed() / 1000.0;
    const std::vector<double> refusingLate = recorder.ImportTickLateUs();
    const size_t ticksWhileRefusing = refusingLate.size();
    recorder.ClearImportTicks();
    importClock.restart();
    QFile::rename(orderStaged, orderImport.ImportFilePath());
    const bool imported = RunUntil([&] { return imports > 0; }, IMPORT_LIMIT);
    const double importSeconds = importClock.elapsed() / 1000.0;
    // The ticks are taken over at least IMPORT_WINDOW from the copy of the
    // file, so the 99th percentile is one of more than a hundred ticks.
    RunUntil([&] { return importClock.elapsed() >= IMPORT_WINDOW.count() * 1000; }, IMPORT_WINDOW);
    recorder.MeasureImport(false);
    sampler.stop();
    orderImport.Stop();
    engine.DisconnectByUser();

    const std::vector<double> late = recorder.TickLateUs();
    const std::vector<double> release = recorder.ReleaseBeyondPollUs();
    std::printf("INFO  store phase %lld s: %d records stored into %lld rows, %zu releases, %d refused, %zu poll "
                "ticks (%d sends right after a line, not counted); tick late min %.2f ms, median %.2f ms; release "
                "beyond poll min %.2f ms, median %.2f ms\n",
        static_cast<long long>(STORE_PHASE.count()), stored, LARGE_ROWS, release.size(), recorder.Refused(),
        late.size(), recorder.Early(), late.empty() ? 0.0 : *std::min_element(late.begin(), late.end()) / 1000.0,
        Median(late) / 1000.0, release.empty() ? 0.0 : *std::min_element(release.begin(), release.end()) / 1000.0,
        Median(release) / 1000.0);
    const double worstSweep = sweepMs.empty() ? 0.0 : *std::max_element(sweepMs.begin(), sweepMs.end());
    Report(QStringLiteral("B7"), QStringLiteral("slowest sweep of 36 / line time + pacing"),
        swept ? worstSweep / formulaMs : 99.0, QStringLiteral("x"), 1.01);
    Report(QStringLiteral("B7"), QStringLiteral("release latency minus poll interval p99"),
        release.empty() ? 1e9 : Percentile(release, 99) / 1000.0, QStringLiteral("ms"), 2.0);
    Report(QStringLiteral("B7"), QStringLiteral("poll tick late p99 while storing"),
        late.empty() ? 1e9 : Percentile(late, 99) / 1000.0, QStringLiteral("ms"), 2.0);
    Report(QStringLiteral("B7"), QStringLiteral("poll tick late max while storing"),
        late.empty() ? 1e9 : *std::max_element(late.begin(), late.end()) / 1000.0, QStringLiteral("ms"), 20.0);
    Report(QStringLiteral("B7"), QStringLiteral("releases refused (every order is open)"), recorder.Refused(),
        QStringLiteral(""), 0);
    const std::vector<double> importLate = recorder.ImportTickLateUs();
    std::printf(
        "INFO  order files: 200 MB file %s after %.1f s (%zu ticks, late max %.1f ms); %lld-line file (%.0f MB) "
        "%s in %.1f s with %d entries; %zu poll ticks in %lld s, late median %.2f ms, max %.1f ms; resident "
        "memory %.0f MB before, peak %.0f MB; the list %.0f MB\n",
        refused ? "moved aside" : "NOT refused", refusedAfter, ticksWhileRefusing,
        refusingLate.empty() ? 0.0 : *std::max_element(refusingLate.begin(), refusingLate.end()) / 1000.0,
        static_cast<long long>(IMPORT_LINES), QFileInfo(orderSource).size() / 1024.0 / 1024.0,
        imported ? "imported" : "NOT imported", importSeconds, list.Count(), importLate.size(),
        static_cast<long long>(IMPORT_WINDOW.count()), Median(importLate) / 1000.0,
        importLate.empty() ? 0.0 : *std::max_element(importLate.begin(), importLate.end()) / 1000.0, residentBefore,
        residentPeak, list.MemoryUsed() / 1024.0 / 1024.0);
    Report(QStringLiteral("B7b"), QStringLiteral("poll tick late p99 while refusing a 200 MB order file"),
        refusingLate.empty() || !refused ? 1e9 : Percentile(refusingLate, 99) / 1000.0, QStringLiteral("ms"), 50.0);
    Report(QStringLiteral("B7b"), QStringLiteral("poll tick late p99, 20 s from a 96 MB order file"),
        importLate.empty() || !imported ? 1e9 : Percentile(importLate, 99) / 1000.0, QStringLiteral("ms"), 50.0);
    Report(QStringLiteral("B7b"), QStringLiteral("200 MB order file left in place (not refused)"), refused ? 0 : 1,
        QStringLiteral(""), 0);
    return stored > 0 ? 0 : 1;
}
