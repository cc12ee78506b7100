#pragma once

#include <QLatin1String>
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

// The condition that selects a state's records for the connected system, for
// a view filtered to them ("Xml IN ('T','d')"). Empty for the data-file
// states, which the record does not show.
QString DeliveryCondition(TSoftware software, TDeliveryState state);

// A web-service record's state (TDeliveryState 0..3, -1 for another
// system's mark) as an SQL expression on the row.
QLatin1String WebStateExpression();
// A record's state under the connected system as an SQL expression on the
// row: a TDeliveryState, -1 for a mark another system left. Built from our
// own constants only.
QString DeliveryStateExpression(TSoftware software);
// The mark an export file leaves in Xml: "e", "c", "k"; empty for others.
QString ExportMarker(TSoftware software);
