#pragma once

#include "SystemGroupBox.h"

class TDracarConnector;
class TDracarSettingsView;

// "DRACAR+ Mechanikernummer": whether the mechanic number goes to DRACAR+.
class TDracarGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    TDracarGroup(TDracarConnector &connector, QWidget *parent = nullptr);

    TDracarSettingsView *View() const { return FView; }

private:
    TDracarSettingsView *FView = nullptr;
};
