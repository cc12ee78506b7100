#pragma once

#include <QString>

// The common application-data folder: %ProgramData% on Windows, $XDG_DATA_HOME
// (default ~/.local/share) elsewhere. TARVEX_PROGRAMDATA overrides both so that
// tests and side-by-side installations get their own folder. No trailing slash.
QString CommonAppDataFolder();

// Name of the program's folder below the common application-data folder.
inline constexpr const char *PROGRAM_DATA_NAME = "PC Tarvex File 3";

// CommonAppDataFolder() + "/PC Tarvex File 3".
QString ProgramDataFolder();
