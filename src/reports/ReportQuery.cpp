/*
 * Turns a report request into one grouped SQL query over T_DISPENSING_DATA and its answer into
 * rows, alongside the date, name and period helpers the report files share. The period, key and
 * name expressions are chosen per grouping and dimension. PeriodStart and NextPeriod compute the
 * same period starts in C++, so TReportResult::Periods lines up with the periods of the rows.
 * TReportResult's lookups are linear scans over Rows.
 */
#include "ReportQuery.h"

#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// The stored date may carry a time after the day ("2024-03-31 00:00:00" from
// an older writer); the first ten characters are the day either way.
const QLatin1String DAY_EXPR("substr(DispensingDate, 1, 10)");

QString PeriodExpr(TReportGrouping grouping)
{
    switch (grouping) {
    // For Wednesday 2024-03-13, the Sunday is 2024-03-17, and six days back gives Monday
    // 2024-03-11, the same day PeriodStart computes.
    case rgWeek:
        // The Monday of the week: forward to the Sunday (or stay on it), then
        // back six days. Works on calendar days, so neither a year boundary
        // nor a daylight-saving change moves a dispensing to another week.
        return QStringLiteral("date(%1, 'weekday 0', '-6 days')").arg(DAY_EXPR);
    case rgMonth:
        // Keeps year and month of the stored text, so 2024-03-31 00:00:00 gives 2024-03-01.
        return QStringLiteral("substr(DispensingDate, 1, 7) || '-01'");
    case rgDay:
    default:
        return DAY_EXPR;
    }
}

// Key and label of a dimension: fixed expressions over our own columns.
QString KeyExpr(TReportDimension dimension)
{
    switch (dimension) {
    case rdOperator:
        return QStringLiteral("ifnull(Usernumber, '')");
    case rdPoint:
        // A unit's record carries "L" + unit number and point 1; a
        // controller's its address character and the point.
        return QStringLiteral("CASE WHEN substr(KMX, 1, 1) = 'L' THEN KMX ELSE ifnull(KMX, '') || '/' || "
                              "ifnull(POINT, '') END");
    case rdOrder:
        return QStringLiteral("ifnull(Ordernumber, '')");
    case rdProduct:
    default:
        return QStringLiteral("ifnull(Productnumber, '')");
    }
}

QString NameExpr(TReportDimension dimension)
{
    // When a key carries different names, max picks one per group, the largest text. Dimensions
    // without a name column get an empty name.
    switch (dimension) {
    case rdOperator:
        return QStringLiteral("max(ifnull(Username, ''))");
    case rdProduct:
        return QStringLiteral("max(ifnull(Productname, ''))");
    default:
        return QStringLiteral("''");
    }
}

} // namespace

QString DateText(const QDate &date) { return date.toString(QStringLiteral("yyyy-MM-dd")); }

