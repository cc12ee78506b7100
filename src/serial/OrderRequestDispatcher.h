#pragma once

#include <QChar>
#include <QString>

#include "Software.h"

// One release question for a web-service DMS. The connector answers later on
// the main thread through TFormVerbindung::XMLAuftragsFreigabeSenden with the
// release telegram (ReleaseTelegram of the codec).
struct TOrderRequest
{
    TSoftware Software = pFile;
    int Adr = 0; // address number 1..36
    int Point = 0; // point number
    QChar AdrChar; // address character
    QChar PointChar; // point character (KMX III) or point digit (KMX II)
    QString Order; // 11 characters as received
    QString Position; // 4 characters
    double Quantity = 0.0; // litres to ask for
    int Quality = 0; // the point's quality
};

// The seam to the DMS connectors: they decide; this link only asks.
class TOrderRequestDispatcher
{
public:
    virtual ~TOrderRequestDispatcher() = default;
    // The configured URL of the order service (trimmed), empty when none is set.
    virtual QString XmlUrl(TSoftware software) const = 0;
    virtual void StartOrderRequest(const TOrderRequest &request) = 0;
};
