#pragma once

#include <array>
#include <functional>

#include <QDate>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>

#include "DeliveryCondition.h"
#include "Software.h"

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

Q_DECLARE_METATYPE(TDeliveryCounts)
