/*
 * Builds a page with a monitor widget, which it takes over, on the left. On the right it stacks a
 * read-only, single-row table of pending requests, a label for the selected request's time stamp,
 * and a line edit with a CRC button. The table reads straight from the TPendingRequests model.
 * Moving the current row updates the stamp label through the selection model. The CRC button
 * replaces its own caption with the check digits of the edit's text.
 */
#include "PageNetwork.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "KmxCodec.h"
#include "PendingRequests.h"

TPageNetwork::TPageNetwork(QWidget *monitor, TPendingRequests &pending, QWidget *parent)
    : QWidget(parent)
    , FPending(pending)
    , FMonitor(monitor)
    , FOrders(new QTableView(this))
    , FOrderDate(new QLabel(this))
    , FEditCrc(new QLineEdit(this))
    , FCrc(new QPushButton(QStringLiteral("CRC 16"), this))
{
    FOrders->setModel(&FPending);
    FOrders->setSelectionBehavior(QAbstractItemView::SelectRows);
    FOrders->setSelectionMode(QAbstractItemView::SingleSelection);
    FOrders->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FOrders->verticalHeader()->hide();

    auto *crcRow = new QHBoxLayout;
    crcRow->addWidget(FEditCrc, 1);
    crcRow->addWidget(FCrc);
    auto *right = new QVBoxLayout;
    right->addWidget(FOrders, 1);
    right->addWidget(FOrderDate);
    right->addLayout(crcRow);
    auto *row = new QHBoxLayout(this);
    // Reparents the monitor into this page, so the page now owns it and destroys it with itself.
    monitor->setParent(this);
    row->addWidget(monitor, 1);
    row->addLayout(right, 1);

    connect(FCrc, &QPushButton::clicked, this, &TPageNetwork::ButtonCRCClick);
    connect(FOrders->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &TPageNetwork::ShowOrderDate);
}

// The check digits as caption, so that a packet can be typed and sealed here.
void TPageNetwork::ButtonCRCClick() { FCrc->setText(TelegramCrc(FEditCrc->text())); }

void TPageNetwork::ShowOrderDate()
{
    const QModelIndex current = FOrders->currentIndex();
    // With no current row or an invalid stamp the label is emptied; otherwise the time shows as
    // day.month.year hours:minutes:seconds:milliseconds.
    const QDateTime stamp = current.isValid() ? FPending.Stamp(current.row()) : QDateTime();
    FOrderDate->setText(stamp.isValid() ? stamp.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss:zzz")) : QString());
}
