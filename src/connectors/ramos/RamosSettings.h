#pragma once

#include <QString>

class TIniFile;

// The RAMOS access data, INI section "Ramos".
struct TRamosSettings
{
    QString OrderUrl;
    QString TransactionUrl;
    QString Username;
    QString Pwd;
    QString Company;
    QString Branch;
    QString Stock;

    static TRamosSettings Read(const TIniFile &ini);
    // Every text trimmed and cut to 100 characters, as the settings group
    // stores it; false when the configuration cannot be written.
    static TRamosSettings FromEntered(const TRamosSettings &entered);
    bool Write(const TIniFile &ini) const;
};
