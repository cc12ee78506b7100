// B9: the consumption reports of the Reports tab and tarvex-report on a
// generated database of 1M dispensings, measured as the report worker runs
// them (RunReport on a connection of its own).
#include <cstdio>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUrl>

#include "BenchCommon.h"
#include "DeliveryCounts.h"
#include "ReportQuery.h"
#include "StockStore.h"

using namespace Bench;

namespace {

// Rows in the generated database and measured runs per report, each preceded by one warm-up run.
constexpr qint64 ROWS = 1000000;
constexpr int RUNS = 20;

// The shared generator's rows (ten years up to today, one product) with the
// dimensions spread: 8 products, 20 operators, 8 controllers with 4 points,
// every tenth record from a unit.
bool EnsureReportDatabase(const QString &base, const QString &path, QString *error)
{
    // An existing database is reused; delete it to regenerate.
    if (QFile::exists(path))
        return true;
    if (!EnsureDispensingDatabase(base, ROWS, error))
        return false;
    // Work happens on a ".part" copy renamed into place only on success, so an interrupted run
    // never leaves a file that the exists check above would accept.
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    if (!QFile::copy(base, partial)) {
        *error = QStringLiteral("cannot copy ") + base;
        return false;
    }
    sqlite3 *db = nullptr;
    char *message = nullptr;
    // Spreads the dimensions by ID: ID 13 gets product 13%8=5, number "061", operator "014", KMX
    // letter 6 "F" and point 1+13%4=2; ID 20, a tenth record, gets KMX "L3" and point "1". The
    // checkpoint truncates the WAL so the renamed file holds every change.
    const bool ok = sqlite3_open(QFile::encodeName(partial).constData(), &db) == SQLITE_OK
        && sqlite3_exec(db,
               "UPDATE T_DISPENSING_DATA SET "
               "Productnumber = printf('%03d', 11 + (ID % 8) * 10), "
               "Productname = 'Product ' || (ID % 8), "
               "Usernumber = printf('%03d', 1 + ID % 20), Username = 'Operator ' || (ID % 20), "
               "KMX = CASE WHEN ID % 10 = 0 THEN 'L' || (1 + ID % 3) ELSE substr('ABCDEFGH', 1 + ID % 8, 1) END, "
               "POINT = CASE WHEN ID % 10 = 0 THEN '1' ELSE CAST(1 + ID % 4 AS TEXT) END; "
               "PRAGMA wal_checkpoint(TRUNCATE);",
               nullptr, nullptr, &message)
            == SQLITE_OK;
    // The exec message when there is one, otherwise the handle's own message, which also covers a
    // failed open.
    if (!ok)
        *error = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
    // sqlite3_free accepts a null pointer, and sqlite3_open returns a handle to close even when it
    // fails.
    sqlite3_free(message);
    sqlite3_close(db);
    return ok && QFile::rename(partial, path);
}

struct TFigure
{
    double CpuMedianMs = 0.0;
    double WallMedianMs = 0.0;
    double WallP99Ms = 0.0;
    int Rows = 0;
    int Dispensings = 0;
};

// Runs the report RUNS + 1 times; i == -1 is the warm-up, left out of the figures. Rows and
// Dispensings come from the last measured run.
TFigure Measure(const QSqlDatabase &db, const TReportRequest &request)
{
    std::vector<double> cpu, wall;
    TFigure figure;
    for (int i = -1; i < RUNS; ++i) {
        const TStopwatch watch;
        const TReportResult result = RunReport(db, request);
        const double c = watch.CpuUs(), w = watch.WallUs();
        if (!result.Ok)
            std::fprintf(stderr, "report failed: %s\n", qPrintable(result.Error));
        if (i < 0) // warm-up: pages into the cache, statement text parsed once
            continue;
        cpu.push_back(c / 1000.0);
        wall.push_back(w / 1000.0);
        // Overwritten each run, so the last measured result is kept.
        figure.Rows = static_cast<int>(result.Rows.size());
        figure.Dispensings = result.TotalDispensings();
    }
    figure.CpuMedianMs = Median(cpu);
    figure.WallMedianMs = Median(wall);
    figure.WallP99Ms = Percentile(wall, 99);
    return figure;
}

void Info(const char *what, const TFigure &f)
{
    std::printf("INFO  %s: CPU median %.1f ms, wall median %.1f ms, wall p99 %.1f ms; %d rows from %d dispensings\n",
        what, f.CpuMedianMs, f.WallMedianMs, f.WallP99Ms, f.Rows, f.Dispensings);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString work = WorkFolder(argc, argv);
    std::printf("INFO  work folder %s, SQLite %s\n", qPrintable(work), sqlite3_libversion());
    QString error;
    // t0 covers generating the shared database and this spread copy.
    const auto t0 = TClock::now();
    const QString path = work + QStringLiteral("/reports-%1.db").arg(ROWS);
    if (!EnsureReportDatabase(work + QStringLiteral("/dispensing-%1.db").arg(ROWS), path, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    std::printf("INFO  1M rows ready after %.1f s\n", MicrosSince(t0) / 1e6);

    // Opened as the worker's clone of the program's connection is: WAL, no statistics.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench"));
    // A URI with mode=rw opens an existing file without creating one; QSQLITE_OPEN_URI makes the
    // driver read the "?mode=rw" part, and the busy timeout waits up to 5000 ms on locks.
    db.setDatabaseName(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
    db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        std::fprintf(stderr, "cannot open %s\n", qPrintable(path));
        return 1;
    }
    QSqlQuery(db).exec(QStringLiteral("PRAGMA journal_mode=WAL"));

    const QDate today = QDate::currentDate();
    // The whole previous calendar month: from its first day to the day before the first of the
    // following month.
    const QDate monthStart = QDate(today.year(), today.month(), 1).addMonths(-1);
    const TReportRequest month { monthStart, monthStart.addMonths(1).addDays(-1), rgDay, rdProduct };
    // 365 days counting today.
    const TReportRequest year { today.addDays(-364), today, rgMonth, rdProduct };
    const TFigure m = Measure(db, month);
    const TFigure y = Measure(db, year);
    Info("one month by product per day", m);
    Info("one year by product per month", y);
    // The remaining reports reuse the year's range with other groupings and dimensions; they are
    // printed only.
    Info("one year by order per month", Measure(db, { year.From, year.To, rgMonth, rdOrder }));
    Info("one year by controller point per week", Measure(db, { year.From, year.To, rgWeek, rdPoint }));
    Info("ten years by operator per month", Measure(db, { today.addYears(-10), today, rgMonth, rdOperator }));

    // Five whole-table delivery counts; the median CPU time is printed.
    std::vector<double> counts;
    for (int i = 0; i < 5; ++i) {
        const TStopwatch watch;
        CountDeliveries(db, pDracar, today);
        counts.push_back(watch.CpuUs() / 1000.0);
    }
    std::printf("INFO  overview delivery counts (whole table): CPU median %.1f ms\n", Median(counts));
    QString stockError;
    // The stock figure below is measured with this one delivery dated five years back; its error
    // text is not read.
    TStockStore::AddDelivery(db, { 0, QStringLiteral("011"), today.addYears(-5), 1e6, QString() }, &stockError);
    std::vector<double> stock;
    for (int i = 0; i < 5; ++i) {
        const TStopwatch watch;
        TStockStore::Load(db);
        stock.push_back(watch.CpuUs() / 1000.0);
    }
    std::printf("INFO  stock with a delivery five years back: CPU median %.1f ms\n", Median(stock));

    // Only the month and year reports by product are reported against bounds.
    Report(QStringLiteral("B9"), QStringLiteral("one-month report by product per day at 1M rows, CPU median"),
        m.CpuMedianMs, QStringLiteral("ms"), 100.0);
    Report(QStringLiteral("B9"), QStringLiteral("one-year report by month at 1M rows, CPU median"), y.CpuMedianMs,
        QStringLiteral("ms"), 500.0);
    db.close();
    return 0;
}
