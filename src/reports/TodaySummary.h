#pragma once

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>

#include "DispensingRecord.h"

struct TTodayProduct
{
    QString Productnumber;
    QString Label; // number and name
    double Litres = 0.0;
    int Dispensings = 0;
};

// The day at a glance: litres per product, the number of dispensings and the
// newest records.
struct TTodaySummary
{
    static constexpr int LAST_COUNT = 10;

    bool Ok = false;
    QString Error;
    QDate Day;
    QList<TTodayProduct> Products;
    int Dispensings = 0;
    double Litres = 0.0;
    QList<TDispensingRecord> Last; // newest first, of any day
};

TTodaySummary LoadTodaySummary(const QSqlDatabase &db, const QDate &today);

Q_DECLARE_METATYPE(TTodaySummary)
