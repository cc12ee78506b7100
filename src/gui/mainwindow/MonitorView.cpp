/*
 * Shows a line-list model in a list view with a row of buttons below it. Copy puts the model's
 * whole text on the clipboard, and clear empties the model and emits ClearRequested. An optional
 * auto-scroll box decides whether each row insertion scrolls the list to its end. AddButton lets a
 * page add its own buttons to the same row.
 */
#include "MonitorView.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "LanguageTags.h"
#include "LineListModel.h"

TMonitorView::TMonitorView(TLineListModel *model, bool withAutoScroll, QWidget *parent)
    : QWidget(parent)
    , FModel(model)
    , FList(new QListView(this))
    , FCopy(new QPushButton(QStringLiteral("copy"), this))
    , FClear(new QPushButton(QStringLiteral("clear"), this))
{
    FList->setModel(model);
    SetTag(FCopy, 2701);
    SetTag(FClear, 2702);
    FList->setUniformItemSizes(true);
    FList->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 9));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(FCopy);
    buttons->addWidget(FClear);
    // The box exists only when asked for, and a null FAutoScroll reads as "on" in AutoScroll, so
    // views without it always follow new rows.
    if (withAutoScroll) {
        FAutoScroll = new QCheckBox(QStringLiteral("auto scrolling"), this);
        FAutoScroll->setChecked(true);
        SetTag(FAutoScroll, 2703);
        buttons->addWidget(FAutoScroll);
        connect(FAutoScroll, &QCheckBox::toggled, this, &TMonitorView::AutoScrollChanged);
    }
    // The stretch must stay the last item, because AddButton inserts at count() - 1; with copy,
    // clear and the box the row holds four items, so a new button goes to index 3.
    buttons->addStretch();
    FButtons = buttons;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FList);
    layout->addLayout(buttons);

    connect(FCopy, &QPushButton::clicked, this, [this] {
        // An empty model leaves the clipboard untouched.
        if (FModel->Count() > 0)
            QApplication::clipboard()->setText(FModel->Text());
    });
    connect(FClear, &QPushButton::clicked, this, [this] {
        FModel->Clear();
        emit ClearRequested();
    });
    // Scrolls on each insertion only while auto-scroll is on, so unchecking the box keeps the
    // user's scroll position.
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] {
        if (AutoScroll())
            FList->scrollToBottom();
    });
}

void TMonitorView::AddButton(QWidget *button)
{
    // Reparenting ties the button's lifetime to this view.
    button->setParent(this);
    // Before the closing stretch.
    FButtons->insertWidget(FButtons->count() - 1, button);
}

bool TMonitorView::AutoScroll() const { return !FAutoScroll || FAutoScroll->isChecked(); }
