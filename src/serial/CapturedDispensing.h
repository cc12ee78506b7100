#pragma once

#include <QDate>
#include <QMetaType>
#include <QString>
#include <QTime>

// One finished dispensing as the controller reported it, with what the result
// capture added (parsed date and time, product, cost centre).
struct TCapturedDispensing
{
    qint64 Id = 0; // the row's ID once stored
    QChar Buchstabe; // address character
    int Status = 0; // 1 normal end >= 0.5 l, 2 below 0.5 l, 3 end reported as state 4
    int ADR = 0; // address number
    int POINT = 0; // point number
    double Liter = 0.0;
    QString Abgabemenge; // quantity field as received
    QString Auftrag; // order as received (11 characters)
    QString Order; // order without leading zeros
    QString Datum; // DDMMYY as received
    QString Uhrzeit; // HHMM as received
    QString Bediener; // operator, 3 digits
    QString SequenceNo; // order position
    QDate DispensingDate;
    QTime DispensingTime;
    QString Productnumber;
    QString Productname;
    QString Designation;
    QString CostCentre;
    QString Xml; // null: not set
    QString Region; // null: not set
    QString Kmx; // unit name such as "L3"; empty: the address character
    QString Username; // null: the operator number is stored as the name
};

Q_DECLARE_METATYPE(TCapturedDispensing)
