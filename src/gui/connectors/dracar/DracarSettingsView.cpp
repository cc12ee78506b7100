#include "DracarSettingsView.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "DracarConnector.h"

// Puts the mechanic-number check box into the given group box and keeps a hidden DRACAR+ test
// button for the XML tab. Ticking the box writes the switch through the connector, except while
// ShowStoredValues is loading it. A failed write emits WriteFailed. The test button stays disabled
// from a started test until the connector's TestEnded.
TDracarSettingsView::TDracarSettingsView(QGroupBox *group, TDracarConnector &connector, QObject *parent)
    : QObject(parent)
    , FConnector(connector)
    , FMechanicNo(new QCheckBox(QStringLiteral("<MechanicNo> übertragen"), group))
    // Owned by the group until the window places it on the XML tab.
    , FTest(new QPushButton(QStringLiteral("DRACAR+ (Test)"), group))
{
    FMechanicNo->setObjectName(QStringLiteral("CheckBoxDracarUser"));
    QLayout *layout = group->layout();
    // The group's existing layout is reused; only a group without one gets a vertical layout.
    if (!layout)
        layout = new QVBoxLayout(group);
    layout->addWidget(FMechanicNo);
    connect(FMechanicNo, &QCheckBox::toggled, this, [this](bool on) {
        // FLoading keeps ShowStoredValues from writing the stored value straight back. After a
        // failed write the check box keeps its new state.
        if (!FLoading && !FConnector.SetDracarMechanicNo(on))
            emit WriteFailed(QStringLiteral("[Dracar] MechanicNo cannot be written"));
    });
    FTest->setObjectName(QStringLiteral("ButtonDracarTest"));
    FTest->setVisible(false);
    connect(FTest, &QPushButton::clicked, this, &TDracarSettingsView::ButtonDracarTestClick);
    // FTest as context object drops this connection when the button is destroyed.
    connect(&FConnector, &TDracarConnector::TestEnded, FTest, [this] { FTest->setEnabled(true); });
}

// The test button is shown only for pDracar.
void TDracarSettingsView::SetSoftware(TSoftware software) { FTest->setVisible(software == pDracar); }

void TDracarSettingsView::ShowStoredValues()
{
    FLoading = true;
    FMechanicNo->setChecked(FConnector.DracarMechanicNo());
    FLoading = false;
}

void TDracarSettingsView::ButtonDracarTestClick()
{
    // The button is disabled only when a test actually started; TestEnded enables it again.
    if (FConnector.StartTest())
        FTest->setEnabled(false);
}
