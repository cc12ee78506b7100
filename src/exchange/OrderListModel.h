#pragma once

#include <QAbstractTableModel>

class TOrderList;

// The Orders tab's list view ("ListViewOrder") over the order list: the
// columns are read from the entries, so the view can never drift from the list.
class TOrderListModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TOrderListModel(TOrderList &orders, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The shown text of one cell; the view and the tests use the same text.
    QString CellText(int row, int column) const;

private:
    QString Litres(const QString &millilitres, bool zeroWhenNotNumber) const;

    TOrderList &FOrders;
};
