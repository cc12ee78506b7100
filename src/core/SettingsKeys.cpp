/*
 * Registers the five application settings with their defaults; the Add order is the order Save
 * writes them.
 */
#include "SettingsKeys.h"

#include "DataPaths.h"
#include "Settings.h"

void RegisterApplicationSettings(TSettings &settings, const TDataPaths &paths)
{
    settings.Add(KEY_BACKUPFILES_ACTIVE, skBool, false);
    settings.Add(KEY_BACKUPFILES_FOLDER, skString, paths.DefaultBackupFolder());
    settings.Add(KEY_LOGGER_ACTIVE, skBool, false);
    settings.Add(KEY_LOGGER_FOLDER, skString, paths.DefaultLogFolder());
    settings.Add(KEY_AUTORESTART_ACTIVE, skBool, false);
}
