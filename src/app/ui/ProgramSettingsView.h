#pragma once

#include <QObject>

#include "SystemGroups.h"

class THub;

// The switches of the System page that the bus and the units follow: the
// release mode, the transfer "ja" box, "Tarvex 1000", delete after
// dispensing, "Watchdog" and "Programm minimiert starten". Each shows the
// hub's value; a click goes to the hub's setter, which stores it and applies
// it at once.
class TProgramSettingsView : public QObject
{
    Q_OBJECT

public:
    TProgramSettingsView(THub &hub, const TSystemGroups &groups, QObject *parent = nullptr);

    // Shows the values in effect (start, and after the system changed).
    void Load();

private:
    void ShowReleaseMode();

    THub &FHub;
    TSystemGroups FGroups;
};
