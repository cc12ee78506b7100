/*
 * Runs the data view's query on the named connection and hands the result to the model. Each
 * change of what is shown, whether a mode switch, a picker change, a new day, a filter or a title
 * click, rebuilds or edits the TDataQuery and then calls Exec, which binds the date range only in
 * date-range mode. Refresh requests go through a single-shot timer that restarts on each call, so
 * a burst ends in one reload. RangeChanged and FilterChanged tell the window the resulting state.
 */
#include "DataView.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTimer>

#include "DataViewModel.h"

namespace {

const char *const DATE_FORMAT = "yyyy-MM-dd";

void BindRange(QSqlQuery &query, const QDate &start, const QDate &ende)
{
    query.bindValue(QStringLiteral(":START"), start.toString(QLatin1String(DATE_FORMAT)));
    query.bindValue(QStringLiteral(":ENDE"), ende.toString(QLatin1String(DATE_FORMAT)));
}

} // namespace

TDataView::TDataView(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FConnectionName(connectionName)
    , FModel(new TDataViewModel(this))
    , TimerRefreshData(new QTimer(this))
{
    TimerRefreshData->setSingleShot(true);
    TimerRefreshData->setInterval(REFRESH_DELAY_MS);
    connect(TimerRefreshData, &QTimer::timeout, this, &TDataView::TimerRefreshDataTimer);
    // The query is only built here; it first runs on a refresh or an explicit open.
    FQuery.Build(QLatin1String(TDataQuery::CLOSING_AUTOMATIC));
    ResetRange();
}

// The date from the clock or SetToday, else the system date.
QDate TDataView::Today() const { return FToday.isValid() ? FToday : QDate::currentDate(); }

bool TDataView::RefreshPending() const { return TimerRefreshData->isActive(); }

int TDataView::RowCount() const { return FModel->rowCount(); }

// Both ends are inclusive in the query, so the range covers eight days: with today the 10th, the
// 3rd to the 10th.
void TDataView::ResetRange()
{
    FEnde = Today();
    FStart = FEnde.addDays(-RANGE_DAYS);
}

bool TDataView::OpenDataQuery(const QString &closingLine)
{
    FQuery.Build(closingLine);
    return Exec();
}

bool TDataView::Exec()
{
    // The query is made scrollable so the model can move through its rows.
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    query.setForwardOnly(false);
    bool ok = query.prepare(FQuery.Text());
    if (ok && !FQuery.Automatic())
        BindRange(query, FStart, FEnde);
    ok = ok && query.exec();
    // On failure the model is cleared, so no stale rows remain next to the error.
    if (!ok) {
        FModel->clear();
        emit QueryFailed(query.lastError().text());
        return false;
    }
    FModel->setQuery(std::move(query));
    // Only successful runs are counted.
    ++FReloads;
    emit Reloaded();
    return true;
}

int TDataView::TotalRows() const
{
    // The same selection without its order and closing line.
    QStringList lines = FQuery.Lines().mid(0, FQuery.Lines().size() - 2);
    // Automatic mode shows at most 100 rows, so the count is capped the same way.
    if (FQuery.Automatic())
        lines << QStringLiteral("LIMIT 100");
    QSqlQuery query(QSqlDatabase::database(FConnectionName, false));
    if (!query.prepare(QStringLiteral("SELECT COUNT(*) FROM (") + lines.join(QLatin1Char('\n')) + QLatin1Char(')')))
        return RowCount();
    if (!FQuery.Automatic())
        BindRange(query, FStart, FEnde);
    if (!query.exec() || !query.next())
        return RowCount();
    return query.value(0).toInt();
}

void TDataView::Refresh() { TimerRefreshData->start(); }

void TDataView::TimerRefreshDataTimer()
{
    // In date-range mode the query reruns only when none is active.
    TimerRefreshData->stop();
    // Date-range mode keeps what the user chose; new records show when the
    // range, the mode or the sort changes.
    if (!FModel->query().isActive() || FQuery.Automatic())
        Exec();
}

// Switching on resets the range to the last seven days; switching off keeps the current range for
// the range query.
void TDataView::SetAutoRefresh(bool on)
{
    ClearFilter();
    if (on)
        ResetRange();
    OpenDataQuery(QLatin1String(on ? TDataQuery::CLOSING_AUTOMATIC : TDataQuery::CLOSING_RANGE));
    emit RangeChanged(FStart, FEnde, on);
}

void TDataView::DateTimePickerDataStartChange(const QDate &start, const QDate &ende)
{
    ClearFilter();
    FStart = start;
    FEnde = ende;
    OpenDataQuery(QLatin1String(TDataQuery::CLOSING_RANGE));
    emit RangeChanged(FStart, FEnde, false);
}

void TDataView::DayChanged(const QDate &today)
{
    // The day is recorded in either mode, but only automatic mode moves its range.
    FToday = today;
    if (!FQuery.Automatic())
        return;
    ResetRange();
    OpenDataQuery(QLatin1String(TDataQuery::CLOSING_AUTOMATIC));
    emit RangeChanged(FStart, FEnde, true);
}

void TDataView::ClockTick(const QDate &today)
{
    // The first tick only records the day; a later tick with another date counts as a day change.
    if (!FToday.isValid())
        FToday = today;
    else if (today != FToday)
        DayChanged(today);
}

bool TDataView::DBGridDataTitleClick(int column)
{
    // Sorting only applies in date-range mode and with rows to show.
    if (FQuery.Automatic() || !FModel->query().isActive() || FModel->rowCount() == 0)
        return false;
    if (!FQuery.TitleClick(FModel->Field(column)))
        return false;
    return Exec();
}

void TDataView::ResendRow(int row)
{
    if (row < 0 || row >= FModel->rowCount())
        return;
    const QSqlRecord record = FModel->Row(row);
    const QString xml = record.value(QStringLiteral("Xml")).toString().trimmed();
    bool resend = false;
    // Ecaros rows are resent only when their Xml mark is "-", Dracar and Ramos rows unless it is
    // "d", rows of any other software never.
    switch (FSoftware) {
    case pEcaros:
        // Only a report the DMS has not confirmed is retried.
        resend = xml == QLatin1String("-");
        break;
    case pDracar:
    case pRamos:
        resend = xml != QLatin1String("d");
        break;
    default:
        break;
    }
    if (resend)
        emit ResendRequested(FSoftware, record);
}

void TDataView::ShowFiltered(const QString &condition, const QDate &start, const QDate &ende)
{
    FStart = start;
    FEnde = ende;
    // The filter is set before the query is built, since Build reads it.
    FQuery.SetFilter(condition);
    OpenDataQuery(QLatin1String(TDataQuery::CLOSING_RANGE));
    emit RangeChanged(FStart, FEnde, false);
    emit FilterChanged(!condition.isEmpty());
}

void TDataView::ClearFilter()
{
    // FilterChanged is emitted only when a filter was actually in place.
    if (FQuery.Filter().isEmpty())
        return;
    FQuery.SetFilter(QString());
    emit FilterChanged(false);
}
