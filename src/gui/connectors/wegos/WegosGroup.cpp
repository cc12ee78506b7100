/*
 * Builds the "WEGOS" system group box with its debug button and appends the WEGOS settings view to
 * the layout the base class set up.
 */
#include "WegosGroup.h"

#include <QLayout>

#include "WegosSettingsView.h"

TWegosGroup::TWegosGroup(TWegosConnector &connector, QWidget *parent)
    : TSystemGroupBox(
        QStringLiteral("WEGOS"), 2233, QStringLiteral("GroupBoxWEGOS"), &TSoftwareProfile::WegosGroup, parent)
    , FDebug(AddDebugButton(QStringLiteral("WEGOS Debug"), 2235, pWegos))
    , FSettings(new TWegosSettingsView(connector, this))
{
    layout()->addWidget(FSettings);
}
