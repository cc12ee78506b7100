/*
 * Holds unit records and report exports while a database restore runs. The backup's RestoreStarted
 * and RestoreFinished signals switch Hold on and off, which passes the state to the units and the
 * reporting and logs it.
 */
#include "RestoreHold.h"

#include "AppContext.h"
#include "DatabaseBackup.h"
#include "DispensingReporting.h"
#include "Logger.h"
#include "NetworkUnits.h"

TRestoreHold::TRestoreHold(TAppContext &context, TDatabaseBackup &backup, TNetworkUnits &units,
    TDispensingReporting &reporting, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FUnits(units)
    , FReporting(reporting)
{
    connect(&backup, &TDatabaseBackup::RestoreStarted, this, [this] { Hold(true); });
    connect(&backup, &TDatabaseBackup::RestoreFinished, this, [this] { Hold(false); });
}

void TRestoreHold::Hold(bool on)
{
    // A repeated signal of the same kind changes nothing and logs nothing, so two starts are
    // undone by one finish.
    if (on == FHolding)
        return;
    FHolding = on;
    FUnits.SetRecordsHeld(on);
    FReporting.SetHeld(on);
    FContext.Logger().Info(on ? QStringLiteral("restore: unit records and exports held")
                              : QStringLiteral("restore: unit records and exports go on"));
}
