#include "PageOrders.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "OrderList.h"
#include "OrderListModel.h"

// Builds the Orders tab. It shows the order list through TOrderListModel in a read-only table that
// selects whole rows, keeps a count label in step with the list and places a delete button below.
// After confirmation the button empties the list and reports it.
TPageOrders::TPageOrders(TOrderList &orders, QWidget *parent)
    : QWidget(parent)
    , FOrders(orders)
    , FModel(new TOrderListModel(orders, this))
    , FView(new QTableView(this))
    , FCount(new QLabel(this))
    , FDelete(new QPushButton(QStringLiteral("Löschen"), this))
{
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

    // The signal only reports later changes, so the current count is set once here.
    FCount->setText(orders.CountText());
    connect(&orders, &TOrderList::CountTextChanged, FCount, &QLabel::setText);
    connect(FDelete, &QPushButton::clicked, this, &TPageOrders::AskAndClear);
}

void TPageOrders::AskAndClear()
{
    // FDeleteQuestion stays empty until SetDeleteQuestion is called. Any answer but Yes, including
    // closing the box, leaves the list untouched.
    if (QMessageBox::warning(this, QStringLiteral("PC Tarvex"), FDeleteQuestion, QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    FOrders.Clear();
    // Emitted only after the list has been cleared.
    emit OrdersCleared();
}
