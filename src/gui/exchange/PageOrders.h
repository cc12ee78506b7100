#pragma once

#include <functional>

#include <QList>
#include <QWidget>

class QLabel;
class QPushButton;
class QTableView;
class TOrderList;
class TOrderListModel;

// The Orders tab: the open order positions, their count and the "Löschen"
// button that empties the list after asking.
class TPageOrders : public QWidget
{
    Q_OBJECT

public:
    TPageOrders(TOrderList &orders, QWidget *parent = nullptr);

    QPushButton *DeleteButton() const { return FDelete; }
    // The question asked before all order data is deleted (the window asks
    // message 120 under the program's title); true empties the list.
    void SetConfirmDelete(std::function<bool()> confirm) { FConfirmDelete = std::move(confirm); }
    // The column titles' language numbers and their texts in that order.
    static QList<int> TitleTags();
    void SetTitles(const QStringList &titles);

signals:
    void OrdersCleared();

private:
    void AskAndClear();

    TOrderList &FOrders;
    TOrderListModel *FModel = nullptr;
    QTableView *FView = nullptr;
    QLabel *FCount = nullptr;
    QPushButton *FDelete = nullptr;
    std::function<bool()> FConfirmDelete;
};
