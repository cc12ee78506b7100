/*
 * Fills a dispensing record from one T_DISPENSING_DATA row, looking each column up by its name.
 */
#include "DispensingRecord.h"

#include <QSqlRecord>
#include <QVariant>

TDispensingRecord TDispensingRecord::FromSqlRecord(const QSqlRecord &row)
{
    // An absent or NULL column gives an empty text.
    const auto text = [&row](const char *name) { return row.value(QLatin1String(name)).toString(); };
    TDispensingRecord record;
    record.Id = row.value(QStringLiteral("ID")).toLongLong();
    record.Ordernumber = text("Ordernumber");
    record.Productnumber = text("Productnumber");
    record.Productname = text("Productname");
    record.KMX = text("KMX");
    // A NULL or non-numeric value gives 0.
    record.POINT = row.value(QStringLiteral("POINT")).toInt();
    record.SequenceNumber = text("SequenceNumber");
    record.Usernumber = text("Usernumber");
    record.Username = text("Username");
    record.Volume = row.value(QStringLiteral("Volume")).toDouble();
    record.Status = row.value(QStringLiteral("Status")).toInt();
    // Only the first ten characters, the ISO date part, are parsed. An unreadable text leaves an
    // invalid QDate.
    record.DispensingDate = QDate::fromString(text("DispensingDate").left(10), Qt::ISODate);
    // The last eight characters are parsed as "hh:mm:ss". An unreadable text leaves an invalid
    // QTime.
    record.DispensingTime = QTime::fromString(text("DispensingTime").right(8), Qt::ISODate);
    record.Xml = text("Xml");
    record.Region = text("Region");
    record.Dealer = text("Dealer");
    record.RegistrationNo = text("RegistrationNo");
    record.ChassisNo = text("ChassisNo");
    record.CostCentre = text("CostCentre");
    return record;
}
