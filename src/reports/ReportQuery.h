#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// What a consumption report adds up: the dispensings of a date range, in one
// row per period and value of the dimension.
enum TReportGrouping
{
    rgDay = 0,
    rgWeek,
    rgMonth
};

enum TReportDimension
{
    rdProduct = 0,
    rdOperator,
    rdPoint, // controller and point, or the unit
    rdOrder
};

struct TReportRequest
{
    QDate From;
    QDate To; // included
    TReportGrouping Grouping = rgDay;
    TReportDimension Dimension = rdProduct;
};

struct TReportRow
{
    QDate Period; // first day of the period: the day, the Monday of the week, the first of the month
    QString Key; // the dimension's value as stored ("011", "A/1", "L3", ...)
    QString KeyLabel; // the key with its name where one is stored ("011 Motor oil 1")
    double Litres = 0.0;
    int Dispensings = 0;
};

struct TReportResult
{
    TReportRequest Request;
    QList<TReportRow> Rows; // ordered by period, then key
    bool Ok = false;
    QString Error;

    // Every period of the range in order, those without dispensings included.
    QList<QDate> Periods() const;
    // The distinct keys, sorted as text.
    QStringList Keys() const;
    QString LabelOf(const QString &key) const;
    double Litres(const QDate &period, const QString &key) const;
    double TotalLitres() const;
    int TotalDispensings() const;
};

// Names as the command line and the CSV use them ("day", "week", "month";
// "product", "operator", "point", "order").
QString GroupingName(TReportGrouping grouping);
QString DimensionName(TReportDimension dimension);
std::optional<TReportGrouping> GroupingFromName(const QString &name);
std::optional<TReportDimension> DimensionFromName(const QString &name);

// The first day of the period that holds date.
QDate PeriodStart(const QDate &date, TReportGrouping grouping);
QDate NextPeriod(const QDate &period, TReportGrouping grouping);
// "2024-03-31", ISO week "2025-W01", "2024-03".
QString PeriodLabel(const QDate &period, TReportGrouping grouping);

// Adds up the dispensings in SQL on the date index. Blocks: callers on the
// main thread run it through TReportWorker.
TReportResult RunReport(const QSqlDatabase &db, const TReportRequest &request);
// The statement RunReport prepares (for the plan check and the benchmark).
QString ReportSql(TReportGrouping grouping, TReportDimension dimension);
// The text DispensingDate is compared with: "yyyy-MM-dd".
QString DateText(const QDate &date);
// A day written "yyyy-MM-dd"; nullopt for anything else.
std::optional<QDate> DateFromText(const QString &text);

Q_DECLARE_METATYPE(TReportResult)
