/*
 * Builds one day's summary: a one-day report grouped by product gives the per-product rows and the
 * summed litres and dispensings, then the newest dispensing records are read. The first failure
 * stores its error text and returns with Ok false, so Ok is set only after both steps succeed.
 */
#include "TodaySummary.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "ReportQuery.h"

TTodaySummary LoadTodaySummary(const QSqlDatabase &db, const QDate &today)
{
    TTodaySummary summary;
    summary.Day = today;
    const TReportResult report = RunReport(db, { today, today, rgDay, rdProduct });
    if (!report.Ok) {
        summary.Error = report.Error;
        return summary;
    }
    for (const TReportRow &row : report.Rows) {
        summary.Products.append({ row.Key, row.KeyLabel, row.Litres, row.Dispensings });
        summary.Dispensings += row.Dispensings;
        summary.Litres += row.Litres;
    }
    QSqlQuery query(db);
    query.setForwardOnly(true);
    // The newest rows are chosen by descending ID with no date filter, so Last can hold records of
    // earlier days.
    if (!query.exec(QStringLiteral("SELECT * FROM T_DISPENSING_DATA ORDER BY ID DESC LIMIT %1")
                        .arg(TTodaySummary::LAST_COUNT))) {
        summary.Error = query.lastError().text();
        return summary;
    }
    while (query.next())
        summary.Last.append(TDispensingRecord::FromSqlRecord(query.record()));
    summary.Ok = true;
    return summary;
}
