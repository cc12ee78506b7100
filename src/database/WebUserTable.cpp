/*
 * Keeps the web interface's accounts in T_WEB_USER: names must pass ValidName, roles are stored as
 * their text, and passwords only as a TAdminLock hash. A login runs Find and then Check, so the
 * database read and the slow hash comparison can happen on different threads; Verify does both in
 * one call. Every writer except StoreUser takes a ready-made hash and reports a TChange, where one
 * affected row means done and none means missing. Only StoreUser and AddUser call EnsureTable
 * first, so only they work on a database that lacks the table.
 */
#include "WebUserTable.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

#include "AdminLock.h"

namespace {

// These texts are what the Role column holds, and WebRoleFromText accepts exactly these.
const QString ADMINISTRATOR = QStringLiteral("administrator");
const QString MANAGER = QStringLiteral("manager");
const QString VIEWER = QStringLiteral("viewer");

// Compared against for an unknown name, so that the answer takes as long as
// for a known one and tells nobody which names exist.
const QString &DummyHash()
{
    // Built once, on the first unknown name; after that an unknown name only costs the
    // verification, as a known one does.
    static const QString hash = TAdminLock::HashPassword(QStringLiteral("no such user"));
    return hash;
}

} // namespace

// wrViewer, and any value outside the enum, leave the switch and get "viewer".
QString WebRoleText(TWebRole role)
{
    switch (role) {
    case wrAdministrator:
        return ADMINISTRATOR;
    case wrManager:
        return MANAGER;
    case wrViewer:
        break;
    }
    return VIEWER;
}

// The comparison is exact and case-sensitive: "Manager" gives nothing, which the rows then report
// as a role this program does not know.
std::optional<TWebRole> WebRoleFromText(const QString &text)
{
    if (text == ADMINISTRATOR)
        return wrAdministrator;
    if (text == MANAGER)
        return wrManager;
    if (text == VIEWER)
        return wrViewer;
    return std::nullopt;
}

// The error text is written only when a pointer is given. IF NOT EXISTS also keeps the create
// harmless if the table appears between the check and the statement.
bool TWebUserTable::EnsureTable(QSqlDatabase &db, QString *error)
{
    // A database that has it is not written to at all.
    if (db.tables().contains(QStringLiteral("T_WEB_USER")))
        return true;
    QSqlQuery query(db);
    if (query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [T_WEB_USER] ("
                                  "[Name] VARCHAR(50) NOT NULL PRIMARY KEY,"
                                  "[Role] VARCHAR(20) NOT NULL,"
                                  "[PasswordHash] VARCHAR(200) NOT NULL,"
                                  "[Created] VARCHAR(25) NULL)")))
        return true;
    if (error != nullptr)
        *error = query.lastError().text();
    return false;
}

// The regular expression is anchored at both ends, so the whole name must consist of the allowed
// characters: "a.b@c" passes, "a b" fails on the blank.
bool TWebUserTable::ValidName(const QString &name)
{
    // Static, so the pattern is compiled once for all calls.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._@-]+$"));
    return !name.isEmpty() && name.size() <= MAX_NAME_LENGTH && pattern.match(name).hasMatch();
}

TWebUserTable::TWebUserTable(QSqlDatabase db)
    : FDatabase(std::move(db))
{
}

// The plain password is hashed here, on the calling thread, before the row is written.
bool TWebUserTable::StoreUser(const QString &name, TWebRole role, const QString &password, QString *error)
{
    if (!ValidName(name)) {
        *error = QStringLiteral("invalid user name");
        return false;
    }
    if (password.isEmpty()) {
        *error = QStringLiteral("empty password");
        return false;
    }
    if (!EnsureTable(FDatabase, error))
        return false;
    QSqlQuery query(FDatabase);
    // On an existing name only Role and PasswordHash are replaced; the row's Created value stays
    // as it was.
    query.prepare(QStringLiteral("INSERT INTO T_WEB_USER (Name, Role, PasswordHash, Created) "
                                 "VALUES (:name, :role, :hash, datetime('now')) "
                                 "ON CONFLICT(Name) DO UPDATE SET Role = excluded.Role, "
                                 "PasswordHash = excluded.PasswordHash"));
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":role"), WebRoleText(role));
    query.bindValue(QStringLiteral(":hash"), TAdminLock::HashPassword(password));
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}

