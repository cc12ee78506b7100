#pragma once

#include "SystemGroupBox.h"

class QAbstractButton;
class QCheckBox;
class THub;
class TSettingsFacade;

// A group of switches of the hub's settings. Each box shows the hub's value;
// only a click is a setting: it goes to the hub's setter, which stores the
// value and applies it at once. A refused write, or another system, puts back
// what is really in effect.
class THubSwitchGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    using TSetter = bool (TSettingsFacade::*)(bool);
    using TChanged = void (TSettingsFacade::*)(bool);
    using TValue = bool (TSettingsFacade::*)() const;

    // "Programm": Tarvex 1000, Watchdog, start minimised (every system).
    static THubSwitchGroup *CreateProgram(THub &hub, QWidget *parent);
    // "Datenübertragung (EDV)": the transfer "ja" box.
    static THubSwitchGroup *CreateTransfer(THub &hub, QWidget *parent);
    // "Auftragsliste": delete the order position after dispensing (file systems).
    static THubSwitchGroup *CreateDeleteAfterDispensing(THub &hub, QWidget *parent);

    THubSwitchGroup(THub &hub, const QString &title, int tag, const QString &objectName, TShownWith shownWith,
        QWidget *parent = nullptr);

    QCheckBox *AddSwitch(
        const QString &text, int tag, const QString &objectName, TSetter set, TChanged changed, TValue value);
    // Shows the values in effect.
    void Load();

    // Shows a value without announcing it as the user's change.
    static void Show(QAbstractButton *button, bool checked);

private:
    struct TSwitch
    {
        QCheckBox *Box = nullptr;
        TValue Value = nullptr;
    };

    TSettingsFacade &FSettings;
    QList<TSwitch> FSwitches;
};
