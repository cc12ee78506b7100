#include "VolvoSettings.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "VolvoRest.h"

TVolvoSettingsStore::TVolvoSettingsStore(const QString &connectionName)
    : FConnectionName(connectionName)
{
}

bool TVolvoSettingsStore::Read(TVOLVO_Data &data, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    if (!q.exec(QStringLiteral("SELECT Url, Username, Passwort, SubSystemName, APIservice, name, wsdllocation, "
                               "soapaction, timeout FROM T_SETTING WHERE ID = 1"))) {
        *error = q.lastError().text();
        return false;
    }
    if (!q.next()) {
        *error = QStringLiteral("T_SETTING has no row 1");
        return false;
    }
    data.URL = q.value(0).toString();
    data.Username = q.value(1).toString();
    data.Password = q.value(2).toString();
    data.branch = q.value(3).toString();
    data.Market_Code = q.value(4).toString();
    data.dealer = q.value(5).toString();
    data.DQP = q.value(6).toString();
    data.TOKEN_URL = q.value(7).toString();
    bool ok = false;
    const int timeout = q.value(8).toInt(&ok);
    data.Timeout = ok && timeout > 0 ? timeout : 5;
    return true;
}

TVOLVO_Data TVolvoSettingsStore::Pack(const TVOLVO_Data &entered)
{
    TVOLVO_Data d = entered;
    d.URL = VolvoRest::IncludeTrailingURLDelimiter(entered.URL.trimmed());
    d.TOKEN_URL = VolvoRest::IncludeTrailingURLDelimiter(entered.TOKEN_URL.trimmed());
    d.Username = entered.Username.trimmed();
    d.Password = entered.Password.trimmed();
    d.dealer = entered.dealer.trimmed();
    d.branch = entered.branch.trimmed();
    d.Market_Code = entered.Market_Code.trimmed().toUpper();
    d.DQP = entered.DQP.trimmed();
    return d;
}

bool TVolvoSettingsStore::Save(const TVOLVO_Data &data, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("UPDATE T_SETTING SET Url = :Url, soapaction = :soapaction, Username = :Username, "
                             "SubSystemName = :SubSystemName, APIservice = :APIservice, Passwort = :Passwort, "
                             "name = :name, wsdllocation = :wsdllocation, query_code = :query_code, "
                             "query_quantity = :query_quantity, allow_zero = :allow_zero, "
                             "send_mechanic_no = :send_mechanic_no, send_posquery = :send_posquery, "
                             "timeout = :timeout WHERE ID = 1;"));
    q.bindValue(QStringLiteral(":Url"), VolvoRest::IncludeTrailingURLDelimiter(data.URL));
    q.bindValue(QStringLiteral(":soapaction"), VolvoRest::ExcludeTrailingURLDelimiter(data.TOKEN_URL));
    q.bindValue(QStringLiteral(":Username"), data.Username);
    q.bindValue(QStringLiteral(":SubSystemName"), data.branch);
    q.bindValue(QStringLiteral(":APIservice"), data.Market_Code);
    q.bindValue(QStringLiteral(":Passwort"), data.Password);
    q.bindValue(QStringLiteral(":name"), data.dealer);
    q.bindValue(QStringLiteral(":wsdllocation"), data.DQP);
    for (const char *option :
        { ":query_code", ":query_quantity", ":allow_zero", ":send_mechanic_no", ":send_posquery" })
        q.bindValue(QLatin1String(option), 0);
    q.bindValue(QStringLiteral(":timeout"), data.Timeout);
    if (!q.exec()) {
        *error = q.lastError().text();
        return false;
    }
    return true;
}
