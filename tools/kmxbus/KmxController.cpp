/*
 * Builds the status answer payloads of an emulated controller as fixed-width text. StatusPayload
 * picks the layout by Generation. KMX II sends its first four points. KMX III sends up to nine
 * reported points as records, and each record is prefixed with its point character. Both layouts
 * end with a 6-character date and a 4-character time.
 */
#include "KmxController.h"

#include "KmxCodec.h"

namespace {

// Pads on the left with zeros and then keeps only the rightmost width characters, so an overlong
// value loses its leading characters. Number(123456, 5) gives "23456".
QString Field(const QString &text, int width) { return PadLeft(text, width, QLatin1Char('0')).right(width); }

QString Number(int value, int width) { return Field(QString::number(value), width); }

} // namespace

QString Kmx2StatusPayload(
    QChar address, const std::array<TKmxPoint, 4> &points, const QString &date, const QString &time)
{
    QString s = QString(address) + QLatin1Char('t');
    for (const TKmxPoint &p : points)
        s += QString::number(p.State % 10) + PadRight(p.Order, 11, QLatin1Char(' ')).left(11) + Number(p.Quantity, 5)
            + Number(p.Operator, 3);
    return s + Field(date, 6) + Field(time, 4);
}

QString Kmx3StatusPayload(
    QChar address, const QList<std::pair<int, TKmxPoint>> &records, const QString &date, const QString &time)
{
    // The record count is sent as one digit, so any records beyond nine are dropped.
    const int n = std::min<int>(static_cast<int>(records.size()), 9);
    QString s = QString(address) + QLatin1Char('i') + QString::number(n);
    for (int k = 0; k < n; ++k) {
        const auto &[point, p] = records.at(k);
        s += PointChar(point) + QString::number(p.State % 10) + PadRight(p.Order, 11, QLatin1Char(' ')).left(11)
            + Field(p.Position, 4);
        // In state 7 the 10-character cost centre takes the place of quantity (6) and operator
        // (4), so every record keeps the same length.
        if (p.State == 7)
            s += PadRight(p.CostCentre, 10, QLatin1Char(' ')).left(10);
        else
            s += Number(p.Quantity, 6) + Number(p.Operator, 4);
    }
    return s + Field(date, 6) + Field(time, 4);
}

QString TKmxController::StatusPayload() const
{
    if (Generation == kgKmx2) {
        std::array<TKmxPoint, 4> four {};
        for (int j = 0; j < 4; ++j)
            four[j] = Points[j];
        return Kmx2StatusPayload(Address, four, Date, Time);
    }
    QList<std::pair<int, TKmxPoint>> records;
    // Only points marked Reported become records, and they are listed in point order from 1 to 10.
    for (int j = 0; j < 10; ++j)
        if (Points[j].Reported)
            records.append({ j + 1, Points[j] });
    return Kmx3StatusPayload(Address, records, Date, Time);
}
