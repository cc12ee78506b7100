/*
 * Stacks groups in a column, each inserted just before the final stretch so all stay at the top.
 */
#include "GroupPage.h"

#include <QVBoxLayout>

TGroupPage::TGroupPage(QWidget *parent)
    : QWidget(parent)
    , FLayout(new QVBoxLayout(this))
{
    FLayout->addStretch();
}

void TGroupPage::AddGroup(QWidget *group) { FLayout->insertWidget(FLayout->count() - 1, group); }
