/*
 * Timing, reporting and data-generation helpers shared by the benchmark drivers. A TStopwatch
 * pairs the steady clock with the calling thread's CPU clock. Percentile sorts its own copy of the
 * samples and picks by nearest rank, and Report prints one RESULT line and returns whether the
 * value met the limit. EnsureDispensingDatabase builds the database under a ".part" name through
 * Generate, which runs the template script and inserts RowFor rows in batched transactions. It
 * renames the file only on success, so a file at the final path appears only after generation
 * finished. TSyncCounter::Install registers a default VFS that wraps each file of the previous
 * default VFS and counts xSync calls in one process-wide atomic.
 */
#include "BenchCommon.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <sqlite3.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Bench {

double MicrosSince(TClock::time_point start)
{
    // A double duration keeps fractions, so 1500 ns gives 1.5 rather than 1.
    return std::chrono::duration<double, std::micro>(TClock::now() - start).count();
}

double ThreadCpuMicros()
{
    timespec ts {};
    // Counts only the calling thread's CPU time, so a TStopwatch must be read on the thread that
    // constructed it; CpuUs compares against this same clock.
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    // Example: tv_sec 2 and tv_nsec 500000 give 2000000 + 500 = 2000500 µs.
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) / 1e3;
}

// Both starting points are taken here; WallUs and CpuUs measure from them on every call without
// ever stopping.
TStopwatch::TStopwatch()
    : FWall(TClock::now())
    , FCpu(ThreadCpuMicros())
{
}

// Taking the samples by value lets the sort below reorder a copy, leaving the caller's vector as
// it was.
double Percentile(std::vector<double> samples, double p)
{
    if (samples.empty())
        return 0.0;
    std::sort(samples.begin(), samples.end());
    // Nearest rank: with 10 samples, p 95 gives ceil(9.5) = 10 and index 9, the largest sample; p
    // 50 gives rank 5 and index 4.
    const double rank = std::ceil(p / 100.0 * static_cast<double>(samples.size()));
    // p 0 gives rank 0, which is clamped to index 0, the smallest sample; p above 100 is clamped
    // to the last index.
    const size_t index = rank < 1.0 ? 0 : std::min(samples.size() - 1, static_cast<size_t>(rank) - 1);
    return samples[index];
}

// With an even count this takes the lower middle value: for 4 samples the rank is 2, so index 1.
double Median(std::vector<double> samples) { return Percentile(std::move(samples), 50.0); }

bool Report(const QString &id, const QString &what, double value, const QString &unit, double limit)
{
    // The limit is inclusive, so a value equal to it passes; a NaN value fails the comparison and
    // prints MISS.
    const bool pass = value <= limit;
    std::printf("RESULT| %-4s | %-58s | %10.3f %-3s | <= %-8g | %s\n", qPrintable(id), qPrintable(what), value,
        qPrintable(unit), limit, pass ? "PASS" : "MISS");
    // When stdout is piped it is block-buffered, so flushing puts each result line out at once, in
    // order with anything written to stderr.
    std::fflush(stdout);
    return pass;
}

// A given argv[1] is created if missing and then reused as it is, so generated inputs found there
// persist between runs.
QString WorkFolder(int argc, char **argv)
{
    if (argc > 1) {
        QDir().mkpath(QString::fromLocal8Bit(argv[1]));
        return QString::fromLocal8Bit(argv[1]);
    }
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/tarvex-bench-XXXXXX"));
    // Without this, the QTemporaryDir destructor at return would delete the folder whose path is
    // being returned.
    dir.setAutoRemove(false);
    return dir.path();
}

// Three consecutive rows share one order: rows 0 to 2 give 1000000 and row 3 gives 1000001.
QString OrderOf(qint64 i) { return QString::number(1000000 + i / 3); }

TRow RowFor(qint64 i, qint64 total)
{
    // Static, so it is computed once per process and every row of a run uses the same day, even if
    // the run crosses midnight.
    static const QDate today = QDate::currentDate();
    constexpr qint64 SPAN_DAYS = 3650;
    TRow row;
    row.Ordernumber = OrderOf(i);
    // The sequence cycles 0001, 0002, 0003, in step with the three rows per order of OrderOf.
    row.SequenceNumber = QStringLiteral("%1").arg(i % 3 + 1, 4, 10, QLatin1Char('0'));
    // Ranges from 0.5 to 0.5 + 96 / 4 = 24.5 in steps of 0.25.
    row.Volume = 0.5 + static_cast<double>(i % 97) / 4.0;
    // Days grow linearly with i: with total 1000, row 0 falls 3650 days before today, row 500
    // falls 1825 days before, and row 999 falls 4 days before.
    const qint64 day = total > 0 ? (i * SPAN_DAYS) / total : 0;
    row.DispensingDate = today.addDays(day - SPAN_DAYS).toString(QStringLiteral("yyyy-MM-dd"));
    // Steps 37 s per row and wraps at one day; for example, row 100 gives 3700 s, which is
    // 01:01:40.
    const qint64 seconds = (i * 37) % 86400;
    row.DispensingTime = QStringLiteral("%1:%2:%3")
                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                             .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    return row;
}

