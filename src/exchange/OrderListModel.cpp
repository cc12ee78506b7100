/*
 * Presents the open-order list as a Qt table model in which each row is one TOrderList entry, cut
 * into columns by the list's format. The list's AboutToReset and Reset signals bracket a model
 * reset, and EntryChanged refreshes one row. Header titles are set through SetTitles and matched
 * by position to TitleNumbers. Millilitre fields are shown as litres with three decimals in the
 * list's decimal separator.
 */
#include "OrderListModel.h"

#include "ExchangeText.h"
#include "OrderList.h"

TOrderListModel::TOrderListModel(TOrderList &orders, QObject *parent)
    : QAbstractTableModel(parent)
    , FOrders(orders)
{
    connect(&FOrders, &TOrderList::AboutToReset, this, [this] { beginResetModel(); });
    connect(&FOrders, &TOrderList::Reset, this, [this] { endResetModel(); });
    connect(&FOrders, &TOrderList::EntryChanged, this,
        [this](int row) { emit dataChanged(index(row, 0), index(row, columnCount() - 1)); });
}

int TOrderListModel::rowCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : FOrders.Count(); }

int TOrderListModel::columnCount(const QModelIndex &parent) const
{
    if (parent.isValid())
        return 0;
    switch (FOrders.Format()) {
    case ofStandard:
        return 4;
    case ofAutoline:
        return 6;
    case ofAutolineCsv:
        return 6;
    }
    return 4;
}

QVariant TOrderListModel::data(const QModelIndex &index, int role) const
{
    // Rows past Count are answered empty, so a view still holding an older row count reads
    // nothing.
    if (!index.isValid() || index.row() >= FOrders.Count())
        return {};
    if (role == Qt::DisplayRole)
        return CellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() >= 2 && index.column() <= 4)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant TOrderListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    const QStringList standard { Title(4030), Title(4040), Title(4050), Title(4060) };
    switch (FOrders.Format()) {
    case ofAutoline:
        return (standard + QStringList { Title(4070), Title(4080) }).value(section);
    case ofAutolineCsv:
        // WipNo and LineNo are the DMS's own field names in every language.
        return QStringList { QStringLiteral("WipNo"), QStringLiteral("LineNo"), Title(4050), Title(4060), Title(4080),
            Title(4090) }
            .value(section);
    case ofStandard:
        break;
    }
    return standard.value(section);
}

// An unknown number gives index -1, and value(-1) yields an empty title; before SetTitles every
// title is empty.
QString TOrderListModel::Title(int number) const { return FTitles.value(TitleNumbers().indexOf(number)); }

void TOrderListModel::SetTitles(const QStringList &titles)
{
    // A list of another length is ignored, so each title keeps its place against TitleNumbers.
    if (titles.size() != TitleNumbers().size())
        return;
    FTitles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QString TOrderListModel::Litres(const QString &millilitres, bool zeroWhenNotNumber) const
{
    bool ok = false;
    const qint64 value = millilitres.trimmed().toLongLong(&ok);
    if (!ok && zeroWhenNotNumber)
        return FormatFixed(0.0, 3, FOrders.DecimalSeparator());
    // For example "0012500" becomes 12.5 and is shown as "12,500" with a comma separator.
    return FormatFixed(value / 1000.0, 3, FOrders.DecimalSeparator());
}

QString TOrderListModel::CellText(int row, int column) const
{
    const QString entry = FOrders.Entry(row);
    switch (FOrders.Format()) {
    case ofStandard: {
        // Start positions count from 1 in the 30-character layout, so the order runs from 7 to 17,
        // the position from 18 to 21, the quality is 22-23 and the millilitres are 24-30.
        const QString fields[] = { Copy(entry, 7, 11), Copy(entry, 18, 4), Copy(entry, 22, 2),
            Litres(Copy(entry, 24, 7), false) };
        return column >= 0 && column < 4 ? fields[column] : QString();
    }
    case ofAutoline: {
        // The Autoline field (characters 7-18) is shown last, after the ordered and dispensed
        // litres.
        const QString fields[] = { Copy(entry, 19, 12), Copy(entry, 31, 4), Copy(entry, 35, 2),
            Litres(Copy(entry, 37, 7), false), Litres(Copy(entry, 44, 7), true), Copy(entry, 7, 12) };
        return column >= 0 && column < 6 ? fields[column] : QString();
    }
    case ofAutolineCsv:
        // column + 1 skips the entry's first WipNo, which repeats the second.
        return entry.section(QLatin1Char(';'), column + 1, column + 1);
    }
    return {};
}
