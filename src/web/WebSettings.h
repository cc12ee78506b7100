#pragma once

#include <QHostAddress>
#include <QJsonObject>
#include <QString>

class THub;

// The settings the web interface reads and changes: release mode, transfer,
// delete after dispensing, TVX1000 and the daily restart. A change is
// checked whole before anything is stored (one bad value stores nothing),
// then handed to the hub's setters one by one, which store it and apply it at
// once; each value that really changed leaves an audit row.
class TWebSettings
{
public:
    struct TResult
    {
        int Status = 200; // 400: invalid, 500: a value could not be stored
        QString Error;
        QStringList Changed;
    };

    explicit TWebSettings(THub &hub);

    QJsonObject Json() const;
    TResult Apply(const QJsonObject &change, const QString &user, const QHostAddress &address);

private:
    THub &FHub;
};
