#include "RamosGroup.h"

#include "RamosSettingsView.h"

// Builds the RAMOS Web Service group box; its settings view fills it with the access-data edits
// and the save button.
TRamosGroup::TRamosGroup(TRamosConnector &connector, QWidget *parent)
    : TSystemGroupBox(QStringLiteral("RAMOS Web Service"), 2230, QStringLiteral("GroupBoxRamos"),
        &TSoftwareProfile::RamosGroup, parent)
    , FView(new TRamosSettingsView(this, connector, this))
{
}
