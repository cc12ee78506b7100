#pragma once

#include <QAbstractTableModel>
#include <QStringList>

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

    // The language numbers of the column titles (order, position, product,
    // quantity, limit, registration, chassis) and their texts in that order.
    static QList<int> TitleNumbers() { return { 4030, 4040, 4050, 4060, 4070, 4080, 4090 }; }
    void SetTitles(const QStringList &titles);

private:
    QString Litres(const QString &millilitres, bool zeroWhenNotNumber) const;

    QString Title(int number) const;

    TOrderList &FOrders;
    // The German captions until a language is applied.
    QStringList FTitles { QStringLiteral("Auftrag"), QStringLiteral("Position"), QStringLiteral("Sorte"),
        QStringLiteral("Menge"), QStringLiteral("Limit"), QStringLiteral("Kennzeichen"),
        QStringLiteral("Fahrgestellnummer") };
};
