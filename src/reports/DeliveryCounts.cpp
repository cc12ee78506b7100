/*
 * Counts dispensing records by delivery state in one grouped query, split into today and total.
 * With usable earlier counts it reads only today's rows and derives the total from them.
 */
#include "DeliveryCounts.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "ReportQuery.h"

TDeliveryCounts CountDeliveries(
    const QSqlDatabase &db, TSoftware software, const QDate &today, const TDeliveryCounts *earlier)
{
    TDeliveryCounts counts;
    counts.Software = software;
    counts.Path = DeliveryPathOf(software);
    counts.Day = today;
    // Earlier counts help only when they succeeded and belong to the same system and day;
    // otherwise every row is read.
    const bool todayOnly = earlier != nullptr && earlier->Ok && earlier->Software == software && earlier->Day == today;
    const QString stateExpr = DeliveryStateExpression(software);
    QSqlQuery query(db);
    query.setForwardOnly(true);
    const QString where =
        todayOnly ? QStringLiteral("WHERE DispensingDate >= :TODAY AND DispensingDate < :TOMORROW ") : QString();
    if (!query.prepare(QStringLiteral("SELECT %1 AS State, DispensingDate >= :TODAY AND DispensingDate < :TOMORROW, "
                                      "COUNT(*) FROM T_DISPENSING_DATA %2GROUP BY 1, 2")
                           .arg(stateExpr, where))) {
        counts.Error = query.lastError().text();
        return counts;
    }
    query.bindValue(QStringLiteral(":TODAY"), DateText(today));
    query.bindValue(QStringLiteral(":TOMORROW"), DateText(today.addDays(1)));
    if (!query.exec()) {
        counts.Error = query.lastError().text();
        return counts;
    }
    while (query.next()) {
        const int state = query.value(0).toInt();
        // A state outside the known range, such as another system's export state, is dropped from
        // both arrays.
        if (state < 0 || state >= DELIVERY_STATE_COUNT)
            continue;
        const int n = query.value(2).toInt();
        counts.Total[state] += n;
        if (query.value(1).toInt() != 0)
            counts.Today[state] += n;
    }
    // In today-only mode the loop filled Total with today's rows alone, so it is rebuilt here. An
    // earlier total of 100 with 10 today and 12 now gives 102; a negative result is clamped to 0.
    if (todayOnly)
        for (int s = 0; s < DELIVERY_STATE_COUNT; ++s)
            counts.Total[s] = qMax(0, earlier->Total[s] - earlier->Today[s] + counts.Today[s]);
    counts.Ok = true;
    return counts;
}
