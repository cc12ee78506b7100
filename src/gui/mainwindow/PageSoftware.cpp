/*
 * Builds the software list: one radio button per TSoftware value in a button group. The button ids
 * are the enum ordinals, so a click's id and ItemIndex convert straight to TSoftware.
 */
#include "PageSoftware.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include "LanguageTags.h"

TPageSoftware::TPageSoftware(QWidget *parent)
    : QWidget(parent)
    , FGroup(new QGroupBox(QStringLiteral("Software"), this))
    , FButtons(new QButtonGroup(this))
{
    FGroup->setObjectName(QStringLiteral("RadioGroupVersion"));
    SetTag(FGroup, 2410);
    // The entries are product names and are not translated.
    auto *grid = new QGridLayout(FGroup);
    constexpr int ROWS = 8;
    for (int i = 0; i < SOFTWARE_COUNT; ++i) {
        auto *entry = new QRadioButton(SoftwareCaption(static_cast<TSoftware>(i)), FGroup);
        FButtons->addButton(entry, i);
        // The grid is filled column by column, ROWS rows each: ordinal 9 lands in row 1, column 1.
        grid->addWidget(entry, i % ROWS, i / ROWS);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(FGroup);
    layout->addStretch();
    connect(FButtons, &QButtonGroup::idClicked, this, &TPageSoftware::EntryClicked);
}

QRadioButton *TPageSoftware::Entry(int ordinal) const
{
    return qobject_cast<QRadioButton *>(FButtons->button(ordinal));
}

// checkedId is -1 while no entry is checked.
int TPageSoftware::ItemIndex() const { return FButtons->checkedId(); }

void TPageSoftware::SetItemIndex(int ordinal)
{
    // An ordinal with no button is ignored.
    if (QAbstractButton *button = FButtons->button(ordinal))
        button->setChecked(true);
}
