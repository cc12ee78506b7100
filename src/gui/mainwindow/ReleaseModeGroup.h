#pragma once

#include "IniFile.h"
#include "SystemGroupBox.h"

class QCheckBox;
class QRadioButton;
class THub;

// "Abgabefreigabe": how the bus and the units decide a release (check the
// dispensing data, allow all, refuse all), and the Visma option of sending
// only order numbers ([Visma] Order). The release mode is the hub's: a click
// goes to its setter, the buttons show what is in effect.
class TReleaseModeGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    TReleaseModeGroup(THub &hub, QWidget *parent = nullptr);

    QCheckBox *VismaOnlyOrderNumbers() const { return FVisma; }

    // The release mode in effect and the stored Visma option (first show).
    void Load();
    void ShowReleaseMode();
    // COSware has no order data to check: that choice is struck out there.
    void ShowFor(TSoftware software) override;

signals:
    void WriteFailed(const QString &message);

private:
    THub &FHub;
    TIniFile FIni;
    QRadioButton *FCheck = nullptr;
    QRadioButton *FAllowAll = nullptr;
    QRadioButton *FRefuseAll = nullptr;
    QCheckBox *FVisma = nullptr;
};
