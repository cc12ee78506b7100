/*
 * Builds dispensing rows in a test database for the report tests. Rec lays a date, time, product,
 * name and volume over the defaults of a TFixtureRecord, and AddRecord inserts one record with a
 * prepared statement that binds its values in the order of the column list.
 */
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>

// One dispensing row as the stores write it: DispensingDate "yyyy-MM-dd",
// DispensingTime "hh:mm:ss", three-digit product numbers.
struct TFixtureRecord
{
    QString Date;
    QString Time = QStringLiteral("10:00:00");
    QString Product = QStringLiteral("011");
    QString Productname = QStringLiteral("Motor oil 1");
    double Volume = 1.0;
    QString Kmx = QStringLiteral("A");
    int Point = 1;
    QString User = QStringLiteral("001");
    QString Username = QStringLiteral("Meier");
    QString Order = QStringLiteral("4711");
    QVariant Xml; // null: nothing done yet
    QString Region = QStringLiteral("0");
};

inline bool AddRecord(const QSqlDatabase &db, const TFixtureRecord &r, QString *error = nullptr)
{
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, "
                       "SequenceNumber, Usernumber, Username, Volume, Status, DispensingDate, DispensingTime, Xml, "
                       "Region) VALUES (?, ?, ?, ?, ?, '0001', ?, ?, ?, 1, ?, ?, ?, ?)"));
    // Bind order must follow the placeholders. SequenceNumber '0001' and Status 1 are literals in
    // the SQL, so they take no value here. An invalid Xml is bound as a null string, so the column
    // stays NULL. An empty string is valid and is stored as empty text.
    for (const QVariant &v : { QVariant(r.Order), QVariant(r.Product), QVariant(r.Productname), QVariant(r.Kmx),
             QVariant(QString::number(r.Point)), QVariant(r.User), QVariant(r.Username), QVariant(r.Volume),
             QVariant(r.Date), QVariant(r.Time), r.Xml.isValid() ? r.Xml : QVariant(QMetaType(QMetaType::QString)),
             QVariant(r.Region) })
        q.addBindValue(v);
    if (q.exec())
        return true;
    // The driver's error text reaches the caller only when a target was passed; the return value
    // alone tells the result.
    if (error)
        *error = q.lastError().text();
    return false;
}

inline TFixtureRecord Rec(const char *date, const char *time, const char *product, const char *name, double volume)
{
    TFixtureRecord r;
    r.Date = QString::fromUtf8(date);
    r.Time = QString::fromUtf8(time);
    r.Product = QString::fromUtf8(product);
    r.Productname = QString::fromUtf8(name);
    r.Volume = volume;
    return r;
}
