#pragma once

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>

struct TWebAuditEntry
{
    qint64 Id = 0;
    QDateTime Time; // UTC
    QString User;
    QString Address; // the client's address
    QString What; // the setting's name
    QString OldValue;
    QString NewValue;
};

// Who changed what through the web interface, when, from where, and the value
// before and after (T_WEB_AUDIT). Secrets are never written here: their
// change is recorded with placeholder values by the caller.
class TWebAuditTable
{
public:
    static constexpr int READ_MAX = 1000;

    static bool EnsureTable(QSqlDatabase &db, QString *error);

    explicit TWebAuditTable(QSqlDatabase db);

    bool Write(const TWebAuditEntry &entry, QString *error);
    // Newest first, at most limit (capped at READ_MAX) rows.
    QList<TWebAuditEntry> Read(int limit, bool *ok) const;

private:
    QSqlDatabase FDatabase;
};
