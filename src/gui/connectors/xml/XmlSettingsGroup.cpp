/*
 * Builds the "XML Einstellungen" group around one inner panel, which holds the tagged
 * SubSystemName label and its edit (at most 100 characters). ShowFor lets the base decide the
 * group's visibility, then shows the panel only when the software's profile has VaudisX fields.
 */
#include "XmlSettingsGroup.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "LanguageTags.h"

TXmlSettingsGroup::TXmlSettingsGroup(QWidget *parent)
    : TSystemGroupBox(QStringLiteral("XML Einstellungen"), 2350, QStringLiteral("GroupBoxXmlSettings"),
        &TSoftwareProfile::XmlSettingsGroup, parent)
    , FVaudisXFields(new QWidget(this))
    , FSubSystem(new QLineEdit(FVaudisXFields))
{
    FVaudisXFields->setObjectName(QStringLiteral("PanelVaudisX"));
    FSubSystem->setObjectName(QStringLiteral("EditSubSystemName"));
    FSubSystem->setMaxLength(100);
    auto *fields = new QFormLayout(FVaudisXFields);
    // Zero margins keep the inner form flush with the group's own layout.
    fields->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(QStringLiteral("SubSystemName"), FVaudisXFields);
    SetTag(label, 6690);
    fields->addRow(label, FSubSystem);
    (new QVBoxLayout(this))->addWidget(FVaudisXFields);
}

void TXmlSettingsGroup::ShowFor(TSoftware software)
{
    TSystemGroupBox::ShowFor(software);
    FVaudisXFields->setVisible(SoftwareProfile(software).VaudisXFields);
}
