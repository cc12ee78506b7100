/*
 * Maps row 1 of T_SETTING to TSettingRow and back, building both the SELECT list and the UPDATE
 * assignments from one column table. Read fills the row by column position, and Save binds each
 * value under its column's name. Update chains the two, so one caller's change leaves the other
 * fields as they were read. Each call opens its own query on the named connection.
 */
#include "SettingStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

// This order fixes the positions Read takes values from (0 is Url, 13 is timeout) and the order of
// the values array in Save, so a column moved here must move in both places.
const char *const COLUMNS[] = { "Url", "Username", "Passwort", "SubSystemName", "APIservice", "name", "wsdllocation",
    "soapaction", "query_code", "query_quantity", "allow_zero", "send_mechanic_no", "send_posquery", "timeout" };

// Joins the names with commas, e.g. "Url, Username, Passwort, ..." for the SELECT list.
QString ColumnList()
{
    QStringList names;
    for (const char *column : COLUMNS)
        names << QLatin1String(column);
    return names.join(QStringLiteral(", "));
}

// One "name = :name" pair per column, e.g. "Url = :Url, Username = :Username", so the placeholders
// match the names Save binds.
QString Assignments()
{
    QStringList assignments;
    for (const char *column : COLUMNS)
        assignments << QStringLiteral("%1 = :%1").arg(QLatin1String(column));
    return assignments.join(QStringLiteral(", "));
}

// NULL and text that is not a number both give nullopt; "30" gives 30.
std::optional<int> OptionalInt(const QVariant &value)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    return value.isNull() || !ok ? std::nullopt : std::optional<int>(number);
}

void SetError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

TSettingStore::TSettingStore(const QString &connectionName)
    : FConnectionName(connectionName)
{
}

TSettingStore::TReadResult TSettingStore::Read(TSettingRow &row, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    if (!q.exec(QStringLiteral("SELECT %1 FROM T_SETTING WHERE ID = 1").arg(ColumnList()))) {
        SetError(error, q.lastError().text());
        return srFailed;
    }
    // With no row 1 the caller's row is left untouched.
    if (!q.next())
        return srNoRow;
    row.Url = q.value(0).toString();
    row.Username = q.value(1).toString();
    row.Passwort = q.value(2).toString();
    row.SubSystemName = q.value(3).toString();
    row.APIservice = q.value(4).toString();
    row.Name = q.value(5).toString();
    row.WsdlLocation = q.value(6).toString();
    row.SoapAction = q.value(7).toString();
    row.QueryCode = q.value(8).toInt() == 1;
    row.QueryQuantity = q.value(9).toInt() == 1;
    row.AllowZero = q.value(10).toInt() == 1;
    row.SendMechanicNo = q.value(11).toInt() == 1;
    row.SendPosQuery = q.value(12).toInt() == 1;
    row.Timeout = OptionalInt(q.value(13));
    return srRead;
}

bool TSettingStore::Save(const TSettingRow &row, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    if (!q.prepare(QStringLiteral("UPDATE T_SETTING SET %1 WHERE ID = 1;").arg(Assignments()))) {
        SetError(error, q.lastError().text());
        return false;
    }
    // Options go in as 1 or 0, and an empty Timeout goes in as a null int, so the column is
    // written as NULL.
    const QVariant values[] = { row.Url, row.Username, row.Passwort, row.SubSystemName, row.APIservice, row.Name,
        row.WsdlLocation, row.SoapAction, row.QueryCode ? 1 : 0, row.QueryQuantity ? 1 : 0, row.AllowZero ? 1 : 0,
        row.SendMechanicNo ? 1 : 0, row.SendPosQuery ? 1 : 0,
        row.Timeout ? QVariant(*row.Timeout) : QVariant(QMetaType::fromType<int>()) };
    // Checks only that the counts agree, not the order.
    static_assert(std::size(values) == std::size(COLUMNS));
    for (size_t i = 0; i < std::size(COLUMNS); ++i)
        q.bindValue(QLatin1Char(':') + QLatin1String(COLUMNS[i]), values[i]);
    if (q.exec())
        return true;
    SetError(error, q.lastError().text());
    return false;
}

bool TSettingStore::Update(const std::function<void(TSettingRow &)> &change, QString *error) const
{
    TSettingRow row;
    // srNoRow does not stop the update: change() then works on a default-built row, and the UPDATE
    // finds no row 1 to write to.
    if (Read(row, error) == srFailed)
        return false;
    change(row);
    return Save(row, error);
}
