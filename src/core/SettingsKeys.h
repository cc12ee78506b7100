#pragma once

#include <QString>

class TSettings;
struct TDataPaths;

// Keys of the settings store "settings.txt".
inline const QString KEY_BACKUPFILES_ACTIVE = QStringLiteral("BackupFiles.Active");
inline const QString KEY_BACKUPFILES_FOLDER = QStringLiteral("BackupFiles.Folder");
inline const QString KEY_LOGGER_ACTIVE = QStringLiteral("Logger.Active");
inline const QString KEY_LOGGER_FOLDER = QStringLiteral("Logger.Folder");
inline const QString KEY_AUTORESTART_ACTIVE = QStringLiteral("AutoRestart.Active");

// Registers the five keys with their defaults, in the order the file keeps.
void RegisterApplicationSettings(TSettings &settings, const TDataPaths &paths);
