#pragma once

#include <QString>

#include "ReleaseRequest.h"

struct TSettingRow;

// The web-service connection of T_SETTING row 1.
struct TXmlConnection
{
    QString Url;
    QString Username;
    QString Password;
    QString SubSystemName;
    QString APIservice;

    TXmlConnection Trimmed() const;

    static TXmlConnection FromRow(const TSettingRow &row);
    // Puts the five connection columns into the row; the others stay.
    void ToRow(TSettingRow &row) const;
    // Stores the five columns in row 1 of T_SETTING on that connection; the
    // other columns keep what they hold.
    bool Store(const QString &connectionName, QString *error) const;
};

// What an order-request job needs: the question and where to ask it.
struct TOrderJobInput
{
    TReleaseRequest Request;
    TXmlConnection Connection;
    bool Debug = false; // the XML monitor shows the exchange
    bool Test = false; // the built-in answer instead of the service
};
