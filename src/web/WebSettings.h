#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QString>

class THub;

// The web-service password never leaves the program: a browser learns only
// whether one is set, and an empty or missing one keeps the stored.

// The settings the web interface reads and changes: the connected system and
// the web-service access data, release mode, transfer, delete after
// dispensing, TVX1000, the daily restart, the import folder, the units'
// listener and its port, and the backup folder. A change is
// checked whole before anything is stored (one bad value stores nothing),
// then handed to the hub's setters one by one, which store it and apply it at
// once; each value that really changed leaves an audit row.
class TWebSettings
{
public:
    struct TResult
    {
        int Status = 200; // 400: invalid, 409: a question to confirm, 500: a value could not be stored
        QString Error;
        QStringList Changed;
    };

    explicit TWebSettings(THub &hub);

    QJsonObject Json() const;
    TResult Apply(const QJsonObject &change, const QString &user, const QHostAddress &address);

private:
    THub &FHub;
};
