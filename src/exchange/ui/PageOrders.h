#pragma once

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
    // The question asked before all order data is deleted (message 120).
    void SetDeleteQuestion(const QString &question) { FDeleteQuestion = question; }

signals:
    void OrdersCleared();

private:
    void AskAndClear();

    TOrderList &FOrders;
    TOrderListModel *FModel;
    QTableView *FView;
    QLabel *FCount;
    QPushButton *FDelete;
    QString FDeleteQuestion;
};