QByteArray TemplateScript()
{
    // The directory is fixed at build time by BENCH_SOURCE_DIR; an unreadable file yields an empty
    // array, which Generate reports as not found.
    QFile file(QStringLiteral(BENCH_SOURCE_DIR "/data/database/file.sql"));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

namespace {

    // On failure SQLite allocates the message; it is copied into error before sqlite3_free
    // releases it.
    bool Exec(sqlite3 *db, const char *sql, QString *error)
    {
        char *message = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
            return true;
        if (error)
            *error = QString::fromUtf8(message ? message : "sqlite3_exec failed");
        sqlite3_free(message);
        return false;
    }

    void BindText(sqlite3_stmt *stmt, int index, const QString &text)
    {
        const QByteArray bytes = text.toUtf8();
        // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, which is required because
        // bytes is destroyed when this function returns.
        sqlite3_bind_text(stmt, index, bytes.constData(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
    }

    bool Generate(const QString &path, qint64 rows, QString *error)
    {
        const QByteArray script = TemplateScript();
        if (script.isEmpty()) {
            *error = QStringLiteral("file.sql not found");
            return false;
        }
        sqlite3 *db = nullptr;
        // sqlite3_open can return a handle even when it fails, so the handle is closed on this
        // path as well.
        if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
            *error = QStringLiteral("cannot create ") + path;
            sqlite3_close(db);
            return false;
        }
        // WAL mode with synchronous OFF skips the fsyncs while generating; the schema comes from
        // the same script that installed databases use.
        bool ok =
            Exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=OFF;", error) && Exec(db, script.constData(), error);
        sqlite3_stmt *stmt = nullptr;
        // The literal columns are the same for every row; only the six placeholders vary from row
        // to row.
        ok = ok
            && sqlite3_prepare_v2(db,
                   "INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, "
                   "SequenceNumber, "
                   "Usernumber, Username, Volume, Status, DispensingDate, DispensingTime, CostCentre, Xml) "
                   "VALUES (?, '011', 'Motor oil 1', 'A', '1', ?, '001', '001', ?, 1, ?, ?, '', ?)",
                   -1, &stmt, nullptr)
                == SQLITE_OK;
        constexpr qint64 BATCH = 50000;
        for (qint64 i = 0; ok && i < rows; ++i) {
            // BEGIN runs at rows 0, 50000, 100000 and so on; together with the COMMIT below,
            // 120000 rows give three transactions, the last holding 20000 rows.
            if (i % BATCH == 0)
                ok = Exec(db, "BEGIN", error);
            const TRow row = RowFor(i, rows);
            BindText(stmt, 1, row.Ordernumber);
            BindText(stmt, 2, row.SequenceNumber);
            sqlite3_bind_double(stmt, 3, row.Volume);
            BindText(stmt, 4, row.DispensingDate);
            BindText(stmt, 5, row.DispensingTime);
            // All exported but the newest three: the export poll finds work waiting.
            if (i >= rows - 3)
                sqlite3_bind_null(stmt, 6);
            else
                sqlite3_bind_text(stmt, 6, "T", 1, SQLITE_STATIC);
            ok = ok && sqlite3_step(stmt) == SQLITE_DONE;
            // Reset lets the same statement run again; its bindings stay until the next iteration
            // overwrites all six.
            sqlite3_reset(stmt);
            // Commits at rows 49999, 99999 and so on, and at the last row so that a partial final
            // batch is also committed.
            if (ok && (i % BATCH == BATCH - 1 || i == rows - 1))
                ok = Exec(db, "COMMIT", error);
        }
        // A failed prepare or step sets no error text of its own, so the connection's message is
        // used for it.
        if (!ok && error->isEmpty())
            *error = QString::fromUtf8(sqlite3_errmsg(db));
        // The statement is finalized before the close; sqlite3_close refuses a connection that
        // still has unfinalized statements.
        sqlite3_finalize(stmt);
        // No ANALYZE: installed databases have no statistics either.
        ok = ok && Exec(db, "PRAGMA wal_checkpoint(TRUNCATE);", error);
        sqlite3_close(db);
        return ok;
    }

} // namespace

// Any existing file at path is reused as it is, whatever its row count.
bool EnsureDispensingDatabase(const QString &path, qint64 rows, QString *error)
{
    if (QFileInfo::exists(path))
        return true;
    // Leftovers of an interrupted run, the .part file and its -wal and -shm files, are removed so
    // that Generate starts from an empty database.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    QFile::remove(partial + QStringLiteral("-wal"));
    QFile::remove(partial + QStringLiteral("-shm"));
    if (!Generate(partial, rows, error))
        return false;
    // The TRUNCATE checkpoint in Generate has already moved the WAL content into the main file, so
    // renaming the main file alone carries every row.
    return QFile::rename(partial, path);
}

bool CopyDatabaseTo(const QString &source, const QString &folder, QString *error)
{
    QDir().mkpath(folder);
    const QString target = folder + QStringLiteral("/file.db");
    // Stale -wal or -shm files next to the target would be taken as belonging to the new copy.
    for (const char *suffix : { "", "-wal", "-shm" })
        QFile::remove(target + QLatin1String(suffix));
    // QFile::copy does not overwrite an existing file, which is why the target was removed first.
    if (!QFile::copy(source, target)) {
        *error = QStringLiteral("cannot copy to ") + target;
        return false;
    }
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return true;
}

// --- sync counter: a VFS that forwards everything and counts xSync ---

namespace {

    // Relaxed ordering is enough because only the running total is read, from whatever thread
    // syncs.
    std::atomic<long long> SyncCount { 0 };
    sqlite3_vfs *RealVfs = nullptr;
    sqlite3_vfs CountingVfs;

    // Base must come first so that SQLite can treat a TShimFile as a plain sqlite3_file. The real
    // VFS's file structure follows in the same allocation, which szOsFile sizes to fit both.
    struct TShimFile
    {
        sqlite3_file Base;
        sqlite3_file *Real;
    };

    sqlite3_file *RealOf(sqlite3_file *file) { return reinterpret_cast<TShimFile *>(file)->Real; }

    // Clearing pMethods makes a second close of the same file return SQLITE_OK without calling the
    // real xClose again.
    int ShimClose(sqlite3_file *f)
    {
        sqlite3_file *real = RealOf(f);
        const int rc = real->pMethods ? real->pMethods->xClose(real) : SQLITE_OK;
        real->pMethods = nullptr;
        return rc;
    }
    int ShimRead(sqlite3_file *f, void *b, int n, sqlite3_int64 o)
    {
        return RealOf(f)->pMethods->xRead(RealOf(f), b, n, o);
    }
    int ShimWrite(sqlite3_file *f, const void *b, int n, sqlite3_int64 o)
    {
        return RealOf(f)->pMethods->xWrite(RealOf(f), b, n, o);
    }
    int ShimTruncate(sqlite3_file *f, sqlite3_int64 s) { return RealOf(f)->pMethods->xTruncate(RealOf(f), s); }
    // Increments the counter before forwarding, so a sync counts whether or not it succeeds.
    int ShimSync(sqlite3_file *f, int flags)
    {
        SyncCount.fetch_add(1, std::memory_order_relaxed);
        return RealOf(f)->pMethods->xSync(RealOf(f), flags);
    }
    int ShimFileSize(sqlite3_file *f, sqlite3_int64 *s) { return RealOf(f)->pMethods->xFileSize(RealOf(f), s); }
    int ShimLock(sqlite3_file *f, int l) { return RealOf(f)->pMethods->xLock(RealOf(f), l); }
    int ShimUnlock(sqlite3_file *f, int l) { return RealOf(f)->pMethods->xUnlock(RealOf(f), l); }
    int ShimCheckReservedLock(sqlite3_file *f, int *r) { return RealOf(f)->pMethods->xCheckReservedLock(RealOf(f), r); }
    int ShimFileControl(sqlite3_file *f, int op, void *a)
    {
        return RealOf(f)->pMethods->xFileControl(RealOf(f), op, a);
    }
    int ShimSectorSize(sqlite3_file *f) { return RealOf(f)->pMethods->xSectorSize(RealOf(f)); }
    int ShimDeviceCharacteristics(sqlite3_file *f) { return RealOf(f)->pMethods->xDeviceCharacteristics(RealOf(f)); }
    int ShimShmMap(sqlite3_file *f, int p, int s, int e, void volatile **m)
    {
        return RealOf(f)->pMethods->xShmMap(RealOf(f), p, s, e, m);
    }
    int ShimShmLock(sqlite3_file *f, int o, int n, int fl)
    {
        return RealOf(f)->pMethods->xShmLock(RealOf(f), o, n, fl);
    }
    void ShimShmBarrier(sqlite3_file *f) { RealOf(f)->pMethods->xShmBarrier(RealOf(f)); }
    int ShimShmUnmap(sqlite3_file *f, int d) { return RealOf(f)->pMethods->xShmUnmap(RealOf(f), d); }
    int ShimFetch(sqlite3_file *f, sqlite3_int64 o, int n, void **p)
    {
        return RealOf(f)->pMethods->xFetch(RealOf(f), o, n, p);
    }
    int ShimUnfetch(sqlite3_file *f, sqlite3_int64 o, void *p)
    {
        return RealOf(f)->pMethods->xUnfetch(RealOf(f), o, p);
    }

    // The version-1 table leaves the shared-memory and mmap entries null. It is used when the real
    // file's methods are older than version 3, so SQLite never calls methods the real file does
    // not provide.
    const sqlite3_io_methods SHIM_METHODS_V1 = { 1, ShimClose, ShimRead, ShimWrite, ShimTruncate, ShimSync,
        ShimFileSize, ShimLock, ShimUnlock, ShimCheckReservedLock, ShimFileControl, ShimSectorSize,
        ShimDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr };
    const sqlite3_io_methods SHIM_METHODS_V3 = { 3, ShimClose, ShimRead, ShimWrite, ShimTruncate, ShimSync,
        ShimFileSize, ShimLock, ShimUnlock, ShimCheckReservedLock, ShimFileControl, ShimSectorSize,
        ShimDeviceCharacteristics, ShimShmMap, ShimShmLock, ShimShmBarrier, ShimShmUnmap, ShimFetch, ShimUnfetch };

    // The first part of file is the TShimFile; shim + 1 addresses the bytes after it, where the
    // real VFS builds its own file.
    int ShimOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
    {
        auto *shim = reinterpret_cast<TShimFile *>(file);
        shim->Real = reinterpret_cast<sqlite3_file *>(shim + 1);
        shim->Real->pMethods = nullptr;
        const int rc = RealVfs->xOpen(RealVfs, name, shim->Real, flags, outFlags);
        const sqlite3_io_methods *real = shim->Real->pMethods;
        // If the real open left pMethods null, Base.pMethods stays null too, and SQLite then calls
        // no shim method on this file.
        shim->Base.pMethods = real ? (real->iVersion >= 3 ? &SHIM_METHODS_V3 : &SHIM_METHODS_V1) : nullptr;
        return rc;
    }

} // namespace

// A repeat call returns true at once. Only connections opened after registration use the counting
// VFS; connections already open are not counted.
bool TSyncCounter::Install()
{
    if (RealVfs)
        return true;
    RealVfs = sqlite3_vfs_find(nullptr);
    if (!RealVfs)
        return false;
    // Every callback other than xOpen stays the real VFS's own; copying pAppData lets those
    // callbacks find their data when they receive the counting VFS.
    CountingVfs = *RealVfs;
    CountingVfs.zName = "tarvex-sync-counter";
    CountingVfs.szOsFile = static_cast<int>(sizeof(TShimFile)) + RealVfs->szOsFile;
    CountingVfs.xOpen = ShimOpen;
    CountingVfs.pAppData = RealVfs->pAppData;
    return sqlite3_vfs_register(&CountingVfs, 1) == SQLITE_OK;
}

// Returns the count of xSync calls since the process started; the counter is never reset.
long long TSyncCounter::Count() { return SyncCount.load(); }

bool WriteOrderFile(const QString &path, qint64 lines, qint64 firstOrder)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    for (qint64 i = 0; i < lines; ++i) {
        chunk += QStringLiteral("010000%1%2%3%4\r\n")
                     .arg(firstOrder + i / 3, 11, 10, QLatin1Char('0'))
                     .arg(i % 3 + 1, 4, 10, QLatin1Char('0'))
                     .arg(11 + i % 5, 2, 10, QLatin1Char('0'))
                     .arg(1000 + i % 9000, 7, 10, QLatin1Char('0'))
                     .toLatin1();
        // Writes the chunk once it exceeds 1 MiB, which bounds memory whatever the line count; the
        // remainder is written after the loop.
        if (chunk.size() > (1 << 20)) {
            file.write(chunk);
            chunk.clear();
        }
    }
    file.write(chunk);
    // Write failures are recorded in the file's error state, which is checked once at the end.
    return file.error() == QFile::NoError;
}

} // namespace Bench
