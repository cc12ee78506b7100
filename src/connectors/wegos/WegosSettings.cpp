/*
 * Moves the WEGOS settings between the stored row and the struct, and cleans up values that were
 * typed in. TakeRow reads a row, Packed normalizes a copy, and ToRow writes back. TakeRow and
 * Packed both end in Derive, so the endpoint and the three description locations always follow the
 * stored values.
 */
#include "WegosSettings.h"

#include "SettingStore.h"

namespace {

QString WithSlash(const QString &text)
{
    return text.isEmpty() || text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

QString Location(const TWEGOSSettings &s, const char *function)
{
    // Without a WSDL location, all three description locations are empty.
    if (s.wsdllocation.isEmpty())
        return QString();
    return s.wsdllocation + QStringLiteral("/WEGOS/") + QLatin1String(function) + QStringLiteral("&sap-client=")
        + s.SAP_CLIENT;
}

} // namespace

void TWEGOSSettings::Derive()
{
    EndpointURL = URL;
    PTsystem = false;
    PTsystemDirectIP = false;
    HTTPRIO_OIL_OPEN_ORDERS_WSDL_Location = Location(*this, "RFC_OIL_OPEN_ORDERS");
    HTTPRIO_OIL_CHECK_OPEN_ORD_WSDL_Location = Location(*this, "RFC_OIL_CHECK_OPEN_ORD");
    HTTPRIO_OIL_IMPORT_POS_WSDL_Location = Location(*this, "RFC_OIL_IMPORT_POS");
}

TWEGOSSettings TWEGOSSettings::Packed() const
{
    TWEGOSSettings s = *this;
    s.URL = WithSlash(URL.trimmed());
    s.SOAPAction = WithSlash(SOAPAction.trimmed());
    s.Name = Name.trimmed();
    s.User = User.trimmed();
    s.Pw = Pw.trimmed();
    s.SAP_CLIENT = SAP_CLIENT.trimmed();
    s.wsdllocation = wsdllocation.trimmed();
    s.Werksnummer = Werksnummer.trimmed();
    // Out-of-range values are bounded: 0 becomes 2, and 30 becomes 10.
    s.timeout = qBound(2, timeout, 10);
    s.Derive();
    return s;
}

void TWEGOSSettings::TakeRow(const TSettingRow &row)
{
    URL = row.Url;
    User = row.Username;
    Pw = row.Passwort;
    Werksnummer = row.SubSystemName;
    SAP_CLIENT = row.APIservice;
    Name = row.Name;
    wsdllocation = row.WsdlLocation;
    SOAPAction = row.SoapAction;
    query_code = row.QueryCode;
    query_quantity = row.QueryQuantity;
    allow_zero = row.AllowZero;
    SendMechanicNo = row.SendMechanicNo;
    transmit_Pos = row.SendPosQuery;
    // A row with no time-out gives 2 seconds.
    timeout = row.Timeout ? qBound(2, *row.Timeout, 10) : 2;
    Derive();
    DataOK = true;
}

void TWEGOSSettings::ToRow(TSettingRow &row) const
{
    row.Url = URL;
    row.Username = User;
    row.Passwort = Pw;
    row.SubSystemName = Werksnummer;
    row.APIservice = SAP_CLIENT;
    row.Name = Name;
    row.WsdlLocation = wsdllocation;
    row.SoapAction = SOAPAction;
    row.QueryCode = query_code;
    row.QueryQuantity = query_quantity;
    row.AllowZero = allow_zero;
    row.SendMechanicNo = SendMechanicNo;
    row.SendPosQuery = transmit_Pos;
    row.Timeout = timeout;
}
