#pragma once

#include <QString>

// The program's folders. Every folder text ends with "/" so that file names
// can be appended directly, as the folder fields of the forms do.
struct TDataPaths
{
    QString DirProgramFiles; // folder of the running executable
    QString DirProgramData; // common application data + "PC Tarvex File 3" (no trailing "/")
    QString DirUserDataDatabase; // "database/": file.db
    QString DirUserData; // "settings/": TarvexFile.ini, error.ini and the other INI files
    QString DirUserSpeechFiles; // "speech/": language files

    static TDataPaths Compute(const QString &programFilesDir, const QString &programDataDir);

    QString IniFile() const { return DirUserData + QStringLiteral("TarvexFile.ini"); }
    QString ErrorIniFile() const { return DirUserData + QStringLiteral("error.ini"); }
    QString SettingsFile() const { return DirProgramData + QStringLiteral("/settings.txt"); }
    QString DefaultLogFolder() const { return DirProgramData + QStringLiteral("/log/"); }
    QString DefaultBackupFolder() const { return DirProgramData + QStringLiteral("/backup/"); }
    QString LanguagesFolder() const { return DirProgramData + QStringLiteral("/languages/"); }
};
