/*
 * Builds a throwaway world for the serial-link tests: a temporary directory with settings and log
 * folders, an application context whose data paths point into it, and a named SQLite connection
 * holding the serial tables. A test order list indexes order lines by the order number, read
 * either from a fixed column or from the first semicolon field. It counts lookups and records
 * deletions without removing anything. Helpers build fixed-column order lines and print queued
 * answers for QCOMPARE.
 */
#pragma once

#include <memory>

#include <QDir>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

#include "AppContext.h"
#include "AppManager.h"
#include "DataPaths.h"
#include "IniFile.h"
#include "Logger.h"
#include "OrderLookup.h"
#include "SendQueue.h"

// The tables the serial link reads and writes, as the installed database has
// them (schema version 422).
inline const char *const SERIAL_TEST_DDL[] = {
    "CREATE TABLE T_DISPENSING_DATA (ID INTEGER PRIMARY KEY AUTOINCREMENT, Ordernumber VARCHAR(20), "
    "Productnumber VARCHAR(5), Productname VARCHAR(30), KMX VARCHAR(5), POINT VARCHAR(5), SequenceNumber VARCHAR(5), "
    "Usernumber VARCHAR(5), Username VARCHAR(30), Volume FLOAT, Status INTEGER, DispensingDate DATE, "
    "DispensingTime TIME, CreateDateTime DATETIME, Xml VARCHAR(1) NULL, Sparepart VARCHAR(25) NULL, "
    "Country VARCHAR(10) NULL, Region VARCHAR(10) NULL, Dealer VARCHAR(10) NULL, OrderItemID VARCHAR(12) NULL, "
    "OrderStocks FLOAT NULL, RegistrationNo VARCHAR(25) NULL, ChassisNo VARCHAR(25) NULL, "
    "CostCentre VARCHAR(100) NULL)",
    "CREATE TABLE T_QUALITY (KMX NUMBER, POINT NUMBER, Quality NUMBER, OrderItemId VARCHAR(12) NULL, "
    "OrderNo VARCHAR(12) NULL, OrderStocks FLOAT NULL)",
    "CREATE TABLE T_QUALITYNAME (Quality NUMBER, Qualityname VARCHAR(30), Designation VARCHAR(25) NULL)",
};

// A data folder, an application context and a dispensing database in a
// temporary directory.
class TSerialTestEnv
{
public:
    // Shared by all instances and raised once per construction, so each environment gets its own
    // connection name (serialtest1, serialtest2, ...) and never reuses one that Qt still holds.
    static inline int Counter = 0;

    TSerialTestEnv()
        : FConnection(QStringLiteral("serialtest%1").arg(++Counter))
    {
        QDir().mkpath(FDir.path() + QStringLiteral("/settings"));
        QDir().mkpath(FDir.path() + QStringLiteral("/log"));
        FContext = std::make_unique<TAppContext>(FLogger, FManager, TDataPaths::Compute(FDir.path(), FDir.path()));
        // The connection is registered under the unique name; everything else in the tests reaches
        // the database through that name.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), FConnection);
        db.setDatabaseName(FDir.path() + QStringLiteral("/file.db"));
        // Each DDL statement runs on its own query and its result is not checked.
        if (db.open())
            for (const char *sql : SERIAL_TEST_DDL)
                QSqlQuery(db).exec(QString::fromLatin1(sql));
    }

    ~TSerialTestEnv()
    {
        // The context goes before the connection. database(name, false) closes the connection
        // without reopening it. Its temporary handle dies at the end of that statement, so
        // removeDatabase sees no handle still in use.
        FContext.reset();
        QSqlDatabase::database(FConnection, false).close();
        QSqlDatabase::removeDatabase(FConnection);
    }

    TAppContext &Context() { return *FContext; }
    const QString &Connection() const { return FConnection; }
    QString Path() const { return FDir.path(); }
    TIniFile Ini() const { return FContext->Ini(); }
    // With the default open flag, this reopens the connection if a test has closed it.
    QSqlDatabase Db() const { return QSqlDatabase::database(FConnection); }

