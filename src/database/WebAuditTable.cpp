/*
 * Keeps a log of setting changes in T_WEB_AUDIT. Write creates the table on first use, then
 * inserts one entry with its time as UTC ISO text. Read returns the newest entries by descending
 * ID and parses the time back. EnsureTable can also be called on its own with any connection.
 */
#include "WebAuditTable.h"

#include <QSqlError>
#include <QSqlQuery>

bool TWebAuditTable::EnsureTable(QSqlDatabase &db, QString *error)
{
    // A database that has it is not written to at all.
    if (db.tables().contains(QStringLiteral("T_WEB_AUDIT")))
        return true;
    QSqlQuery query(db);
    // IF NOT EXISTS keeps the statement harmless should the table exist after all.
    if (query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [T_WEB_AUDIT] ("
                                  "[ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL,"
                                  "[Time] VARCHAR(25) NOT NULL,"
                                  "[User] VARCHAR(50) NOT NULL,"
                                  "[Address] VARCHAR(64) NULL,"
                                  "[What] VARCHAR(100) NOT NULL,"
                                  "[OldValue] VARCHAR(250) NULL,"
                                  "[NewValue] VARCHAR(250) NULL)")))
        return true;
    // error may be null here; when it is set, it receives the query's message.
    if (error != nullptr)
        *error = query.lastError().text();
    return false;
}

TWebAuditTable::TWebAuditTable(QSqlDatabase db)
    : FDatabase(std::move(db))
{
}

bool TWebAuditTable::Write(const TWebAuditEntry &entry, QString *error)
{
    if (!EnsureTable(FDatabase, error))
        return false;
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("INSERT INTO T_WEB_AUDIT ([Time], [User], Address, What, OldValue, NewValue) "
                                 "VALUES (:time, :user, :address, :what, :old, :new)"));
    // Qt::ISODate drops the milliseconds, so two entries written in the same second carry the same
    // Time; their IDs still order them.
    query.bindValue(QStringLiteral(":time"), entry.Time.toUTC().toString(Qt::ISODate));
    query.bindValue(QStringLiteral(":user"), entry.User);
    query.bindValue(QStringLiteral(":address"), entry.Address);
    query.bindValue(QStringLiteral(":what"), entry.What);
    query.bindValue(QStringLiteral(":old"), entry.OldValue);
    query.bindValue(QStringLiteral(":new"), entry.NewValue);
    if (query.exec())
        return true;
    *error = query.lastError().text();
    return false;
}

QList<TWebAuditEntry> TWebAuditTable::Read(int limit, bool *ok) const
{
    QList<TWebAuditEntry> entries;
    QSqlQuery query(FDatabase);
    query.prepare(QStringLiteral("SELECT ID, [Time], [User], Address, What, OldValue, NewValue FROM T_WEB_AUDIT "
                                 "ORDER BY ID DESC LIMIT :limit"));
    // limit is clamped to 1..READ_MAX: 0 or a negative value reads 1 row, and 5000 reads 1000.
    query.bindValue(QStringLiteral(":limit"), qBound(1, limit, READ_MAX));
    *ok = query.exec();
    // A failed exec leaves ok false and the list empty.
    while (*ok && query.next()) {
        TWebAuditEntry entry;
        entry.Id = query.value(0).toLongLong();
        // The stored text ends in Z, so the parsed time comes back as UTC.
        entry.Time = QDateTime::fromString(query.value(1).toString(), Qt::ISODate);
        entry.User = query.value(2).toString();
        entry.Address = query.value(3).toString();
        entry.What = query.value(4).toString();
        entry.OldValue = query.value(5).toString();
        entry.NewValue = query.value(6).toString();
        entries.append(entry);
    }
    return entries;
}
