#pragma once

#include <optional>

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

#include "WebUserTable.h"

struct TWebSessionRow
{
    QString User;
    // The user's role now; nothing when the user is gone or holds a role
    // this program does not know.
    std::optional<TWebRole> Role;
    QDateTime LastSeen; // UTC
};

// The web interface's sessions as they outlive the program (T_WEB_SESSION),
// so that a browser stays logged in across the daily restart. Only a hash of
// the cookie is kept: whoever reads the file cannot take a session over.
class TWebSessionTable
{
public:
    static bool EnsureTable(QSqlDatabase &db, QString *error);

    explicit TWebSessionTable(QSqlDatabase db);

    bool Store(const QByteArray &idHash, const QString &user, const QDateTime &lastSeen);
    std::optional<TWebSessionRow> Find(const QByteArray &idHash) const;
    bool Touch(const QByteArray &idHash, const QDateTime &lastSeen);
    bool Remove(const QByteArray &idHash);
    // Sessions left alone since before cutoff.
    bool RemoveIdleSince(const QDateTime &cutoff);
    // Every session of the user (deleted, or given a new role or password).
    bool RemoveUser(const QString &user);

private:
    QSqlDatabase FDatabase;
};
