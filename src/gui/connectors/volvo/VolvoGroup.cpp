/*
 * Builds the "VOLVO GDS" system group box with its debug-mode menu button, then appends the Volvo
 * settings view to the layout the base class set up.
 */
#include "VolvoGroup.h"

#include <QLayout>

#include "VolvoSettingsView.h"

TVolvoGroup::TVolvoGroup(TVolvoConnector &connector, QWidget *parent)
    : TSystemGroupBox(
        QStringLiteral("VOLVO GDS"), 2234, QStringLiteral("GroupBoxVOLVO"), &TSoftwareProfile::VolvoGroup, parent)
    , FDebug(AddDebugButton(QStringLiteral("VOLVO GDS Menü"), 2236, pVolvo))
    , FSettings(new TVolvoSettingsView(connector, this))
{
    layout()->addWidget(FSettings);
}
