/*
 * Rebuilds a QChart from a report result by dropping the old series and axes and laying out one
 * category per period in result order. Each row's litres are summed into the bar at its period,
 * either in one set or in one set per dimension key. A category axis at the bottom and a value
 * axis from zero on the left are then attached to the new series.
 */
#include "ReportChart.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QStackedBarSeries>
#include <QValueAxis>

#include "ReportQuery.h"

namespace {

// At most ten named sets; an eleventh set named "..." takes every further key.
constexpr int MAX_SERIES = 10;

} // namespace

void FillReportChart(QChart &chart, const TReportResult &result, bool stacked, const QString &litresTitle)
{
    chart.removeAllSeries();
    // A removed axis is the caller's again.
    for (QAbstractAxis *axis : chart.axes()) {
        chart.removeAxis(axis);
        delete axis;
    }
    const QList<QDate> periods = result.Periods();
    QStringList categories;
    for (const QDate &period : periods)
        categories << PeriodLabel(period, result.Request.Grouping);

    QAbstractBarSeries *series = nullptr;
    if (stacked) {
        series = new QStackedBarSeries;
        const QStringList keys = result.Keys();
        const int shown = std::min<int>(MAX_SERIES, static_cast<int>(keys.size()));
        QList<QBarSet *> sets;
        for (int k = 0; k < shown; ++k)
            sets << new QBarSet(result.LabelOf(keys.at(k)));
        if (keys.size() > MAX_SERIES)
            sets << new QBarSet(QStringLiteral("..."));
        // Each set starts with one zero per period, so replace can add row litres in place.
        for (QBarSet *set : sets)
            for (int i = 0; i < periods.size(); ++i)
                set->append(0.0);
        for (const TReportRow &row : result.Rows) {
            const qsizetype pi = periods.indexOf(row.Period);
            // Clamping sends keys beyond the tenth to the "..." set: with 13 keys, index 12
            // becomes 10. A key that is not found stays -1 and its row is skipped. With ten keys
            // or fewer the index never reaches 10.
            const qsizetype ki = std::min<qsizetype>(keys.indexOf(row.Key), MAX_SERIES);
            if (pi >= 0 && ki >= 0)
                sets[ki]->replace(static_cast<int>(pi), sets[ki]->at(static_cast<int>(pi)) + row.Litres);
        }
        series->append(sets);
    } else {
        series = new QBarSeries;
        auto *set = new QBarSet(litresTitle);
        for (int i = 0; i < periods.size(); ++i)
            set->append(0.0);
        for (const TReportRow &row : result.Rows) {
            const qsizetype pi = periods.indexOf(row.Period);
            if (pi >= 0)
                set->replace(static_cast<int>(pi), set->at(static_cast<int>(pi)) + row.Litres);
        }
        series->append(set);
    }
    chart.addSeries(series);
    auto *x = new QBarCategoryAxis;
    x->append(categories);
    // More than 12 period labels are turned vertical.
    x->setLabelsAngle(categories.size() > 12 ? -90 : 0);
    chart.addAxis(x, Qt::AlignBottom);
    series->attachAxis(x);
    auto *y = new QValueAxis;
    y->setTitleText(litresTitle);
    y->setMin(0.0);
    chart.addAxis(y, Qt::AlignLeft);
    series->attachAxis(y);
    y->applyNiceNumbers();
    // Only the stacked form has several sets, so only it shows a legend.
    chart.legend()->setVisible(stacked);
    chart.legend()->setAlignment(Qt::AlignBottom);
}
