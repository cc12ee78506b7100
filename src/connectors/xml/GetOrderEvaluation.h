#pragma once

#include <QString>
#include <QStringList>

#include "Software.h"

// Decides an order request from the DMS's GetOrder answer.
struct TGetOrderQuestion
{
    QString Order; // without leading zeros
    QString SparePart; // the DMS's name of the requested quality
    double Menge = 0.0; // requested litres
    TSoftware Software = pEcaros;
    QString Prefix; // "ADR [a][p" or "ADR [serial"
    QString Mid; // "] = " (serial point) or "][1] = " (unit)
};

struct TGetOrderVerdict
{
    bool Released = false;
    QString DebugStr;
    QString OrderItemId;
    double StocksOrder = 0.0;
    QStringList DebugMessages; // for the XML monitor in debug mode
};

TGetOrderVerdict EvaluateGetOrder(const QString &answerText, const TGetOrderQuestion &question);

// The fixed answer of test mode: one active order with item 1, spare part
// "10-W-40", 7.50 ordered.
QString GetOrderTestAnswer(const QString &order);
