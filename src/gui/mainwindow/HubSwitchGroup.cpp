#include "HubSwitchGroup.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Hub.h"
#include "LanguageTags.h"

THubSwitchGroup *THubSwitchGroup::CreateProgram(THub &hub, QWidget *parent)
{
    auto *group =
        new THubSwitchGroup(hub, QStringLiteral("Programm"), 2380, QStringLiteral("GroupBoxProgram"), nullptr, parent);
    group->AddSwitch(QStringLiteral("Tarvex 1000"), 2381, QStringLiteral("CheckBoxTVX1000"), &THub::SetTarvex1000,
        &THub::Tarvex1000Changed, &THub::Tarvex1000);
    group->AddSwitch(QStringLiteral("Watchdog"), 2382, QStringLiteral("CheckBoxWatchdog"), &THub::SetWatchdogOnStart,
        &THub::WatchdogOnStartChanged, &THub::WatchdogOnStart);
    group->AddSwitch(QStringLiteral("Programm minimiert starten"), 2383, QStringLiteral("CheckBoxMinimized"),
        &THub::SetStartMinimized, &THub::StartMinimizedChanged, &THub::StartMinimized);
    return group;
}

THubSwitchGroup *THubSwitchGroup::CreateTransfer(THub &hub, QWidget *parent)
{
    auto *group = new THubSwitchGroup(hub, QStringLiteral("Datenübertragung (EDV)"), 2330,
        QStringLiteral("GroupBoxEDV"), &TSoftwareProfile::EdvGroup, parent);
    group->AddSwitch(QStringLiteral("ja"), 2331, QStringLiteral("CheckBoxEdvJa"), &THub::SetTransfer,
        &THub::TransferChanged, &THub::TransferJa);
    return group;
}

THubSwitchGroup *THubSwitchGroup::CreateDeleteAfterDispensing(THub &hub, QWidget *parent)
{
    auto *group = new THubSwitchGroup(
        hub, QStringLiteral("Auftragsliste"), 2320, QStringLiteral("GroupBoxDelete"), &TSoftwareProfile::Files, parent);
    group->AddSwitch(QStringLiteral("Auftragsposition nach Abgabe löschen"), 2321,
        QStringLiteral("CheckBoxDeleteAfterDispensing"), &THub::SetDeleteAfterDispensing,
        &THub::DeleteAfterDispensingChanged, &THub::DeleteAfterDispensing);
    return group;
}

THubSwitchGroup::THubSwitchGroup(
    THub &hub, const QString &title, int tag, const QString &objectName, TShownWith shownWith, QWidget *parent)
    : TSystemGroupBox(title, tag, objectName, shownWith, parent)
    , FHub(hub)
{
    new QVBoxLayout(this);
    connect(&FHub, &THub::WriteFailed, this, &THubSwitchGroup::Load);
    connect(&FHub, &THub::SoftwareChanged, this, &THubSwitchGroup::Load);
}

QCheckBox *THubSwitchGroup::AddSwitch(
    const QString &text, int tag, const QString &objectName, TSetter set, TChanged changed, TValue value)
{
    auto *box = new QCheckBox(text, this);
    SetTag(box, tag);
    box->setObjectName(objectName);
    layout()->addWidget(box);
    connect(box, &QCheckBox::clicked, &FHub, set);
    connect(&FHub, changed, box, [this, box, value] { Show(box, (FHub.*value)()); });
    FSwitches.append({ box, value });
    return box;
}

void THubSwitchGroup::Load()
{
    for (const TSwitch &s : std::as_const(FSwitches))
        Show(s.Box, (FHub.*s.Value)());
}

void THubSwitchGroup::Show(QAbstractButton *button, bool checked)
{
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}
