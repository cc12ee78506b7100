#include "XmlConnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

TXmlConnection TXmlConnection::Trimmed() const
{
    return { Url.trimmed(), Username.trimmed(), Password.trimmed(), SubSystemName.trimmed(), APIservice.trimmed() };
}

TXmlConnectionStore::TXmlConnectionStore(const QString &connectionName)
    : FConnectionName(connectionName)
{
}

bool TXmlConnectionStore::Read(TXmlConnection &connection, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    if (!q.exec(
            QStringLiteral("SELECT Url, Username, Passwort, SubSystemName, APIservice FROM T_SETTING WHERE ID = 1"))) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    if (q.next())
        connection = { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
            q.value(4).toString() };
    return true;
}

bool TXmlConnectionStore::Save(const TXmlConnection &c, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("UPDATE T_SETTING SET Url = :Url, Username = :Username, Passwort = :Passwort, "
                             "SubSystemName = :SubSystemName, APIservice = :APIservice WHERE ID = 1;"));
    q.bindValue(QStringLiteral(":Url"), c.Url);
    q.bindValue(QStringLiteral(":Username"), c.Username);
    q.bindValue(QStringLiteral(":Passwort"), c.Password);
    q.bindValue(QStringLiteral(":SubSystemName"), c.SubSystemName);
    q.bindValue(QStringLiteral(":APIservice"), c.APIservice);
    if (q.exec())
        return true;
    if (error)
        *error = q.lastError().text();
    return false;
}
