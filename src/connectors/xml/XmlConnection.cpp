/*
 * Maps the five connection fields to and from a settings row and trims them. Stores them through
 * TSettingStore, leaving the row's other columns untouched.
 */
#include "XmlConnection.h"

#include "SettingStore.h"

TXmlConnection TXmlConnection::Trimmed() const
{
    // The brace order follows the members: Url, Username, Password, SubSystemName, APIservice.
    return { Url.trimmed(), Username.trimmed(), Password.trimmed(), SubSystemName.trimmed(), APIservice.trimmed() };
}

TXmlConnection TXmlConnection::FromRow(const TSettingRow &row)
{
    return { row.Url, row.Username, row.Passwort, row.SubSystemName, row.APIservice };
}

void TXmlConnection::ToRow(TSettingRow &row) const
{
    row.Url = Url;
    row.Username = Username;
    row.Passwort = Password;
    row.SubSystemName = SubSystemName;
    row.APIservice = APIservice;
}

bool TXmlConnection::Store(const QString &connectionName, QString *error) const
{
    return TSettingStore(connectionName).Update([this](TSettingRow &row) { ToRow(row); }, error);
}