std::optional<QDate> DateFromText(const QString &text)
{
    // Only the exact yyyy-MM-dd form of a real day passes; 2024-02-30 is rejected.
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString GroupingName(TReportGrouping grouping)
{
    switch (grouping) {
    case rgWeek:
        return QStringLiteral("week");
    case rgMonth:
        return QStringLiteral("month");
    default:
        return QStringLiteral("day");
    }
}

QString DimensionName(TReportDimension dimension)
{
    switch (dimension) {
    case rdOperator:
        return QStringLiteral("operator");
    case rdPoint:
        return QStringLiteral("point");
    case rdOrder:
        return QStringLiteral("order");
    default:
        return QStringLiteral("product");
    }
}

std::optional<TReportGrouping> GroupingFromName(const QString &name)
{
    // Matching goes through GroupingName, so the accepted names are exactly the printed ones.
    for (TReportGrouping g : { rgDay, rgWeek, rgMonth })
        if (GroupingName(g) == name)
            return g;
    return std::nullopt;
}

std::optional<TReportDimension> DimensionFromName(const QString &name)
{
    for (TReportDimension d : { rdProduct, rdOperator, rdPoint, rdOrder })
        if (DimensionName(d) == name)
            return d;
    return std::nullopt;
}

QDate PeriodStart(const QDate &date, TReportGrouping grouping)
{
    switch (grouping) {
    case rgWeek:
        // dayOfWeek is 1 for Monday, so Wednesday 2024-03-13 moves back two days to 2024-03-11.
        return date.addDays(1 - date.dayOfWeek());
    case rgMonth:
        return QDate(date.year(), date.month(), 1);
    default:
        return date;
    }
}

QDate NextPeriod(const QDate &period, TReportGrouping grouping)
{
    switch (grouping) {
    case rgWeek:
        return period.addDays(7);
    case rgMonth:
        return period.addMonths(1);
    default:
        return period.addDays(1);
    }
}

QString PeriodLabel(const QDate &period, TReportGrouping grouping)
{
    switch (grouping) {
    case rgWeek: {
        int year = 0;
        // Uses the ISO week and its year: Monday 2024-12-30 is labelled 2025-W01.
        const int week = period.weekNumber(&year);
        return QStringLiteral("%1-W%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
    }
    case rgMonth:
        return period.toString(QStringLiteral("yyyy-MM"));
    default:
        return DateText(period);
    }
}

QString ReportSql(TReportGrouping grouping, TReportDimension dimension)
{
    // The yyyy-MM-dd text compares in date order. Only fixed expressions are spliced in, while the
    // dates are bound. ORDER BY leaves Rows sorted by period, then key.
    return QStringLiteral("SELECT %1 AS Period, %2 AS KeyValue, %3 AS KeyName, SUM(Volume), COUNT(*) "
                          "FROM T_DISPENSING_DATA WHERE DispensingDate >= :FROM AND DispensingDate < :UNTIL "
                          "GROUP BY Period, KeyValue ORDER BY Period, KeyValue")
        .arg(PeriodExpr(grouping), KeyExpr(dimension), NameExpr(dimension));
}

TReportResult RunReport(const QSqlDatabase &db, const TReportRequest &request)
{
    TReportResult result;
    result.Request = request;
    // A bad range gives Ok false with a reason and never touches the database.
    if (!request.From.isValid() || !request.To.isValid() || request.From > request.To) {
        result.Error = QStringLiteral("invalid date range");
        return result;
    }
    QSqlQuery query(db);
    // Forward-only because the rows are read once.
    query.setForwardOnly(true);
    if (!query.prepare(ReportSql(request.Grouping, request.Dimension))) {
        result.Error = query.lastError().text();
        return result;
    }
    // Half-open on the day after the end: a stored date with a time part
    // still belongs to its day.
    query.bindValue(QStringLiteral(":FROM"), DateText(request.From));
    // To 2024-03-31 binds :UNTIL 2024-04-01, so 2024-03-31 23:00:00 still falls inside.
    query.bindValue(QStringLiteral(":UNTIL"), DateText(request.To.addDays(1)));
    if (!query.exec()) {
        result.Error = query.lastError().text();
        return result;
    }
    while (query.next()) {
        TReportRow row;
        row.Period = QDate::fromString(query.value(0).toString(), QStringLiteral("yyyy-MM-dd"));
        row.Key = query.value(1).toString().trimmed();
        const QString name = query.value(2).toString().trimmed();
        // Key 12 with name Diesel gives 12 Diesel. An empty name, or one equal to the key, leaves
        // the key alone; ReportCsv cuts the key back off this label.
        row.KeyLabel = name.isEmpty() || name == row.Key ? row.Key : row.Key + QLatin1Char(' ') + name;
        row.Litres = query.value(3).toDouble();
        row.Dispensings = query.value(4).toInt();
        // A date that is no calendar day cannot be placed in a period.
        if (row.Period.isValid())
            result.Rows.append(row);
    }
    // Ok is set once the query ran; rows dropped for a bad date do not make it fail.
    result.Ok = true;
    return result;
}

QList<QDate> TReportResult::Periods() const
{
    QList<QDate> periods;
    if (!Request.From.isValid() || !Request.To.isValid())
        return periods;
    // Runs from the start of the period holding From up to To, periods without rows included.
    for (QDate p = PeriodStart(Request.From, Request.Grouping); p <= Request.To; p = NextPeriod(p, Request.Grouping))
        periods.append(p);
    return periods;
}

QStringList TReportResult::Keys() const
{
    QStringList keys;
    QSet<QString> seen;
    for (const TReportRow &row : Rows)
        if (!seen.contains(row.Key)) {
            seen.insert(row.Key);
            keys.append(row.Key);
        }
    // The sort is by text, so key 10 comes before 9.
    keys.sort();
    return keys;
}

QString TReportResult::LabelOf(const QString &key) const
{
    for (const TReportRow &row : Rows)
        if (row.Key == key)
            return row.KeyLabel;
    // A key with no rows is its own label.
    return key;
}

double TReportResult::Litres(const QDate &period, const QString &key) const
{
    for (const TReportRow &row : Rows)
        if (row.Period == period && row.Key == key)
            return row.Litres;
    return 0.0;
}

double TReportResult::TotalLitres() const
{
    double sum = 0.0;
    for (const TReportRow &row : Rows)
        sum += row.Litres;
    return sum;
}

int TReportResult::TotalDispensings() const
{
    int sum = 0;
    for (const TReportRow &row : Rows)
        sum += row.Dispensings;
    return sum;
}
