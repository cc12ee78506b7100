#pragma once

#include <QString>

struct TSettingRow;

// The web-service connection of T_SETTING row 1.
struct TXmlConnection
{
    QString Url;
    QString Username;
    QString Password;
    QString SubSystemName;
    QString APIservice;

    TXmlConnection Trimmed() const;

    static TXmlConnection FromRow(const TSettingRow &row);
    // Puts the five connection columns into the row; the others stay.
    void ToRow(TSettingRow &row) const;
};
