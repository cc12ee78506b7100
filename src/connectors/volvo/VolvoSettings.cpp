/*
 * Moves settings between the shared setting-row columns and the record, and tidies the values a
 * user typed. On save, Pack runs before ToRow; after a read, TakeRow fills the running settings.
 */
#include "VolvoSettings.h"

#include "SettingStore.h"
#include "VolvoRest.h"

namespace VolvoSettings {

void TakeRow(const TSettingRow &row, TVOLVO_Data &data)
{
    data.URL = row.Url;
    data.Username = row.Username;
    data.Password = row.Passwort;
    data.branch = row.SubSystemName;
    data.Market_Code = row.APIservice;
    data.dealer = row.Name;
    data.DQP = row.WsdlLocation;
    data.TOKEN_URL = row.SoapAction;
    // A missing or non-positive timeout becomes 5 seconds, e.g. 0 or -2 give 5.
    data.Timeout = row.Timeout && *row.Timeout > 0 ? *row.Timeout : 5;
}

void ToRow(const TVOLVO_Data &data, TSettingRow &row)
{
    row.Url = VolvoRest::IncludeTrailingURLDelimiter(data.URL);
    // The token URL is stored without a final slash, although Pack ends it in "/"; the URL keeps
    // its slash.
    row.SoapAction = VolvoRest::ExcludeTrailingURLDelimiter(data.TOKEN_URL);
    row.Username = data.Username;
    row.SubSystemName = data.branch;
    row.APIservice = data.Market_Code;
    row.Passwort = data.Password;
    row.Name = data.dealer;
    row.WsdlLocation = data.DQP;
    row.QueryCode = false;
    row.QueryQuantity = false;
    row.AllowZero = false;
    row.SendMechanicNo = false;
    row.SendPosQuery = false;
    row.Timeout = data.Timeout;
}

TVOLVO_Data Pack(const TVOLVO_Data &entered)
{
    TVOLVO_Data d = entered;
    // An empty URL stays empty, since only non-empty text gets the "/".
    d.URL = VolvoRest::IncludeTrailingURLDelimiter(entered.URL.trimmed());
    d.TOKEN_URL = VolvoRest::IncludeTrailingURLDelimiter(entered.TOKEN_URL.trimmed());
    d.Username = entered.Username.trimmed();
    d.Password = entered.Password.trimmed();
    d.dealer = entered.dealer.trimmed();
    d.branch = entered.branch.trimmed();
    // The market code is upper-cased as well, e.g. " xx " becomes "XX".
    d.Market_Code = entered.Market_Code.trimmed().toUpper();
    d.DQP = entered.DQP.trimmed();
    return d;
}

} // namespace VolvoSettings
