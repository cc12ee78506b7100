#include "DracarGroup.h"

#include <QCheckBox>

#include "DracarSettingsView.h"
#include "LanguageTags.h"

// Builds the DRACAR+ group box with its settings view, which adds the mechanic-number check box to
// this box; that check box gets the language tag 6708.
TDracarGroup::TDracarGroup(TDracarConnector &connector, QWidget *parent)
    : TSystemGroupBox(QStringLiteral("DRACAR+ Mechanikernummer"), 2232, QStringLiteral("GroupBoxDracar"),
        &TSoftwareProfile::DracarGroup, parent)
    , FView(new TDracarSettingsView(this, connector, this))
{
    SetTag(FView->CheckBoxDracarUser(), 6708);
}
