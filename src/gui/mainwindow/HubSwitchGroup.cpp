/*
 * Builds setting groups of check boxes bound to the settings facade through member-function
 * pointers. Each switch is wired three ways: a click calls its setter, the facade's change signal
 * redraws that box from its getter, and a failed write or a change of system redraws every box
 * through Load. Show writes a box without emitting its signals, so a redraw never reads as the
 * user's choice.
 */
#include "HubSwitchGroup.h"

#include <QCheckBox>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "Hub.h"
#include "LanguageTags.h"
#include "SettingsFacade.h"

THubSwitchGroup *THubSwitchGroup::CreateProgram(THub &hub, QWidget *parent)
{
    auto *group =
        new THubSwitchGroup(hub, QStringLiteral("Programm"), 2380, QStringLiteral("GroupBoxProgram"), nullptr, parent);
    group->AddSwitch(QStringLiteral("Tarvex 1000"), 2381, QStringLiteral("CheckBoxTVX1000"),
        &TSettingsFacade::SetTarvex1000, &TSettingsFacade::Tarvex1000Changed, &TSettingsFacade::Tarvex1000);
    group->AddSwitch(QStringLiteral("Watchdog"), 2382, QStringLiteral("CheckBoxWatchdog"),
        &TSettingsFacade::SetWatchdogOnStart, &TSettingsFacade::WatchdogOnStartChanged,
        &TSettingsFacade::WatchdogOnStart);
    group->AddSwitch(QStringLiteral("Programm minimiert starten"), 2383, QStringLiteral("CheckBoxMinimized"),
        &TSettingsFacade::SetStartMinimized, &TSettingsFacade::StartMinimizedChanged, &TSettingsFacade::StartMinimized);
    return group;
}

THubSwitchGroup *THubSwitchGroup::CreateTransfer(THub &hub, QWidget *parent)
{
    auto *group = new THubSwitchGroup(hub, QStringLiteral("Datenübertragung (EDV)"), 2330,
        QStringLiteral("GroupBoxEDV"), &TSoftwareProfile::EdvGroup, parent);
    group->AddSwitch(QStringLiteral("ja"), 2331, QStringLiteral("CheckBoxEdvJa"), &TSettingsFacade::SetTransfer,
        &TSettingsFacade::TransferChanged, &TSettingsFacade::TransferJa);
    return group;
}

THubSwitchGroup *THubSwitchGroup::CreateDeleteAfterDispensing(THub &hub, QWidget *parent)
{
    auto *group = new THubSwitchGroup(
        hub, QStringLiteral("Auftragsliste"), 2320, QStringLiteral("GroupBoxDelete"), &TSoftwareProfile::Files, parent);
    group->AddSwitch(QStringLiteral("Auftragsposition nach Abgabe löschen"), 2321,
        QStringLiteral("CheckBoxDeleteAfterDispensing"), &TSettingsFacade::SetDeleteAfterDispensing,
        &TSettingsFacade::DeleteAfterDispensingChanged, &TSettingsFacade::DeleteAfterDispensing);
    return group;
}

THubSwitchGroup::THubSwitchGroup(
    THub &hub, const QString &title, int tag, const QString &objectName, TShownWith shownWith, QWidget *parent)
    : TSystemGroupBox(title, tag, objectName, shownWith, parent)
    , FSettings(hub.Settings())
{
    // The layout installs itself on the group; AddSwitch relies on layout() being this one.
    new QVBoxLayout(this);
    connect(&FSettings, &TSettingsFacade::WriteFailed, this, &THubSwitchGroup::Load);
    connect(&FSettings, &TSettingsFacade::SoftwareChanged, this, &THubSwitchGroup::Load);
}

QCheckBox *THubSwitchGroup::AddSwitch(
    const QString &text, int tag, const QString &objectName, TSetter set, TChanged changed, TValue value)
{
    auto *box = new QCheckBox(text, this);
    SetTag(box, tag);
    box->setObjectName(objectName);
    layout()->addWidget(box);
    // Only clicked reaches the setter, and it comes from user clicks; setChecked from Show never
    // emits it.
    connect(box, &QCheckBox::clicked, &FSettings, set);
    // The box shows the getter's value rather than the signal's argument, so it reflects what the
    // facade holds after the change.
    connect(&FSettings, changed, box, [this, box, value] { Show(box, (FSettings.*value)()); });
    FSwitches.append({ box, value });
    return box;
}

void THubSwitchGroup::Load()
{
    // Re-reads every getter; runs after a refused write and after a change of system, when the
    // boxes may show values not in effect.
    for (const TSwitch &s : std::as_const(FSwitches))
        Show(s.Box, (FSettings.*s.Value)());
}

void THubSwitchGroup::Show(QAbstractButton *button, bool checked)
{
    // Blocking the box's signals keeps toggled and similar signals from reaching anything
    // connected to it.
    const QSignalBlocker blocker(button);
    button->setChecked(checked);
}
