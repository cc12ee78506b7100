#pragma once

#include <QDate>
#include <QString>
#include <QTime>

class QSqlRecord;

// One finished dispensing: the columns of T_DISPENSING_DATA, plus the fields
// of the controller's end report as received, which the data-file layouts
// copy unchanged. The serial and unit engines fill it once and hand it on.
struct TDispensingRecord
{
    // Columns of T_DISPENSING_DATA.
    qint64 Id = 0;
    QString Ordernumber; // order without leading zeros ("Order")
    QString Productnumber; // quality, 3 digits ("Quality")
    QString Productname; // quality name ("Qualityname")
    QString KMX; // address character, or "L" + unit number ("Buchstabe")
    int POINT = 0;
    QString SequenceNumber; // order position, 4 characters ("SequenceNo")
    QString Usernumber; // operator number ("Bediener")
    QString Username;
    double Volume = 0.0; // litres ("Liter")
    int Status = 0;
    QDate DispensingDate; // "RealDate"
    QTime DispensingTime; // "RealTime"
    QString Xml;
    QString Region;
    QString Dealer;
    QString RegistrationNo;
    QString ChassisNo;
    QString CostCentre;

    // As received from the controller.
    int ADR = 0; // address number
    QString Abgabemenge; // quantity field as received
    QString Auftrag; // order number as received, 11 characters
    QString Datum; // DDMMYY
    QString Uhrzeit; // HHMM

    // A row read with "SELECT *" (the received fields stay empty).
    static TDispensingRecord FromSqlRecord(const QSqlRecord &row);
};
