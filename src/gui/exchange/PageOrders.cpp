/*
 * Builds the Orders tab: a read-only table over the order list model that selects whole rows, a
 * count label that follows the list's CountTextChanged signal, and a delete button. Clearing runs
 * only through the confirmation callback set from outside, and OrdersCleared is emitted after the
 * list has been emptied.
 */
#include "PageOrders.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "OrderList.h"
#include "OrderListModel.h"

TPageOrders::TPageOrders(TOrderList &orders, QWidget *parent)
    : QWidget(parent)
    , FOrders(orders)
    , FModel(new TOrderListModel(orders, this))
    , FView(new QTableView(this))
    , FCount(new QLabel(this))
    , FDelete(new QPushButton(QStringLiteral("Löschen"), this))
{
    SetTag(FDelete, 2393);
    FView->setModel(FModel);
    FView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FView->verticalHeader()->hide();
    FView->verticalHeader()->setDefaultSectionSize(20);
    FView->horizontalHeader()->setStretchLastSection(true);

    auto *bottom = new QHBoxLayout;
    bottom->addWidget(FCount);
    bottom->addStretch();
    bottom->addWidget(FDelete);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FView);
    layout->addLayout(bottom);

    // The label takes the current text once here; the connection below carries only later changes.
    FCount->setText(orders.CountText());
    connect(&orders, &TOrderList::CountTextChanged, FCount, &QLabel::setText);
    connect(FDelete, &QPushButton::clicked, this, &TPageOrders::AskAndClear);
}

QList<int> TPageOrders::TitleTags() { return TOrderListModel::TitleNumbers(); }

void TPageOrders::SetTitles(const QStringList &titles) { FModel->SetTitles(titles); }

void TPageOrders::AskAndClear()
{
    // An unset callback counts as No, so the button does nothing until SetConfirmDelete has been
    // called.
    if (!FConfirmDelete || !FConfirmDelete())
        return;
    FOrders.Clear();
    emit OrdersCleared();
}
