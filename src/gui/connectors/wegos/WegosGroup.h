#pragma once

#include "SystemGroupBox.h"

class QPushButton;
class TWegosConnector;
class TWegosSettingsView;

// "WEGOS": the WEGOS access settings and, in debug mode, the button of the
// WEGOS test window.
class TWegosGroup : public TSystemGroupBox
{
    Q_OBJECT

public:
    TWegosGroup(TWegosConnector &connector, QWidget *parent = nullptr);

    TWegosSettingsView *Settings() const { return FSettings; }
    QPushButton *DebugButton() const { return FDebug; }

private:
    QPushButton *FDebug = nullptr;
    TWegosSettingsView *FSettings = nullptr;
};