    // Inserts into both quality tables with the same query object, re-preparing it between the
    // two. The designation is the name plus " long", which the export test expects to see.
    void AddQuality(int adr, int point, int quality, const QString &name)
    {
        QSqlQuery q(Db());
        q.prepare(QStringLiteral("INSERT INTO T_QUALITY (KMX, POINT, Quality) VALUES (?, ?, ?)"));
        q.addBindValue(adr);
        q.addBindValue(point);
        q.addBindValue(quality);
        q.exec();
        q.prepare(QStringLiteral("INSERT INTO T_QUALITYNAME (Quality, Qualityname, Designation) VALUES (?, ?, ?)"));
        q.addBindValue(quality);
        q.addBindValue(name);
        q.addBindValue(name + QStringLiteral(" long"));
        q.exec();
    }

    // Ordered by ID, so first() is the earliest stored dispensing.
    QList<QSqlRecord> Rows() const
    {
        QList<QSqlRecord> rows;
        QSqlQuery q(Db());
        q.exec(QStringLiteral("SELECT * FROM T_DISPENSING_DATA ORDER BY ID"));
        while (q.next())
            rows.append(q.record());
        return rows;
    }

    // Runs the full SELECT again on every call.
    int RowCount() const { return static_cast<int>(Rows().size()); }

private:
    // Declared first, so the directory is destroyed last, after the context and the connection
    // name.
    QTemporaryDir FDir;
    TLogger FLogger;
    TAppManager FManager;
    std::unique_ptr<TAppContext> FContext;
    QString FConnection;
};

// An order list kept indexed by order number, as the real list is.
class TTestOrderList : public TOrderLookup
{
public:
    // column: 1-based start of the order number (7 or 20); 0 for the
    // semicolon format.
    explicit TTestOrderList(int column = 7)
        : FColumn(column)
    {
    }

    // Lines with the same key accumulate under that key in the order they were added.
    void Add(const QString &line) { FIndex[KeyOf(line)].append(line); }

    // Lookups is mutable so this const override can count calls. An unknown key gives an empty
    // list.
    QStringList OrderLines(const QString &key) const override
    {
        ++Lookups;
        return FIndex.value(key);
    }

    // Records "order/position", for example "12345/0003", and always reports success; the index
    // keeps the line.
    bool DeleteOrdernumberPosition(const QString &order, const QString &position) override
    {
        Deleted.append(order + QLatin1Char('/') + position);
        return true;
    }

    mutable int Lookups = 0;
    QStringList Deleted;

private:
    // Column 0 takes the text before the first semicolon, or the whole line if there is none.
    // Otherwise it takes 11 characters from the 1-based column with spaces turned into zeros: "
    // 10090988" becomes "00010090988".
    QString KeyOf(const QString &line) const
    {
        if (FColumn == 0)
            return line.section(QLatin1Char(';'), 0, 0);
        return line.mid(FColumn - 1, 11).replace(QLatin1Char(' '), QLatin1Char('0'));
    }

    int FColumn;
    QHash<QString, QStringList> FIndex;
};

// A fixed-column order entry: prefix up to the order column, order (11),
// position (4), quality (2), quantity in ml (7).
// A queued answer as QCOMPARE prints it: payload and tries.
inline char *toString(const TSendItem &item)
{
    // QTest frees the returned text with delete[], so it must come from qstrdup. Prints
    // {"payload", tries}.
    return qstrdup(QStringLiteral("{\"%1\", %2}").arg(item.Payload).arg(item.Tries).toUtf8().constData());
}

// Queued answers not yet sent.
inline QList<TSendItem> Fresh(const QStringList &payloads)
{
    // Every item starts with zero tries.
    QList<TSendItem> items;
    for (const QString &payload : payloads)
        items.append(TSendItem { payload, 0 });
    return items;
}

inline QString FixedLine(const QString &order, const QString &position, int quality, int ml, int column = 7)
{
    // The order is zero-padded on the left to 11 characters but never cut, and the position is
    // used as given. FixedLine("12345", "0003", 41, 4500) gives "XXXXXX" + "00000012345" + "0003"
    // + "41" + "0004500", and its key at column 7 is "00000012345".
    return QString(column - 1, QLatin1Char('X')) + QStringLiteral("%1").arg(order, 11, QLatin1Char('0')) + position
        + QStringLiteral("%1").arg(quality, 2, 10, QLatin1Char('0'))
        + QStringLiteral("%1").arg(ml, 7, 10, QLatin1Char('0'));
}
