/*
 * Builds one audit row stamped with the current UTC time and the peer address as text, then writes
 * it through the audit table of the hub's database and returns whether that write succeeded.
 */
#include "WebAudit.h"

#include <QDateTime>

#include "Database.h"
#include "Hub.h"
#include "WebAuditTable.h"

bool WriteWebAudit(THub &hub, const QString &user, const QHostAddress &address, const QString &what,
    const QString &oldValue, const QString &newValue, QString *error)
{
    TWebAuditEntry entry;
    entry.Time = QDateTime::currentDateTimeUtc();
    entry.User = user;
    entry.Address = address.toString();
    entry.What = what;
    entry.OldValue = oldValue;
    entry.NewValue = newValue;
    QString text;
    // The table's text reaches the caller whenever error is given, whether or not the write
    // succeeded.
    const bool ok = TWebAuditTable(hub.DataModule().Database()).Write(entry, &text);
    if (error != nullptr)
        *error = text;
    return ok;
}
