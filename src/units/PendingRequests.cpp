#include "PendingRequests.h"

#include <QLocale>

namespace {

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

QVariant TPendingRequests::headerData(int section, Qt::Orientation orientation, int role) const
{
    static const QStringList captions { QStringLiteral("Mobidos"), QStringLiteral("IP"), QStringLiteral("Ordernumber"),
        QStringLiteral("Position"), QStringLiteral("Quality"), QStringLiteral("ml"), QStringLiteral("Status"),
        QStringLiteral("1/2"), QStringLiteral("Count"), QStringLiteral("dt") };
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return captions.value(section);
}

double TPendingRequests::DayNumber(const QDateTime &time)
{
    const QDateTime local(time.date(), time.time());
    return static_cast<double>(EPOCH.msecsTo(local)) / MS_PER_DAY;
}

QDateTime TPendingRequests::FromDayNumber(double days)
{
    return EPOCH.addMSecs(static_cast<qint64>(days * MS_PER_DAY + (days >= 0 ? 0.5 : -0.5)));
}

QString TPendingRequests::NowText() const { return QLocale::system().toString(DayNumber(Now()), 'f', 10); }

QDateTime TPendingRequests::Stamp(int row) const
{
    bool ok = false;
    const double days = QLocale::system().toDouble(Cell(row, colDt), &ok);
    return ok ? FromDayNumber(days) : QDateTime();
}

int TPendingRequests::Find(const QString &werknummer) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).value(colMobidos) == werknummer)
            return i;
    return -1;
}

void TPendingRequests::SetCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= FRows.size() || column < 0 || column >= COLUMN_COUNT)
        return;
    FRows[row][column] = text;
    emit dataChanged(index(row, column), index(row, column));
}

int TPendingRequests::Append(const QStringList &row)
{
    const int at = static_cast<int>(FRows.size());
    beginInsertRows(QModelIndex(), at, at);
    QStringList cells = row;
    while (cells.size() < COLUMN_COUNT)
        cells.append(QString());
    FRows.append(cells.mid(0, COLUMN_COUNT));
    endInsertRows();
    return at;
}

int TPendingRequests::RemoveStale()
{
    const QDateTime now = Now();
    int removed = 0;
    for (int i = static_cast<int>(FRows.size()) - 1; i >= 0; --i) {
        const QDateTime stamp = Stamp(i);
        const qint64 limitSecs = Cell(i, colStatus) == QLatin1String("F") ? 3 * 60 : 30 * 60;
        // An unreadable stamp would never expire; it goes with the stale ones.
        if (!stamp.isValid() || stamp.secsTo(now) > limitSecs) {
            beginRemoveRows(QModelIndex(), i, i);
            FRows.removeAt(i);
            endRemoveRows();
            ++removed;
        }
    }
    return removed;
}
