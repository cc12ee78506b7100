/*
 * Adds the XML connector tables to the serial test database and seeds them. T_KMX_XML gets a row
 * for each key from 0 to 36, and T_SETTING gets one row with ID 1. SetDealer changes those seeded
 * rows, and AddDealer inserts rows for other keys. JobEnv then builds a job environment from this
 * object's context, Network, connection and folder.
 */
#pragma once

#include <memory>

#include <QDir>
#include <QSqlQuery>

#include "ConnectorNetwork.h"
#include "SerialTestEnv.h"
#include "XmlJobEnv.h"

// The serial test database plus the XML tables, a connector network and a job
// environment with a short transfer guard.
class TXmlTestEnv : public TSerialTestEnv
{
public:
    TXmlTestEnv()
    {
        QSqlQuery q(Db());
        // The results of exec are not checked here, so a failed statement shows up only in the
        // tests that use the table.
        q.exec(QStringLiteral("CREATE TABLE T_KMX_XML (ID INTEGER PRIMARY KEY AUTOINCREMENT, KMX INTEGER, "
                              "Country VARCHAR(10), Region VARCHAR(10), Dealer VARCHAR(10), Brand VARCHAR(10))"));
        // Row 1 with every column the schema upgrades give it.
        q.exec(
            QStringLiteral("CREATE TABLE T_SETTING (ID INTEGER PRIMARY KEY, Url VARCHAR(250), Username VARCHAR(100), "
                           "Passwort VARCHAR(100), SubSystemName VARCHAR(100), APIservice VARCHAR(100), "
                           "name VARCHAR(100), wsdllocation VARCHAR(250), soapaction VARCHAR(250), "
                           "query_code INTEGER, query_quantity INTEGER, allow_zero INTEGER, "
                           "send_mechanic_no INTEGER, timeout INTEGER, send_posquery INTEGER)"));
        // Only the ID is given, so every other setting column starts as NULL.
        q.exec(QStringLiteral("INSERT INTO T_SETTING (ID) VALUES (1)"));
        // 37 rows, for keys 0 to 36, so SetDealer finds a row for any of them; other keys need
        // AddDealer.
        for (int kmx = 0; kmx <= 36; ++kmx)
            q.exec(QStringLiteral("INSERT INTO T_KMX_XML (KMX) VALUES (%1)").arg(kmx));
    }

    void SetDealer(int kmx, const QString &country, const QString &region, const QString &dealer)
    {
        QSqlQuery q(Db());
        // An unknown KMX updates no row and gives no error.
        q.prepare(QStringLiteral("UPDATE T_KMX_XML SET Country = ?, Region = ?, Dealer = ? WHERE KMX = ?"));
        q.addBindValue(country);
        q.addBindValue(region);
        q.addBindValue(dealer);
        q.addBindValue(kmx);
        q.exec();
    }

    // A dealer row for a key that may have none yet (units: unit number + 100).
    void AddDealer(int kmx, const QString &country, const QString &region, const QString &dealer)
    {
        QSqlQuery q(Db());
        q.prepare(
            QStringLiteral("INSERT INTO T_KMX_XML (KMX, Country, Region, Dealer, Brand) VALUES (?, ?, ?, ?, 'V')"));
        q.addBindValue(kmx);
        q.addBindValue(country);
        q.addBindValue(region);
        q.addBindValue(dealer);
        q.exec();
    }

    TXmlJobEnv JobEnv(TSoftware software)
    {
        TXmlJobEnv env { Context(), Network, Connection(), software };
        // 3000 ms is the short transfer guard.
        env.TimeoutMs = 3000;
        // The answer folder is this environment's own Path().
        env.TestAnswerFolder = Path();
        return env;
    }

    TConnectorNetwork Network;
};
