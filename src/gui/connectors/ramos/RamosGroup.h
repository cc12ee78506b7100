#pragma once

#include "SystemGroupBox.h"

class TRamosSettingsView;
class TRamosConnector;

// "RAMOS Web Service": the RAMOS access data, in place of the web-service
// group of the other systems.
class TRamosGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    TRamosGroup(TRamosConnector &connector, QWidget *parent = nullptr);

    TRamosSettingsView *View() const { return FView; }

private:
    TRamosSettingsView *FView = nullptr;
};
