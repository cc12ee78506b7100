/*
 * Writes a report result as CSV text: a fixed header, then one line per entry of result.Rows in
 * stored order. Only the key and the name pass through Field for quoting.
 */
#include "ReportCsv.h"

#include <QStringList>

#include "ReportQuery.h"

namespace {

QString Field(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n'))
        && !text.contains(QLatin1Char('\r')))
        return text;
    QString quoted = text;
    // Inner quotes are doubled, so a"b becomes "a""b".
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

QByteArray ReportCsv(const TReportResult &result)
{
    const TReportGrouping grouping = result.Request.Grouping;
    QByteArray out;
    const QStringList header { QStringLiteral("period"), DimensionName(result.Request.Dimension),
        QStringLiteral("name"), QStringLiteral("litres"), QStringLiteral("dispensings") };
    out += header.join(QLatin1Char(',')).toUtf8() + "\r\n";
    for (const TReportRow &row : result.Rows) {
        // The name is KeyLabel with the key prefix cut off: Key 12 and KeyLabel 12 Diesel give
        // Diesel. A label that is only the key gives an empty name.
        QString name = row.KeyLabel.mid(row.Key.size()).trimmed();
        const QStringList fields { PeriodLabel(row.Period, grouping), Field(row.Key), Field(name),
            QString::number(row.Litres, 'f', 3), QString::number(row.Dispensings) };
        out += fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
    }
    return out;
}
