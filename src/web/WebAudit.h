#pragma once

#include <QHostAddress>
#include <QString>

class THub;

// One row of the web interface's audit log: who (user and address), what,
// the value before and after. A secret is never passed here; its change is
// written with placeholder values.
bool WriteWebAudit(THub &hub, const QString &user, const QHostAddress &address, const QString &what,
    const QString &oldValue, const QString &newValue, QString *error = nullptr);
