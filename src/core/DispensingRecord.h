#pragma once

#include <optional>

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QTime>

class QSqlRecord;

// One finished dispensing, from the controller bus or from a network unit.
// The result capture and the unit records fill it once; the store, the
// reporting, the data-file outbox, the exports and every connector take it
// as it is. Besides the columns of T_DISPENSING_DATA it carries the fields
// of the end report as received, which the data-file layouts copy unchanged,
// and what a unit's report adds.
struct TDispensingRecord
{
    // Columns of T_DISPENSING_DATA.
    qint64 Id = 0; // the row's ID once stored
    QString Ordernumber; // order without leading zeros (bus); a unit's order as received
    QString Productnumber; // quality, left-filled with "0" to 3 characters
    QString Productname; // quality name; for a unit the quality's designation
    QString KMX; // address character, or "L" + unit number
    // Point number. A unit counts as one point towards the reports (always
    // 1); its row keeps the packet's own dispensing point.
    int POINT = 0;
    QString SequenceNumber; // order position, left-filled with "0" to 4 characters
    QString Usernumber; // operator number, 3 digits
    // Bus: the operator number again (the data file looks the name up when it
    // writes). Unit: the operator's name, empty when there is none.
    QString Username;
    double Volume = 0.0; // litres
    // 1 normal end of at least 0.5 l, 2 below 0.5 l, 3 end reported as
    // controller state 4. A unit's row keeps 1 whatever the status is.
    int Status = 0;
    QDate DispensingDate; // parsed; today when the report's date is unreadable
    QTime DispensingTime; // parsed; now when the report's time is unreadable
    QString Xml; // export mark; null: not set (NULL in the row)
    QString Region; // null: not set (NULL in the row)
    QString Dealer;
    // What the XML order update stores of the order item (null: NULL).
    QString Sparepart;
    QString Country;
    QString OrderItemID;
    std::optional<double> OrderStocks;
    QString RegistrationNo;
    QString ChassisNo;
    QString CostCentre;

    // Not stored: what the reports to the DMS take beside the columns.
    QString Designation; // the quality's designation (Volvo GDS reports it)
    // The quality as the report gave it: a unit's quality field unchanged;
    // for the bus, which reports only the point, the product number.
    QString Quality;

    // The end report as received. For a unit they are made to look like a
    // controller's: ADR is the unit number + 100 (one byte, so it wraps above
    // 255), Auftrag the order left-filled with "0" to 11 characters.
    int ADR = 0; // address number
    QString Abgabemenge; // quantity field as received (a unit's millilitres as decimal text)
    QString Auftrag; // order number as received, 11 characters
    QString Datum; // DDMMYY as received
    QString Uhrzeit; // HHMM as received (a unit's HHMMSS cut to four; now when unreadable)

    // A network unit's report only.
    bool MobidosUnit = false;
    QString Werknummer; // the unit's serial number
    int UnitNumber = 0; // the number in KMX ("L3": 3)
    QString Position; // the unit's order position as decimal text; empty from the bus
    int UnitPoint = -1; // the packet's own dispensing point, kept in the row (-1: none)

    // A row read with "SELECT *" (the received fields stay empty).
    static TDispensingRecord FromSqlRecord(const QSqlRecord &row);
};

Q_DECLARE_METATYPE(TDispensingRecord)
