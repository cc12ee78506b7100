#pragma once

#include <QObject>

class TAppContext;
class TDatabaseBackup;
class TDispensingReporting;
class TNetworkUnits;

// A restore builds the new database beside file.db and then replaces it:
// whatever is written to file.db meanwhile is gone afterwards. So from the
// start of a restore to its end nothing that is acknowledged or exported is
// written: the units' finished dispensings are not taken (no acknowledgement,
// so each unit repeats its packet and the repetition is stored in the restored
// database), and the export and transfer timers wait. The serial bus is
// paused by the backup itself.
class TRestoreHold : public QObject
{
    Q_OBJECT

public:
    TRestoreHold(TAppContext &context, TDatabaseBackup &backup, TNetworkUnits &units, TDispensingReporting &reporting,
        QObject *parent = nullptr);

    bool Holding() const { return FHolding; }

private:
    void Hold(bool on);

    TAppContext &FContext;
    TNetworkUnits &FUnits;
    TDispensingReporting &FReporting;
    bool FHolding = false;
};
