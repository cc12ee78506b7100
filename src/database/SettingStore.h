#pragma once

#include <functional>
#include <optional>

#include <QString>

// Row 1 of T_SETTING: the access data of the connected DMS. The web-service
// systems share its columns and each reads them its own way (WEGOS keeps the
// works number in SubSystemName, Volvo the branch), so the row is kept here as
// stored and each connector maps it to its own settings.
struct TSettingRow
{
    QString Url;
    QString Username;
    QString Passwort;
    QString SubSystemName;
    QString APIservice;
    QString Name;
    QString WsdlLocation;
    QString SoapAction;
    // The option columns hold 1 for on; anything else, NULL included, is off.
    bool QueryCode = false;
    bool QueryQuantity = false;
    bool AllowZero = false;
    bool SendMechanicNo = false;
    bool SendPosQuery = false;
    // Seconds; empty while the column is NULL or holds no number.
    std::optional<int> Timeout;
};

// Reads and stores row 1, every value bound. Save updates the row that the
// database set-up created; it adds none.
class TSettingStore
{
public:
    enum TReadResult
    {
        srRead,
        srNoRow,
        srFailed
    };

    explicit TSettingStore(const QString &connectionName);

    // On srNoRow and srFailed the row keeps what it held; on srFailed the
    // error says why.
    TReadResult Read(TSettingRow &row, QString *error = nullptr) const;
    bool Save(const TSettingRow &row, QString *error = nullptr) const;
    // Reads the row, lets change() set the columns one system owns and saves
    // it, so the other columns keep what they hold.
    bool Update(const std::function<void(TSettingRow &)> &change, QString *error = nullptr) const;

private:
    QString FConnectionName;
};
