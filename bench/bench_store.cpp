// Store path, per-order queries and data view on generated databases of 10k
// and 1M rows, each figure against a bare C sqlite3 baseline or the small
// database measured in the same process.
#include <cstdio>
#include <random>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTime>
#include <QVariant>

#include "BenchCommon.h"
#include "BenchEnv.h"
#include "BusRecordCapture.h"
#include "DataView.h"
#include "Database.h"
#include "DispensingRecord.h"
#include "DispensingStore.h"
#include "ExportDirectory.h"
#include "ExportTimer.h"

using namespace Bench;

namespace {

constexpr qint64 SMALL_ROWS = 10000;
constexpr qint64 LARGE_ROWS = 1000000;

// Exposes the statement the export timers poll with.
class TPollText : public TExportTimer
{
public:
    using TExportTimer::SelectSql;
    using TExportTimer::TExportTimer;

protected:
    // Returns no file for any record, so the instance serves only to read the polling statement
    // through SelectSql.
    std::optional<TExportFile> BuildFile(const QSqlRecord &, const QString &) override { return std::nullopt; }
    QString Marker() const override { return QStringLiteral("T"); }
};

// The bare baseline: one prepared INSERT of the same columns, autocommit.
class TBareInsert
{
public:
    // Opens the copied database file without a create flag, so the file must already exist. It
    // switches the connection to WAL and prepares the single INSERT once. Returns false if either
    // the open or the prepare fails.
    bool Open(const QString &path)
    {
        if (sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return false;
        // The result of the journal-mode change is not checked; main prints the synchronous level
        // later but not the journal mode.
        sqlite3_exec(FDb, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        return sqlite3_prepare_v2(FDb,
                   "INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, "
                   "SequenceNumber, Usernumber, Username, Volume, Status, DispensingDate, DispensingTime, CostCentre, "
                   "Xml, Region) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                   -1, &FInsert, nullptr)
            == SQLITE_OK;
    }
    // Both calls accept a null handle, so destroying an object whose Open failed early is
    // harmless.
    ~TBareInsert()
    {
        sqlite3_finalize(FInsert);
        sqlite3_close(FDb);
    }
    void Pragma(const char *sql) { sqlite3_exec(FDb, sql, nullptr, nullptr, nullptr); }
    int Synchronous()
    {
        sqlite3_stmt *s = nullptr;
        int value = -1;
        if (sqlite3_prepare_v2(FDb, "PRAGMA synchronous", -1, &s, nullptr) == SQLITE_OK
            && sqlite3_step(s) == SQLITE_ROW)
            value = sqlite3_column_int(s, 0);
        sqlite3_finalize(s);
        return value;
    }
    // The UTF-8 buffers are locals bound with SQLITE_STATIC, so they must live until sqlite3_step
    // has run; they do, because they go out of scope only when the method returns.
    bool Insert(const TDispensingRecord &r)
    {
        const QByteArray order = r.Ordernumber.toUtf8(), seq = r.SequenceNumber.toUtf8(), user = r.Usernumber.toUtf8();
        const QByteArray date = r.DispensingDate.toString(QStringLiteral("yyyy-MM-dd")).toUtf8();
        const QByteArray time = r.DispensingTime.toString(QStringLiteral("hh:mm:ss")).toUtf8();
        sqlite3_bind_text(FInsert, 1, order.constData(), -1, SQLITE_STATIC);
        // Product number, product name, KMX and cost centre are fixed literals, while the engine
        // path takes its own values from the record.
        sqlite3_bind_text(FInsert, 2, "011", -1, SQLITE_STATIC);
        sqlite3_bind_text(FInsert, 3, "001", -1, SQLITE_STATIC);
        sqlite3_bind_text(FInsert, 4, "A", -1, SQLITE_STATIC);
        sqlite3_bind_int(FInsert, 5, r.POINT);
        sqlite3_bind_text(FInsert, 6, seq.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(FInsert, 7, user.constData(), -1, SQLITE_STATIC);
        // Username receives the same bytes as Usernumber.
        sqlite3_bind_text(FInsert, 8, user.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_double(FInsert, 9, r.Volume);
        sqlite3_bind_int(FInsert, 10, r.Status);
        sqlite3_bind_text(FInsert, 11, date.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(FInsert, 12, time.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(FInsert, 13, "", -1, SQLITE_STATIC);
        sqlite3_bind_null(FInsert, 14);
        sqlite3_bind_null(FInsert, 15);
        const bool ok = sqlite3_step(FInsert) == SQLITE_DONE;
        // The reset makes the statement runnable again on the next call. Every parameter is
        // rebound each time, so no value from an earlier record leaks into the next.
        sqlite3_reset(FInsert);
        return ok;
    }

private:
    sqlite3 *FDb = nullptr;
    sqlite3_stmt *FInsert = nullptr;
};

// One engine data folder with its connection and the serial link's store.
struct TEngine
{
    // Env must be constructed before Module, which reads its context. The member declaration order
    // (Env, then Module) guarantees this whatever the initializer list says.
    explicit TEngine(const QString &folder)
        : Env(folder)
        , Module(Env.Context())
    {
        // A failed connection is only recorded here. The store and capture are still created, and
        // main refuses to measure when Connected is false.
        Connected = Module.ConnectDatabase(Env.Paths().DirUserDataDatabase);
        Store = std::make_unique<TDispensingStore>(Module.ConnectionName());
        Capture = std::make_unique<TBusRecordCapture>(Env.Context(), *Store);
        Capture->SetSoftware(pFile);
    }
    void Pragma(const QString &sql) { QSqlQuery(Module.Database()).exec(sql); }
    int Synchronous()
    {
        QSqlQuery q(Module.Database());
        return q.exec(QStringLiteral("PRAGMA synchronous")) && q.next() ? q.value(0).toInt() : -1;
    }

    TBenchEnv Env;
    TDatabase Module;
    bool Connected = false;
    std::unique_ptr<TDispensingStore> Store;
    std::unique_ptr<TBusRecordCapture> Capture;
};

// A new finished dispensing each call: a fresh order so none is a duplicate.
TDispensingRecord NewRecord(int k)
{
    // The order number is 90000000 + k; for k = 5 Ordernumber is "90000005" and Auftrag is
    // "00090000005", padded to 11 digits. main feeds k from one serial shared by every call, so
    // order numbers never repeat within a run.
    const QDateTime now = QDateTime::currentDateTime();
    TDispensingRecord r;
    r.KMX = QStringLiteral("A");
    r.Status = 1;
    r.ADR = 1;
    r.POINT = 1;
    r.Volume = 4.5;
    r.Abgabemenge = QStringLiteral("0004500");
    r.Ordernumber = QString::number(90000000 + k);
    r.Auftrag = r.Ordernumber.rightJustified(11, QLatin1Char('0'));
    r.Datum = now.toString(QStringLiteral("ddMMyy"));
    r.Uhrzeit = now.toString(QStringLiteral("hhmm"));
    r.Usernumber = QStringLiteral("001");
    r.SequenceNumber = QStringLiteral("0001");
    r.DispensingDate = now.date();
    // Seconds are dropped so the time matches Uhrzeit, which carries only hours and minutes.
    r.DispensingTime = QTime(now.time().hour(), now.time().minute());
    return r;
}

struct TStoreFigures
{
    // For example, engine 120 us against bare 100 us gives 1.2.
    double Ratio = 0.0; // of the wall medians (durable) or the CPU medians (no syncs)
    double EngineMedianUs = 0.0;
    double BareMedianUs = 0.0;
    double EngineCpuUs = 0.0;
    double BareCpuUs = 0.0;
    double EngineSyncs = 0.0;
    double BareSyncs = 0.0;
};

// Alternates blocks of engine and bare inserts so both see the same load; the
// first round warms both up (statements prepared, pages cached) and is not
// counted.
TStoreFigures MeasureStore(TEngine &engine, TBareInsert &bare, int rounds, int perRound, int &serial, bool byCpu)
{
    std::vector<double> engineUs, bareUs, engineCpu, bareCpu;
    long long engineSyncs = 0, bareSyncs = 0;
    // Round -1 is the warm-up; its samples and sync counts are wiped when round 0 starts. That
    // leaves exactly rounds * perRound samples per side.
    for (int round = -1; round < rounds; ++round) {
        if (round == 0) {
            engineUs.clear();
            bareUs.clear();
            engineCpu.clear();
            bareCpu.clear();
            engineSyncs = bareSyncs = 0;
        }
        // Syncs are counted per block rather than per record, so each side's total covers only its
        // own inserts.
        long long before = TSyncCounter::Count();
        for (int i = 0; i < perRound; ++i) {
            const TDispensingRecord r = NewRecord(++serial);
            const TStopwatch watch;
            // Without a record writer the capture stores at once: the
            // figure is the store's own, commit included.
            bool ok = false;
            // ok becomes true only if the callback runs with true before CaptureEnd returns. A
            // later or missing callback is therefore reported as a failure.
            engine.Capture->CaptureEnd(r.KMX.at(0), r.Status, r.ADR, r.POINT, r.Volume, r.Abgabemenge, r.Auftrag,
                r.Ordernumber, r.Datum, r.Uhrzeit, r.Usernumber, r.SequenceNumber, [&ok](bool stored) { ok = stored; });
            engineUs.push_back(watch.WallUs());
            engineCpu.push_back(watch.CpuUs());
            if (!ok)
                std::fprintf(stderr, "engine store failed\n");
        }
        engineSyncs += TSyncCounter::Count() - before;
        before = TSyncCounter::Count();
        for (int i = 0; i < perRound; ++i) {
            const TDispensingRecord r = NewRecord(++serial);
            const TStopwatch watch;
            const bool ok = bare.Insert(r);
            bareUs.push_back(watch.WallUs());
            bareCpu.push_back(watch.CpuUs());
            if (!ok)
                std::fprintf(stderr, "bare insert failed\n");
        }
        bareSyncs += TSyncCounter::Count() - before;
    }
    TStoreFigures f;
    f.EngineMedianUs = Median(engineUs);
    f.BareMedianUs = Median(bareUs);
    f.EngineCpuUs = Median(engineCpu);
    f.BareCpuUs = Median(bareCpu);
    // No-sync runs compare CPU medians, because wall time without syncs is dominated by scheduling
    // noise rather than the store's own work.
    f.Ratio = byCpu ? f.EngineCpuUs / f.BareCpuUs : f.EngineMedianUs / f.BareMedianUs;
    // Averages syncs per counted record. For the durable run, 120 rounds of 2 give 240 records per
    // side.
    const double n = static_cast<double>(rounds) * perRound;
    f.EngineSyncs = static_cast<double>(engineSyncs) / n;
    f.BareSyncs = static_cast<double>(bareSyncs) / n;
    return f;
}

struct TQueryFigures
{
    // p99 of the thread CPU time per call.
    double Duplicate = 0.0, Volume = 0.0, Product = 0.0, Position = 0.0;
    double WallP99 = 0.0; // of all four together
    // The worst of the four p99 values, used against the 1M limit in main.
    double Max() const { return std::max({ Duplicate, Volume, Product, Position }); }
};

// p99 of each per-order query over random stored orders.
TQueryFigures MeasureQueries(TDispensingStore &store, qint64 rows)
{
    // A fixed seed gives a reproducible sequence of rows at both sizes. The pick range is 0 to
    // rows - 1, so rows must be at least 1.
    std::mt19937_64 random(42);
    std::uniform_int_distribution<qint64> pick(0, rows - 1);
    std::vector<double> dup, vol, prod, pos, walls;
    constexpr int WARM = 500, COUNT = 20000;
    for (int i = 0; i < WARM + COUNT; ++i) {
        const qint64 n = pick(random);
        // The queried values come from RowFor for row n, so every query is expected to hit. A miss
        // is only reported on stderr, and its timing is still kept.
        const TRow row = RowFor(n, rows);
        TDispensingRecord r;
        r.Ordernumber = row.Ordernumber;
        r.Volume = row.Volume;
        r.DispensingDate = QDate::fromString(row.DispensingDate, QStringLiteral("yyyy-MM-dd"));
        r.DispensingTime = QTime::fromString(row.DispensingTime, QStringLiteral("hh:mm:ss"));
        QString error;
        const TStopwatch all;
        // next() returns the thread CPU time since its previous call, so each query's figure is
        // the difference between two consecutive laps.
        double lap = ThreadCpuMicros();
        const auto next = [&lap] {
            const double now = ThreadCpuMicros();
            const double t = now - lap;
            lap = now;
            return t;
        };
        const bool found = store.AlreadyStored(r, &error);
        const double tDup = next();
        store.StoredVolume(r.Ordernumber);
        const double tVol = next();
        // The second argument cycles from 1 to 10 with n.
        store.Product(1, 1 + static_cast<int>(n % 10));
        const double tProd = next();
        const bool saved =
            store.OrderAlreadySaved(r.Ordernumber, row.SequenceNumber, r.DispensingDate, r.DispensingTime, &error);
        const double tPos = next();
        const double wall = all.WallUs();
        if (!found || !saved)
            std::fprintf(stderr, "query did not find row %lld\n", static_cast<long long>(n));
        // The first 500 iterations warm caches and are discarded, leaving 20000 samples per query.
        if (i >= WARM) {
            dup.push_back(tDup);
            vol.push_back(tVol);
            prod.push_back(tProd);
            pos.push_back(tPos);
            walls.push_back(wall);
        }
    }
    return { Percentile(dup, 99), Percentile(vol, 99), Percentile(prod, 99), Percentile(pos, 99),
        Percentile(walls, 99) };
}

// Column 3 of EXPLAIN QUERY PLAN is the detail text of each step. The steps are joined with "; ",
// giving an empty string if the statement fails.
QString Plan(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery q(db);
    QStringList steps;
    if (q.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql))
        while (q.next())
            steps << q.value(3).toString();
    return steps.join(QStringLiteral("; "));
}

void MeasureDataView(TEngine &engine)
{
    TDataView view(engine.Module.ConnectionName());
    const QDate today = QDate::currentDate();
    view.SetToday(today);
    std::vector<double> newest, range, poll, newestWall, rangeWall, pollWall;
    // The newest view is reopened 40 times. Only its CPU and wall time are kept, and the row count
    // is read once afterwards.
    for (int i = 0; i < 40; ++i) {
        const TStopwatch watch;
        view.OpenDataQuery(QLatin1String(TDataQuery::CLOSING_AUTOMATIC));
        newest.push_back(watch.CpuUs());
        newestWall.push_back(watch.WallUs());
    }
    const int newestRows = view.RowCount();
    for (int i = 0; i < 40; ++i) {
        // Eight days: today and the seven before, as the pickers give them.
        const QDate start = today.addDays(-7 - (i % 5) * 30);
        const TStopwatch watch;
        view.DateTimePickerDataStartChange(start, start.addDays(7));
        range.push_back(watch.CpuUs());
        rangeWall.push_back(watch.WallUs());
    }
    // This reflects only the last range, i = 39, which starts 127 days back.
    const int rangeRows = view.TotalRows();
    TExportDirectory directory(engine.Env.Context());
    TPollText timer(engine.Env.Context(), directory, engine.Module.ConnectionName());
    // The timer object is built only to obtain its statement; nothing here starts it.
    const QString pollSql = timer.SelectSql();
    QSqlDatabase db = engine.Module.Database();
    for (int i = 0; i < 2000; ++i) {
        // As the timer's tick runs it: a fresh query, all rows read, finished.
        const TStopwatch watch;
        QSqlQuery query(db);
        // The exec result is not checked; an empty or failed poll shows up only as "poll found
        // nothing".
        query.exec(pollSql);
        int found = 0;
        while (query.next())
            ++found;
        // finish() releases the statement's result set before the next iteration prepares a fresh
        // query.
        query.finish();
        poll.push_back(watch.CpuUs());
        pollWall.push_back(watch.WallUs());
        if (found == 0)
            std::fprintf(stderr, "poll found nothing\n");
    }
    std::printf("INFO  newest rows shown %d, 8-day range rows %d\n", newestRows, rangeRows);
    std::printf("INFO  poll plan: %s\n", qPrintable(Plan(db, pollSql)));
    TDataQuery rangeQuery;
    rangeQuery.Build(QLatin1String(TDataQuery::CLOSING_RANGE));
    // The :START and :ENDE placeholders are replaced with literal dates so EXPLAIN can run without
    // bound values. The plan shows only the query's shape, not the dates the timings used.
    std::printf("INFO  range plan: %s\n",
        qPrintable(Plan(db,
            rangeQuery.Text()
                .replace(QStringLiteral(":START"), QStringLiteral("'2020-01-01'"))
                .replace(QStringLiteral(":ENDE"), QStringLiteral("'2020-01-08'")))));
    // The CPU medians are in microseconds and are divided by 1000 to report milliseconds; the poll
    // figure stays in microseconds.
    Report(QStringLiteral("B3"), QStringLiteral("newest-100 refresh at 1M rows, CPU median"), Median(newest) / 1000.0,
        QStringLiteral("ms"), 5.0);
    std::printf("INFO  newest-100 refresh: CPU p99 %.3f ms, wall median %.3f ms, wall p99 %.3f ms\n",
        Percentile(newest, 99) / 1000.0, Median(newestWall) / 1000.0, Percentile(newestWall, 99) / 1000.0);
    Report(QStringLiteral("B3"), QStringLiteral("8-day range at 1M rows, CPU median"), Median(range) / 1000.0,
        QStringLiteral("ms"), 25.0);
    std::printf("INFO  8-day range: CPU p99 %.3f ms, wall median %.3f ms, wall p99 %.3f ms\n",
        Percentile(range, 99) / 1000.0, Median(rangeWall) / 1000.0, Percentile(rangeWall, 99) / 1000.0);
    Report(QStringLiteral("B3"), QStringLiteral("export 'not yet exported' poll at 1M rows, CPU median"), Median(poll),
        QStringLiteral("us"), 100.0);
    std::printf("INFO  poll: CPU p99 %.1f us, wall median %.1f us, wall p99 %.1f us\n", Percentile(poll, 99),
        Median(pollWall), Percentile(pollWall, 99));
}

} // namespace

int main(int argc, char **argv)
{
    // The counter is installed before any database is opened. If that fails, the program exits
    // with 1 and measures nothing.
    if (!TSyncCounter::Install()) {
        std::fprintf(stderr, "cannot install the sync counter\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const QString work = WorkFolder(argc, argv);
    std::printf("INFO  work folder %s, SQLite %s\n", qPrintable(work), sqlite3_libversion());

    struct TSize
    {
        qint64 Rows;
        const char *Name;
        TStoreFigures Durable, NoSync;
        TQueryFigures Queries;
    };
    // The small size comes first; sizes[0] and sizes[1] are read by position after the loop.
    TSize sizes[] = { { SMALL_ROWS, "10k", {}, {}, {} }, { LARGE_ROWS, "1M", {}, {}, {} } };
    // One serial for every store run of both sizes, so no generated order number repeats.
    int serial = 0;
    for (TSize &size : sizes) {
        QString error;
        const QString source = work + QStringLiteral("/dispensing-%1.db").arg(size.Rows);
        const auto t0 = TClock::now();
        if (!EnsureDispensingDatabase(source, size.Rows, &error)) {
            std::fprintf(stderr, "generate: %s\n", qPrintable(error));
            return 1;
        }
        std::printf("INFO  %s rows ready after %.1f s\n", size.Name, MicrosSince(t0) / 1e6);
        const QString engineFolder = work + QStringLiteral("/store-%1/engine").arg(size.Name);
        const QString bareFolder = work + QStringLiteral("/store-%1/bare").arg(size.Name);
        // Each side gets its own copy of the same generated database, so engine and bare start
        // from identical content.
        if (!CopyDatabaseTo(source, engineFolder + QStringLiteral("/database"), &error)
            || !CopyDatabaseTo(source, bareFolder, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
        // The engine and the bare connection live for one size only and are closed before the next
        // size starts.
        TEngine engine(engineFolder);
        TBareInsert bare;
        if (!engine.Connected || !bare.Open(bareFolder + QStringLiteral("/file.db"))) {
            std::fprintf(stderr, "cannot open the databases\n");
            return 1;
        }
        std::printf("INFO  %s synchronous: engine %d, bare %d (shipped mode)\n", size.Name, engine.Synchronous(),
            bare.Synchronous());
        size.Durable = MeasureStore(engine, bare, 120, 2, serial, false);
        engine.Pragma(QStringLiteral("PRAGMA synchronous=OFF"));
        bare.Pragma("PRAGMA synchronous=OFF");
        // 10 rounds of 300 records per side, compared by CPU.
        size.NoSync = MeasureStore(engine, bare, 10, 300, serial, true);
        // The label is chosen by comparing the pointer with the durable figures' address.
        for (const auto *f : { &size.Durable, &size.NoSync })
            std::printf("INFO  %s %s: median per record engine %.1f us wall / %.1f us CPU, bare %.1f us wall / %.1f us "
                        "CPU; syncs/record engine %.2f, bare %.2f\n",
                size.Name, f == &size.Durable ? "durable" : "no sync", f->EngineMedianUs, f->EngineCpuUs,
                f->BareMedianUs, f->BareCpuUs, f->EngineSyncs, f->BareSyncs);
        // The queries run after the store runs have added rows, but they pick only among the
        // generated rows 0 to Rows - 1.
        size.Queries = MeasureQueries(*engine.Store, size.Rows);
        std::printf("INFO  %s p99 CPU us: duplicate %.1f, SumAmount %.1f, product %.1f, position duplicate %.1f; "
                    "wall p99 of all four %.1f us\n",
            size.Name, size.Queries.Duplicate, size.Queries.Volume, size.Queries.Product, size.Queries.Position,
            size.Queries.WallP99);
        // The query plans and the data view are measured on the 1M database only.
        if (size.Rows == LARGE_ROWS) {
            std::printf("INFO  duplicate plan: %s\n",
                qPrintable(Plan(engine.Module.Database(), TDispensingStore::DuplicateSql())));
            MeasureDataView(engine);
        }
    }
    const TSize &small = sizes[0], &large = sizes[1];
    Report(QStringLiteral("B1"), QStringLiteral("store / bare insert, durable (WAL, shipped sync), 1M rows"),
        large.Durable.Ratio, QStringLiteral("x"), 1.3);
    Report(QStringLiteral("B1"), QStringLiteral("store / bare insert, durable, 10k rows"), small.Durable.Ratio,
        QStringLiteral("x"), 1.3);
    Report(QStringLiteral("B1"), QStringLiteral("store / bare insert, WAL without syncs, 1M rows (CPU)"),
        large.NoSync.Ratio, QStringLiteral("x"), 2.0);
    Report(QStringLiteral("B1"), QStringLiteral("store / bare insert, WAL without syncs, 10k rows (CPU)"),
        small.NoSync.Ratio, QStringLiteral("x"), 2.0);
    // The growth of the store ratio from 10k to 1M. For example, 1.26 / 1.20 = 1.05.
    Report(QStringLiteral("B1"), QStringLiteral("ratio(1M) / ratio(10k), durable"),
        large.Durable.Ratio / small.Durable.Ratio, QStringLiteral("x"), 1.3);
    Report(QStringLiteral("B1"), QStringLiteral("ratio(1M) / ratio(10k), without syncs"),
        large.NoSync.Ratio / small.NoSync.Ratio, QStringLiteral("x"), 1.3);
    // The extra syncs per record the store performs over the bare insert in the durable 1M run,
    // reported against a limit of 0.
    Report(QStringLiteral("B1"), QStringLiteral("syncs per record, store minus bare (durable, 1M)"),
        large.Durable.EngineSyncs - large.Durable.BareSyncs, QStringLiteral(""), 0.0);
    Report(QStringLiteral("B2"), QStringLiteral("per-order queries CPU p99 at 1M rows (worst query)"),
        large.Queries.Max(), QStringLiteral("us"), 50.0);
    // The worst per-query growth of p99. For example, a duplicate check at 30 us against 20 us
    // gives 1.5, and a volume query at 10 against 10 gives 1.0, so growth is 1.5.
    const double growth =
        std::max({ large.Queries.Duplicate / small.Queries.Duplicate, large.Queries.Volume / small.Queries.Volume,
            large.Queries.Product / small.Queries.Product, large.Queries.Position / small.Queries.Position });
    Report(QStringLiteral("B2"), QStringLiteral("p99(1M) / p99(10k) (worst query)"), growth, QStringLiteral("x"), 1.5);
    return 0;
}
