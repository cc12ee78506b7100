#include "WegosSettings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

QString WithSlash(const QString &text)
{
    return text.isEmpty() || text.endsWith(QLatin1Char('/')) ? text : text + QLatin1Char('/');
}

QString Location(const TWEGOSSettings &s, const char *function)
{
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
    s.timeout = qBound(2, timeout, 10);
    s.Derive();
    return s;
}

TWegosSettingsStore::TWegosSettingsStore(const QString &connectionName)
    : FConnectionName(connectionName)
{
}

bool TWegosSettingsStore::Read(TWEGOSSettings &settings, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    if (!q.exec(QStringLiteral("SELECT Url, Username, Passwort, SubSystemName, APIservice, name, wsdllocation, "
                               "soapaction, query_code, query_quantity, allow_zero, send_mechanic_no, send_posquery, "
                               "timeout FROM T_SETTING WHERE ID = 1"))) {
        *error = q.lastError().text();
        return false;
    }
    if (!q.next()) {
        *error = QStringLiteral("T_SETTING has no row 1");
        return false;
    }
    TWEGOSSettings s = settings;
    s.URL = q.value(0).toString();
    s.User = q.value(1).toString();
    s.Pw = q.value(2).toString();
    s.Werksnummer = q.value(3).toString();
    s.SAP_CLIENT = q.value(4).toString();
    s.Name = q.value(5).toString();
    s.wsdllocation = q.value(6).toString();
    s.SOAPAction = q.value(7).toString();
    // Only 1 reads as on.
    s.query_code = q.value(8).toInt() == 1;
    s.query_quantity = q.value(9).toInt() == 1;
    s.allow_zero = q.value(10).toInt() == 1;
    s.SendMechanicNo = q.value(11).toInt() == 1;
    s.transmit_Pos = q.value(12).toInt() == 1;
    bool ok = false;
    const int timeout = q.value(13).toInt(&ok);
    s.timeout = ok ? qBound(2, timeout, 10) : 2;
    s.Derive();
    s.DataOK = true;
    settings = s;
    return true;
}

bool TWegosSettingsStore::Save(const TWEGOSSettings &settings, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("UPDATE T_SETTING SET Url = :Url, Username = :Username, Passwort = :Passwort, "
                             "SubSystemName = :SubSystemName, APIservice = :APIservice, name = :name, "
                             "wsdllocation = :wsdllocation, soapaction = :soapaction, query_code = :query_code, "
                             "query_quantity = :query_quantity, allow_zero = :allow_zero, "
                             "send_mechanic_no = :send_mechanic_no, send_posquery = :send_posquery, "
                             "timeout = :timeout WHERE ID = 1;"));
    q.bindValue(QStringLiteral(":Url"), settings.URL);
    q.bindValue(QStringLiteral(":Username"), settings.User);
    q.bindValue(QStringLiteral(":Passwort"), settings.Pw);
    q.bindValue(QStringLiteral(":SubSystemName"), settings.Werksnummer);
    q.bindValue(QStringLiteral(":APIservice"), settings.SAP_CLIENT);
    q.bindValue(QStringLiteral(":name"), settings.Name);
    q.bindValue(QStringLiteral(":wsdllocation"), settings.wsdllocation);
    q.bindValue(QStringLiteral(":soapaction"), settings.SOAPAction);
    q.bindValue(QStringLiteral(":query_code"), settings.query_code ? 1 : 0);
    q.bindValue(QStringLiteral(":query_quantity"), settings.query_quantity ? 1 : 0);
    q.bindValue(QStringLiteral(":allow_zero"), settings.allow_zero ? 1 : 0);
    q.bindValue(QStringLiteral(":send_mechanic_no"), settings.SendMechanicNo ? 1 : 0);
    q.bindValue(QStringLiteral(":send_posquery"), settings.transmit_Pos ? 1 : 0);
    q.bindValue(QStringLiteral(":timeout"), settings.timeout);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}
