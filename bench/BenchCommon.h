#pragma once

#include <chrono>
#include <vector>

#include <QString>

struct sqlite3;

// Helpers shared by the benchmark drivers: percentiles, the result lines the
// run script collects, the generated dispensing database and a sync counter.
namespace Bench {

using TClock = std::chrono::steady_clock;

// Microseconds since start.
double MicrosSince(TClock::time_point start);

// CPU time of the calling thread in microseconds. The machine is shared, so
// absolute bounds of CPU-bound work are judged on this (the wall time is
// printed alongside); waits for the disk or the network are judged on the
// wall clock.
double ThreadCpuMicros();

// Wall and thread CPU time of one measured step.
class TStopwatch
{
public:
    TStopwatch();
    double WallUs() const { return MicrosSince(FWall); }
    double CpuUs() const { return ThreadCpuMicros() - FCpu; }

private:
    TClock::time_point FWall;
    double FCpu;
};

// p in [0, 100] of the samples (nearest rank); 0 for none.
double Percentile(std::vector<double> samples, double p);
double Median(std::vector<double> samples);

// One line "RESULT| <id> | <what> | <value> <unit> | <limit text> | PASS/MISS"
// on stdout; the run script collects these lines into its summary.
bool Report(const QString &id, const QString &what, double value, const QString &unit, double limit);

// Folder for generated inputs: argv[1] when given, else a fresh temporary one
// below /tmp that the caller removes.
QString WorkFolder(int argc, char **argv);

// One generated row of T_DISPENSING_DATA, the same for the generator and the
// store benchmarks.
struct TRow
{
    QString Ordernumber;
    QString SequenceNumber;
    double Volume = 0.0;
    QString DispensingDate; // yyyy-MM-dd
    QString DispensingTime; // hh:mm:ss
};
// Row i of a database of total rows: about three positions per order, order
// numbers growing with time, dates spread over ten years up to today.
TRow RowFor(qint64 i, qint64 total);
// Order number of row i (as RowFor) without building the row.
QString OrderOf(qint64 i);

// file.sql of the installation payload.
QByteArray TemplateScript();

// Creates path with the template schema and rows generated rows (all exported
// but the newest three), in WAL mode. Reuses an existing file of that name.
bool EnsureDispensingDatabase(const QString &path, qint64 rows, QString *error);
// Copies the generated database (with its WAL folded in) to folder/file.db.
bool CopyDatabaseTo(const QString &source, const QString &folder, QString *error);

// Counts xSync calls of every SQLite connection in the process (installed as
// the default VFS, so the Qt driver's connections count as well).
class TSyncCounter
{
public:
    static bool Install();
    static long long Count();
};

// An order file of standard entries ("01" "0000" order(11) position(4)
// quality(2) millilitres(7), CR LF), three positions per order numbered from
// firstOrder; written in 1 MB pieces.
bool WriteOrderFile(const QString &path, qint64 lines, qint64 firstOrder = 3000000);

} // namespace Bench