// A name that fails ValidName returns nothing without a query. A failed query and a missing row
// also return nothing, so the caller cannot tell them apart.
std::optional<TWebUserRow> TWebUserTable::Find(const QString &name) const
{
    if (!ValidName(name))
        return std::nullopt;
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("SELECT Role, PasswordHash FROM T_WEB_USER WHERE Name = :name"));
    query.bindValue(QStringLiteral(":name"), name);
    if (!query.exec() || !query.next())
        return std::nullopt;
    return TWebUserRow { WebRoleFromText(query.value(0).toString()), query.value(1).toString() };
}

std::optional<TWebRole> TWebUserTable::Check(const std::optional<TWebUserRow> &row, const QString &password)
{
    // Only a hash logs in: the lock's check would also take a plain value.
    const bool hashed = row && TAdminLock::IsHashed(row->PasswordHash);
    const bool matches = TAdminLock::VerifyPassword(password, hashed ? row->PasswordHash : DummyHash());
    if (!hashed || !matches)
        return std::nullopt;
    // The role may itself be nothing when the stored text is unknown, so a correct password then
    // still yields no role.
    return row->Role;
}

std::optional<TWebRole> TWebUserTable::Verify(const QString &name, const QString &password) const
{
    return Check(Find(name), password);
}

TWebUserTable::TChange TWebUserTable::AddUser(
    const QString &name, TWebRole role, const QString &passwordHash, QString *error)
{
    // The hash must already be in the lock's form; a plain password is refused here.
    if (!ValidName(name) || !TAdminLock::IsHashed(passwordHash)) {
        *error = QStringLiteral("invalid user name or password hash");
        return ucFailed;
    }
    if (!EnsureTable(FDatabase, error))
        return ucFailed;
    // A name already present gives ucExists instead of letting the insert fail on the primary key.
    if (Find(name))
        return ucExists;
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("INSERT INTO T_WEB_USER (Name, Role, PasswordHash, Created) "
                                 "VALUES (:name, :role, :hash, datetime('now'))"));
    query.bindValue(QStringLiteral(":name"), name);
    query.bindValue(QStringLiteral(":role"), WebRoleText(role));
    query.bindValue(QStringLiteral(":hash"), passwordHash);
    if (query.exec())
        return ucDone;
    *error = query.lastError().text();
    return ucFailed;
}

namespace {

// Name is the primary key, so a statement keyed by it touches at most one row: one means ucDone,
// zero means no such user. For example SetRole for a name not in the table gives ucMissing.
TWebUserTable::TChange UpdateOne(QSqlQuery &query, QString *error)
{
    if (!query.exec()) {
        *error = query.lastError().text();
        return TWebUserTable::ucFailed;
    }
    return query.numRowsAffected() == 1 ? TWebUserTable::ucDone : TWebUserTable::ucMissing;
}

} // namespace

// The name is not checked here; an invalid one simply matches no row and gives ucMissing.
TWebUserTable::TChange TWebUserTable::SetRole(const QString &name, TWebRole role, QString *error)
{
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("UPDATE T_WEB_USER SET Role = :role WHERE Name = :name"));
    query.bindValue(QStringLiteral(":role"), WebRoleText(role));
    query.bindValue(QStringLiteral(":name"), name);
    return UpdateOne(query, error);
}

TWebUserTable::TChange TWebUserTable::SetPasswordHash(const QString &name, const QString &passwordHash, QString *error)
{
    if (!TAdminLock::IsHashed(passwordHash)) {
        *error = QStringLiteral("invalid password hash");
        return ucFailed;
    }
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("UPDATE T_WEB_USER SET PasswordHash = :hash WHERE Name = :name"));
    query.bindValue(QStringLiteral(":hash"), passwordHash);
    query.bindValue(QStringLiteral(":name"), name);
    return UpdateOne(query, error);
}

TWebUserTable::TChange TWebUserTable::RemoveUser(const QString &name, QString *error)
{
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("DELETE FROM T_WEB_USER WHERE Name = :name"));
    query.bindValue(QStringLiteral(":name"), name);
    return UpdateOne(query, error);
}

// When the select fails, ok is false, the loop never runs and the list is empty. Unknown role
// texts come through as nothing.
QList<TWebUserTable::TListedUser> TWebUserTable::Users(bool *ok) const
{
    QList<TListedUser> users;
    QSqlQuery query(FDatabase);
    *ok = query.exec(QStringLiteral("SELECT Name, Role, Created FROM T_WEB_USER ORDER BY Name"));
    while (*ok && query.next())
        users.append(
            { query.value(0).toString(), WebRoleFromText(query.value(1).toString()), query.value(2).toString() });
    return users;
}
