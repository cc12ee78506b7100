#pragma once

#include "SystemGroupBox.h"

class QPushButton;
class TVolvoConnector;
class TVolvoSettingsView;

// "VOLVO GDS": the Volvo GDS settings and, in debug mode, the button of the
// VOLVO GDS menu window.
class TVolvoGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    TVolvoGroup(TVolvoConnector &connector, QWidget *parent = nullptr);

    TVolvoSettingsView *Settings() const { return FSettings; }
    QPushButton *DebugButton() const { return FDebug; }

private:
    QPushButton *FDebug = nullptr;
    TVolvoSettingsView *FSettings = nullptr;
};
