#pragma once

#include <array>
#include <functional>

#include <QDate>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>

#include "Software.h"

// How far a record got on its way to the DMS, as the overview counts it.
enum TDeliveryState
{
    // Web-service systems, by the record's export state.
    dsNotSent = 0, // nothing done yet ("", or "+" before the first attempt)
    dsWaiting, // sent or being retried, not confirmed ("-", "V", "+" after a failed attempt)
    dsConfirmed, // "T", "d"
    dsGivenUp, // "?"
               // File systems.
    dsLineWritten, // the data-file line or export file is written
    dsLinePending, // still to be written
    DELIVERY_STATE_COUNT
};

// How a system takes its records.
enum TDeliveryPath
{
    dpWebService, // reported one by one to the web service
    dpDataFile, // a data-file line at the moment of storing
    dpExportFile // an export file per record by the export timer, marked in Xml
};

TDeliveryPath DeliveryPathOf(TSoftware software);

struct TDeliveryCounts
{
    bool Ok = false;
    QString Error;
    TSoftware Software = pFile;
    TDeliveryPath Path = dpDataFile;
    QDate Day;
    std::array<int, DELIVERY_STATE_COUNT> Today {};
    std::array<int, DELIVERY_STATE_COUNT> Total {};
};

// The records counted by delivery state for today and in total. A record of
// another system's export state (left from before a change of system) counts
// under no state. A data-file line that waits in the outbox is marked "p" on
// its record.
//
// With earlier counts of the same system and day, only today's records are
// read (on the date index) and the total is the earlier total with today's
// part replaced: the whole table is read only for a full count.
TDeliveryCounts CountDeliveries(
    const QSqlDatabase &db, TSoftware software, const QDate &today, const TDeliveryCounts *earlier = nullptr);

// The condition that selects a state's records for the connected system, for
// a view filtered to them ("Xml IN ('T','d')"). Empty for the data-file
// states, which the record does not show.
QString DeliveryCondition(TSoftware software, TDeliveryState state);

Q_DECLARE_METATYPE(TDeliveryCounts)
