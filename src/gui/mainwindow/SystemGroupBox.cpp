/*
 * A group box that hides itself for the systems whose profile flag is off and can carry a debug
 * button, which shows only in debug mode while its one system is connected.
 */
#include "SystemGroupBox.h"

#include <QHBoxLayout>
#include <QPushButton>

#include "LanguageTags.h"

TSystemGroupBox::TSystemGroupBox(
    const QString &title, int tag, const QString &objectName, TShownWith shownWith, QWidget *parent)
    : QGroupBox(title, parent)
    , FShownWith(shownWith)
{
    setObjectName(objectName);
    SetTag(this, tag);
}

void TSystemGroupBox::ShowFor(TSoftware software)
{
    // A null flag never touches the visibility, so a group built without one keeps whatever state
    // it has for every system.
    if (FShownWith)
        setVisible(SoftwareProfile(software).*FShownWith);
}

void TSystemGroupBox::ShowDebugFor(TSoftware software, bool debug)
{
    // Only the button of the latest AddDebugButton call is tracked and switched here.
    if (FDebugButton)
        FDebugButton->setVisible(debug && software == FDebugSoftware);
}

QPushButton *TSystemGroupBox::AddDebugButton(const QString &text, int tag, TSoftware software)
{
    FDebugButton = new QPushButton(text, this);
    SetTag(FDebugButton, tag);
    FDebugSoftware = software;
    // The button starts a row layout when the group has none yet, so it lands first in that row.
    if (!layout())
        new QHBoxLayout(this);
    layout()->addWidget(FDebugButton);
    return FDebugButton;
}
