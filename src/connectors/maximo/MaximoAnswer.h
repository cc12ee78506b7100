#pragma once

#include <QByteArray>
#include <QString>

// The values of one work order in a Maximo answer.
struct TMaximoWorkOrder
{
    bool Readable = false; // XML with the expected nesting
    QString Error; // why it was not readable
    QString StatusCheck; // ZUE_STATUSCHECKWO
    QString Wonum; // WONUM
    QString Sap; // SAP_AAC
    QString CostObj; // SAP_COSTOBJ
    QString StatusDate; // STATUSDATE

    // The five values joined by "/" for the monitor.
    QString Joined() const;
};

// Reads the answer body: Envelope -> Body -> response -> work-order set ->
// work order, each the first element child. The values are read only when the
// work order has a WONUM child. No network, no files.
TMaximoWorkOrder ReadMaximoAnswer(const QByteArray &body);

// Released only for the very work order asked for with the status check "J".
bool MaximoReleases(const TMaximoWorkOrder &workOrder, const QString &ordernumber);
