/*
 * Stores web sessions keyed by a hash of their id, with the user name and the time the session was
 * last seen. Store creates the table on first use and writes or replaces a row. Find reads a row
 * back together with the user's role from T_WEB_USER. Touch, Remove, RemoveIdleSince and
 * RemoveUser change rows in place. Every LastSeen goes through TimeText, so all have the same UTC
 * millisecond form, which RemoveIdleSince's text comparison relies on.
 */
#include "WebSessionTable.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {

// Uses one form for every time: ISO with milliseconds, converted to UTC, so the texts sort in time
// order.
QString TimeText(const QDateTime &time) { return time.toUTC().toString(Qt::ISODateWithMs); }

} // namespace

bool TWebSessionTable::EnsureTable(QSqlDatabase &db, QString *error)
{
    // A database that has it is not written to at all.
    if (db.tables().contains(QStringLiteral("T_WEB_SESSION")))
        return true;
    QSqlQuery query(db);
    // IF NOT EXISTS keeps the statement harmless should the table exist after all.
    if (query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [T_WEB_SESSION] ("
                                  "[IdHash] VARCHAR(64) NOT NULL PRIMARY KEY,"
                                  "[User] VARCHAR(50) NOT NULL,"
                                  "[LastSeen] VARCHAR(30) NOT NULL)")))
        return true;
    if (error != nullptr)
        *error = query.lastError().text();
    return false;
}

TWebSessionTable::TWebSessionTable(QSqlDatabase db)
    : FDatabase(std::move(db))
{
}

bool TWebSessionTable::Store(const QByteArray &idHash, const QString &user, const QDateTime &lastSeen)
{
    // No error text is wanted here; a failure just gives false.
    if (!EnsureTable(FDatabase, nullptr))
        return false;
    QSqlQuery query(FDatabase);
    // IdHash is the primary key, so storing a hash that is already there replaces its user and
    // LastSeen.
    query.prepare(QStringLiteral("INSERT OR REPLACE INTO T_WEB_SESSION (IdHash, [User], LastSeen) "
                                 "VALUES (:hash, :user, :seen)"));
    // The hash bytes go in as Latin-1 text; Find, Touch and Remove convert the same way, so the
    // keys match.
    query.bindValue(QStringLiteral(":hash"), QString::fromLatin1(idHash));
    query.bindValue(QStringLiteral(":user"), user);
    query.bindValue(QStringLiteral(":seen"), TimeText(lastSeen));
    return query.exec();
}

std::optional<TWebSessionRow> TWebSessionTable::Find(const QByteArray &idHash) const
{
    // Checks without creating the table, so a lookup never writes to the database.
    if (!FDatabase.tables().contains(QStringLiteral("T_WEB_SESSION")))
        return std::nullopt;
    QSqlQuery query(FDatabase);
    // The LEFT JOIN keeps sessions whose user is not in T_WEB_USER; for them Role is not set and
    // keeps TWebSessionRow's default.
    query.prepare(QStringLiteral("SELECT s.[User], u.Role, s.LastSeen FROM T_WEB_SESSION s "
                                 "LEFT JOIN T_WEB_USER u ON u.Name = s.[User] WHERE s.IdHash = :hash"));
    query.bindValue(QStringLiteral(":hash"), QString::fromLatin1(idHash));
    // A failed query and an unknown hash both give nullopt.
    if (!query.exec() || !query.next())
        return std::nullopt;
    TWebSessionRow row;
    row.User = query.value(0).toString();
    if (!query.isNull(1))
        row.Role = WebRoleFromText(query.value(1).toString());
    row.LastSeen = QDateTime::fromString(query.value(2).toString(), Qt::ISODateWithMs);
    return row;
}

bool TWebSessionTable::Touch(const QByteArray &idHash, const QDateTime &lastSeen)
{
    QSqlQuery query(FDatabase);
    // Touching an unknown hash changes no row and still returns true when the statement runs.
    query.prepare(QStringLiteral("UPDATE T_WEB_SESSION SET LastSeen = :seen WHERE IdHash = :hash"));
    query.bindValue(QStringLiteral(":seen"), TimeText(lastSeen));
    query.bindValue(QStringLiteral(":hash"), QString::fromLatin1(idHash));
    return query.exec();
}

bool TWebSessionTable::Remove(const QByteArray &idHash)
{
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("DELETE FROM T_WEB_SESSION WHERE IdHash = :hash"));
    query.bindValue(QStringLiteral(":hash"), QString::fromLatin1(idHash));
    return query.exec();
}

bool TWebSessionTable::RemoveIdleSince(const QDateTime &cutoff)
{
    // ISO texts in UTC with the same precision compare as their times do.
    QSqlQuery query(FDatabase);
    // The comparison is strict, so a session last seen exactly at cutoff stays.
    query.prepare(QStringLiteral("DELETE FROM T_WEB_SESSION WHERE LastSeen < :cutoff"));
    query.bindValue(QStringLiteral(":cutoff"), TimeText(cutoff));
    return query.exec();
}

bool TWebSessionTable::RemoveUser(const QString &user)
{
    QSqlQuery query(FDatabase);
    // Ends all sessions of the user at once.
    query.prepare(QStringLiteral("DELETE FROM T_WEB_SESSION WHERE [User] = :user"));
    query.bindValue(QStringLiteral(":user"), user);
    return query.exec();
}
