#pragma once

#include <QString>

// The web-service connection of T_SETTING row 1.
struct TXmlConnection
{
    QString Url;
    QString Username;
    QString Password;
    QString SubSystemName;
    QString APIservice;

    TXmlConnection Trimmed() const;
};

// Reads and stores the connection row. Stored only after a passed alive test.
class TXmlConnectionStore
{
public:
    explicit TXmlConnectionStore(const QString &connectionName);

    bool Read(TXmlConnection &connection, QString *error = nullptr) const;
    bool Save(const TXmlConnection &connection, QString *error = nullptr) const;

private:
    QString FConnectionName;
};
