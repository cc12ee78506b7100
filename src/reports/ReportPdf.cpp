/*
 * Draws a report into an A4 PDF. The first page carries a heading, a subtitle and a chart of
 * litres per period, and the row table follows across as many pages as it needs. WriteReportPdf
 * paints into a temporary file beside the target with one QPainter. It calls DrawChart for the
 * chart area and a line helper for each table row; that helper breaks pages, repeats the header
 * and reports progress. Only after painter and writer are gone is the temporary file read back and
 * written to the target through QSaveFile.
 */
#include "ReportPdf.h"

#include <algorithm>
#include <cmath>

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTemporaryFile>

#include "ReportQuery.h"

namespace {

constexpr int RESOLUTION = 300;
constexpr int MAX_SERIES = 10; // more values of the dimension are put together as "..."

// Eleven colours, one per possible series including the folded one; an index past the end wraps
// around.
QColor SeriesColor(int index)
{
    static const QColor colors[] = { QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
        QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b), QColor(0xe3, 0x77, 0xc2),
        QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22), QColor(0x17, 0xbe, 0xcf), QColor(0x60, 0x60, 0x60) };
    return colors[index % static_cast<int>(std::size(colors))];
}

// A value axis step of 1, 2 or 5 times a power of ten giving about five lines.
double NiceStep(double max)
{
    // An empty chart still gets a unit step, so later divisions by step and top never divide by
    // zero. For max 37: raw is 7.4 and magnitude 1, and the first factor with 7.4 <= f is 10, so
    // the step is 10.
    if (max <= 0.0)
        return 1.0;
    const double raw = max / 5.0;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    for (double f : { 1.0, 2.0, 5.0, 10.0 })
        if (raw <= f * magnitude)
            return f * magnitude;
    return 10.0 * magnitude;
}

void DrawChart(QPainter &p, const QRectF &area, const TReportResult &result, bool stacked)
{
    // Uses every period of the request, so a period without rows still gets an empty slot.
    const QList<QDate> periods = result.Periods();
    QStringList keys = result.Keys();
    const bool folded = keys.size() > MAX_SERIES;
    // A plain bar chart puts every row into one series with an empty key. A stacked chart keeps
    // one series per sorted key. With 14 keys, keys 0 to 9 keep their own series and the last four
    // share series 10.
    if (!stacked)
        keys = QStringList { QString() };
    const int series = folded && stacked ? MAX_SERIES + 1 : static_cast<int>(keys.size());
    // Per period and series the litres; with too many keys the rest go together.
    QList<QList<double>> values(periods.size(), QList<double>(series, 0.0));
    for (const TReportRow &row : result.Rows) {
        const qsizetype pi = periods.indexOf(row.Period);
        // A row whose period is not among the computed periods is left out of the chart.
        if (pi < 0)
            continue;
        int si = 0;
        if (stacked) {
            si = static_cast<int>(keys.indexOf(row.Key));
            if (si >= MAX_SERIES)
                si = MAX_SERIES;
        }
        values[pi][si] += row.Litres;
    }
    // max is the tallest bar, the sum of its series, not the largest single value.
    double max = 0.0;
    for (const QList<double> &v : values) {
        double sum = 0.0;
        for (double x : v)
            sum += x;
        max = std::max(max, sum);
    }
    const double step = NiceStep(max);
    // Rounds the axis top up to a whole step: max 37 with step 10 gives 40. The top is never below
    // one step.
    const double top = std::max(step, std::ceil(max / step) * step);

    const QFontMetricsF fm(p.font(), p.device());
    // The widest value label is the top one, with one decimal when the step is below 1.
    const double axisLabelWidth = fm.horizontalAdvance(QString::number(top, 'f', step < 1.0 ? 1 : 0)) + 20.0;
    // One legend line per four series, taken from the plot's height.
    const double legendHeight = stacked ? fm.height() * 1.6 * std::ceil(series / 4.0) : 0.0;
    const QRectF plot(area.left() + axisLabelWidth, area.top() + 10.0, area.width() - axisLabelWidth - 10.0,
        area.height() - fm.height() * 2.5 - legendHeight);

    p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1.0));
    // Running to top plus half a step still draws the top line despite rounding in the repeated
    // additions. The pen turns black for each label and grey again for the next line.
    for (double v = 0.0; v <= top + step / 2.0; v += step) {
        const double y = plot.bottom() - v / top * plot.height();
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y - fm.height() / 2.0, axisLabelWidth - 10.0, fm.height()),
            Qt::AlignRight | Qt::AlignVCenter, QString::number(v, 'f', step < 1.0 ? 1 : 0));
        p.setPen(QPen(QColor(0xc0, 0xc0, 0xc0), 1.0));
    }
    p.setPen(Qt::black);
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    // n is at least 1 so the slot width stays defined with no periods. Bars fill 70% of a slot but
    // never less than one unit.
    const int n = std::max<int>(1, static_cast<int>(periods.size()));
    const double slot = plot.width() / n;
    const double barWidth = std::max(1.0, slot * 0.7);
    // Labels: as many as fit without overlapping.
    const double labelWidth = fm.horizontalAdvance(QStringLiteral("2025-W01")) + 10.0;
    // With slot 30 and labelWidth 90, only every third period is labelled.
    const int labelEvery = std::max(1, static_cast<int>(std::ceil(labelWidth / slot)));
    for (int i = 0; i < periods.size(); ++i) {
        const double x = plot.left() + slot * i + (slot - barWidth) / 2.0;
        double base = 0.0;
        // Segments are drawn bottom up, and base holds the litres already drawn beneath. Zero or
        // negative values draw nothing and leave base alone.
        for (int s = 0; s < series; ++s) {
            const double v = values[i][s];
            if (v <= 0.0)
                continue;
            const double h = v / top * plot.height();
            p.fillRect(QRectF(x, plot.bottom() - (base + v) / top * plot.height(), barWidth, h), SeriesColor(s));
            base += v;
        }
        if (i % labelEvery == 0)
            p.drawText(QRectF(plot.left() + slot * i - labelWidth / 2.0 + slot / 2.0, plot.bottom() + 5.0, labelWidth,
                           fm.height()),
                Qt::AlignHCenter | Qt::AlignTop, PeriodLabel(periods.at(i), result.Request.Grouping));
    }
    if (!stacked)
        return;
    // Legend below the axis: four entries a line.
    const double entryWidth = plot.width() / 4.0;
    // The legend starts two lines below the axis, past the period labels, and moves down one
    // legend line at every fourth entry.
    double y = plot.bottom() + fm.height() * 2.0;
    for (int s = 0; s < series; ++s) {
        const double x = plot.left() + entryWidth * (s % 4);
        if (s > 0 && s % 4 == 0)
            y += fm.height() * 1.6;
        p.fillRect(QRectF(x, y + fm.height() * 0.2, fm.height() * 0.8, fm.height() * 0.8), SeriesColor(s));
        // In a folded chart the eleventh entry stands for all remaining keys and shows as ...
        const QString text = s < MAX_SERIES || !folded ? result.LabelOf(keys.at(s)) : QStringLiteral("...");
        p.drawText(QRectF(x + fm.height(), y, entryWidth - fm.height() * 1.2, fm.height() * 1.2),
            Qt::AlignLeft | Qt::AlignVCenter, fm.elidedText(text, Qt::ElideRight, entryWidth - fm.height() * 1.2));
    }
}

} // namespace

