#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QSqlRecord>
#include <QString>

#include "Software.h"

// Which stored dispensings to read. Every value is bound, never spliced.
struct TRecordFilter
{
    QDate From; // first day, invalid: open
    QDate To; // last day (inclusive), invalid: open
    QString Order; // exact order number, empty: any
    QString Product; // exact product number, empty: any
    QString Kmx; // controller address or unit name, empty: any
    int Point = 0; // point of that controller, 0: any
    int State = -1; // a TDeliveryState of the connected system, -1: any
};

// Where a page ends: the records come newest day first, and within a day
// highest ID first, the order of the date index. The next page starts after
// this pair, so records stored meanwhile neither repeat nor open a gap.
struct TRecordCursor
{
    QDate Date;
    qint64 Id = 0;

    QString Text() const; // "2026-03-02_4711"
    static std::optional<TRecordCursor> Parse(const QString &text);
};

struct TRecordPage
{
    bool Ok = false;
    QString Error;
    QList<QSqlRecord> Rows;
    std::optional<TRecordCursor> Next; // set when more records follow
    qint64 Total = -1; // all records of the filter, when counted
};

// The stored dispensings, filtered and read a page at a time on the date
// index: a range of days reads only those days. Blocks: the web interface
// runs it on the reports worker.
class TRecordQuery
{
public:
    static constexpr int MAX_PAGE = 5000;

    TRecordQuery(const TRecordFilter &filter, TSoftware software);

    // False when the state filter names a state the connected system's
    // records do not have (a data-file line state under a web service).
    bool StateApplies() const;
    // The fields every row holds, by name: ID, Ordernumber, CostCentre,
    // Productnumber, Productname, KMX, POINT, Usernumber, Username, Volume,
    // DispensingDate, DispensingTime and DeliveryState (a TDeliveryState).
    QString SelectSql(bool afterCursor) const;
    QString CountSql() const;

    // At most limit rows after the cursor (from the newest without one);
    // count: also the number of all records of the filter.
    TRecordPage Read(
        const QSqlDatabase &db, const std::optional<TRecordCursor> &after, int limit, bool count = false) const;

private:
    QString Where(bool afterCursor) const;
    void Bind(class QSqlQuery &query) const;

    TRecordFilter FFilter;
    TSoftware FSoftware;
    QString FStateCondition;
};
