/*
 * Keeps the waiting release requests as rows of a read-only table model, telling the views of
 * every append, replacement and removal. Times are shown as a day count since 30.12.1899 with the
 * day's fraction, and expiry in RemoveStale goes by the time as that count reads back, measured
 * against the replaceable clock.
 */
#include "PendingRequests.h"

#include <QLocale>

namespace {

// The zero of the day count: 1.1.1900 12:00 lies 2.5 days after it.
const QDateTime EPOCH(QDate(1899, 12, 30), QTime(0, 0));
constexpr qint64 MS_PER_DAY = 86400000;

} // namespace

TPendingRequests::TPendingRequests(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int TPendingRequests::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TPendingRequests::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant TPendingRequests::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return Cell(index.row(), index.column());
}

QString TPendingRequests::Cell(int row, int column) const
{
    if (row < 0 || row >= FRows.size())
        return {};
    const TPendingRequest &r = FRows.at(row);
    switch (column) {
    case colMobidos:
        return r.Werknummer;
    case colIP:
        return r.ClientIp;
    case colOrdernumber:
        return r.Order;
    case colPosition:
        return QString::number(r.Position);
    case colQuality:
        return r.Quality;
    case colMl:
        return QString::number(r.Millilitres);
    case colStatus:
        // A null status shows as an empty cell.
        return r.Status.isNull() ? QString() : QString(r.Status);
    case colVerdict:
        // Empty until the DMS has answered.
        return r.Verdict == 0 ? QString() : QString::number(r.Verdict);
    case colCount:
        return QString::number(r.Count);
    case colDt:
        return r.Asked.isValid() ? DayNumberText(r.Asked) : QString();
    default:
        return {};
    }
}

QVariant TPendingRequests::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions { QStringLiteral("Mobidos"), QStringLiteral("IP"), QStringLiteral("Ordernumber"),
        QStringLiteral("Position"), QStringLiteral("Quality"), QStringLiteral("ml"), QStringLiteral("Status"),
        QStringLiteral("1/2"), QStringLiteral("Count"), QStringLiteral("dt") };
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return captions.value(section);
}

// Rebuilt from the wall-clock date and time as local time, so the count does not depend on the
// argument's time spec.
double TPendingRequests::DayNumber(const QDateTime &time)
{
    const QDateTime local(time.date(), time.time());
    return static_cast<double>(EPOCH.msecsTo(local)) / MS_PER_DAY;
}

QDateTime TPendingRequests::FromDayNumber(double days)
{
    // Rounded to the nearest millisecond, half away from zero: 2.5 gives 1.1.1900 12:00:00.000.
    return EPOCH.addMSecs(static_cast<qint64>(days * MS_PER_DAY + (days >= 0 ? 0.5 : -0.5)));
}

QString TPendingRequests::DayNumberText(const QDateTime &time)
{
    // A ten-thousand-millionth of a day is under a hundredth of a millisecond, so the text keeps
    // the time to the millisecond.
    return QLocale::system().toString(DayNumber(time), 'f', 10);
}

QDateTime TPendingRequests::Stamp(int row) const
{
    // As the "dt" text reads back: local time to the millisecond.
    const QDateTime asked = FRows.value(row).Asked;
    return asked.isValid() ? FromDayNumber(DayNumber(asked)) : QDateTime();
}

int TPendingRequests::Find(const QString &werknummer) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).Werknummer == werknummer)
            return i;
    return -1;
}

void TPendingRequests::Set(int row, const TPendingRequest &request)
{
    // A row outside the list is ignored, with no signal.
    if (row < 0 || row >= FRows.size())
        return;
    FRows[row] = request;
    emit dataChanged(index(row, 0), index(row, COLUMN_COUNT - 1));
}

int TPendingRequests::Append(const TPendingRequest &request)
{
    const int at = static_cast<int>(FRows.size());
    beginInsertRows(QModelIndex(), at, at);
    FRows.append(request);
    endInsertRows();
    return at;
}

int TPendingRequests::RemoveStale()
{
    const QDateTime now = Now();
    int removed = 0;
    // Walks backwards so that removing a row does not shift those still to check. An F row changed
    // 200 seconds ago exceeds 180 and goes; any other row of that age stays until more than 1800
    // seconds have passed.
    for (int i = static_cast<int>(FRows.size()) - 1; i >= 0; --i) {
        const QDateTime stamp = Stamp(i);
        const qint64 limitSecs = FRows.at(i).Status == QLatin1Char('F') ? 3 * 60 : 30 * 60;
        // A request without a stamp would never expire; it goes with the stale ones.
        if (!stamp.isValid() || stamp.secsTo(now) > limitSecs) {
            beginRemoveRows(QModelIndex(), i, i);
            FRows.removeAt(i);
            endRemoveRows();
            ++removed;
        }
    }
    return removed;
}