bool WriteReportPdf(const QString &path, const TReportResult &result, const TReportCaptions &captions, bool stacked,
    QString *error, const TPdfProgress &progress)
{
    // QPdfWriter writes as it goes and reports no failure; the document is
    // made in a temporary file beside the target and copied in through a
    // QSaveFile, so a failed run never leaves half a report under the name.
    const QFileInfo target(path);
    // Opening only reserves a unique name in the target's folder. It is closed at once so
    // QPdfWriter can write to it by name, and temp removes the file when it goes out of scope.
    QTemporaryFile temp(target.absolutePath() + QStringLiteral("/.report-XXXXXX.pdf"));
    if (!temp.open()) {
        if (error)
            *error = temp.errorString();
        return false;
    }
    temp.close();
    bool cancelled = false;
    {
        QPdfWriter writer(temp.fileName());
        // At 300 dpi, all coordinates below are device units of the page inside the 15 mm margins,
        // taken from the writer's width and height.
        writer.setResolution(RESOLUTION);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setTitle(captions.Title);
        writer.setCreator(QStringLiteral("PC Tarvex File"));
        QPainter p;
        if (!p.begin(&writer)) {
            if (error)
                *error = QStringLiteral("cannot start the PDF");
            return false;
        }
        const QRectF page(QPointF(0, 0), QSizeF(writer.width(), writer.height()));
        QFont body(QStringLiteral("DejaVu Sans"));
        body.setPointSizeF(9.0);
        QFont heading = body;
        heading.setPointSizeF(16.0);
        heading.setBold(true);
        const TReportRequest &r = result.Request;

        p.setFont(heading);
        const QFontMetricsF hm(heading, &writer);
        p.drawText(QRectF(page.left(), page.top(), page.width(), hm.height() * 1.3), Qt::AlignLeft, captions.Title);
        p.setFont(body);
        const QFontMetricsF fm(body, &writer);
        QFont bold = body;
        bold.setBold(true);
        double y = page.top() + hm.height() * 1.6;
        const QString subtitle = captions.Range + QStringLiteral(": ") + DateText(r.From) + QStringLiteral(" - ")
            + DateText(r.To) + QStringLiteral("    ") + captions.Grouping + QStringLiteral(": ")
            + GroupingName(r.Grouping) + QStringLiteral("    ") + captions.Dimension + QStringLiteral(": ")
            + DimensionName(r.Dimension);
        p.drawText(QRectF(page.left(), y, page.width(), fm.height() * 1.2), Qt::AlignLeft, subtitle);
        y += fm.height() * 2.0;
        // The chart gets the full width and 42% of the page height under the subtitle; the table
        // starts one and a half lines below it.
        const QRectF chart(page.left(), y, page.width(), page.height() * 0.42);
        DrawChart(p, chart, result, stacked);
        y = chart.bottom() + fm.height() * 1.5;

        const double rowHeight = fm.height() * 1.35;
        const double colPeriod = page.width() * 0.18;
        const double colKey = page.width() * 0.50;
        const double colLitres = page.width() * 0.16;
        int pageNumber = 1;
        // header, footer and line share y and pageNumber by reference. header moves y past the
        // column titles and their rule.
        const auto header = [&] {
            p.setFont(bold);
            p.drawText(QRectF(page.left(), y, colPeriod, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, captions.Period);
            p.drawText(
                QRectF(page.left() + colPeriod, y, colKey, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, captions.Key);
            p.drawText(QRectF(page.left() + colPeriod + colKey, y, colLitres, rowHeight),
                Qt::AlignRight | Qt::AlignVCenter, captions.Litres);
            p.drawText(QRectF(page.left() + colPeriod + colKey + colLitres, y,
                           page.width() - colPeriod - colKey - colLitres, rowHeight),
                Qt::AlignRight | Qt::AlignVCenter, captions.Dispensings);
            y += rowHeight;
            p.drawLine(QPointF(page.left(), y), QPointF(page.right(), y));
            p.setFont(body);
        };
        const auto footer = [&] {
            p.drawText(QRectF(page.left(), page.bottom() - fm.height(), page.width(), fm.height()), Qt::AlignRight,
                captions.Page + QLatin1Char(' ') + QString::number(pageNumber));
        };
        const auto line = [&](const QString &a, const QString &b, const QString &c, const QString &d) {
            // A row that would reach the two-line footer band closes the page with footer and
            // progress, then opens a new page with a header. When progress answers false, the row
            // is not drawn and cancelled stops the loop.
            if (y + rowHeight > page.bottom() - fm.height() * 2.0) {
                footer();
                if (progress && !progress(pageNumber)) {
                    cancelled = true;
                    return;
                }
                writer.newPage();
                ++pageNumber;
                y = page.top();
                header();
            }
            p.drawText(QRectF(page.left(), y, colPeriod, rowHeight), Qt::AlignLeft | Qt::AlignVCenter, a);
            p.drawText(QRectF(page.left() + colPeriod, y, colKey, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                fm.elidedText(b, Qt::ElideRight, colKey - 10.0));
            p.drawText(QRectF(page.left() + colPeriod + colKey, y, colLitres, rowHeight),
                Qt::AlignRight | Qt::AlignVCenter, c);
            p.drawText(QRectF(page.left() + colPeriod + colKey + colLitres, y,
                           page.width() - colPeriod - colKey - colLitres, rowHeight),
                Qt::AlignRight | Qt::AlignVCenter, d);
            y += rowHeight;
        };
        header();
        for (const TReportRow &row : result.Rows) {
            line(PeriodLabel(row.Period, r.Grouping), row.KeyLabel, QString::number(row.Litres, 'f', 3),
                QString::number(row.Dispensings));
            if (cancelled)
                break;
        }
        // The total goes through line too and may open a page of its own. The answer of the final
        // progress call is ignored, since nothing is left to stop.
        if (!cancelled) {
            p.setFont(bold);
            line(captions.Total, QString(), QString::number(result.TotalLitres(), 'f', 3),
                QString::number(result.TotalDispensings()));
            footer();
            if (progress)
                progress(pageNumber);
        }
        p.end();
    }
    if (cancelled) {
        if (error)
            *error = QStringLiteral("cancelled");
        return false;
    }
    QFile made(temp.fileName());
    QSaveFile out(path);
    // An empty file counts as nothing written, since QPdfWriter reports no errors itself.
    if (!made.open(QIODevice::ReadOnly) || made.size() == 0) {
        if (error)
            *error = QStringLiteral("the PDF was not written: ") + made.errorString();
        return false;
    }
    const QByteArray bytes = made.readAll();
    // QSaveFile replaces the target only on commit, so a failed write leaves an earlier file at
    // path as it was.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}
