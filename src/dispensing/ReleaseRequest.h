#pragma once

#include <QChar>
#include <QMetaType>
#include <QString>

#include "Software.h"

// Who asks for a release: a point of a controller on the bus or a network unit.
enum class TRequesterKind
{
    Point,
    Unit
};

struct TRequester
{
    TRequesterKind Kind = TRequesterKind::Point;
    int Kmx = 0; // point: address number 1..36
    int Point = 0; // point: point number 1..10
    QChar AdrChar; // point: the address character as the bus reported it
    QChar PointChar; // point: the point character (KMX III) or point digit (KMX II)
    QString Werknummer; // unit: serial number
    // unit: the registry's unit number; its dealer values are stored under
    // it + 100. 0 when the unit is not known.
    int UnitNumber = 0;
};

// One release question for the DMS of the selected system.
struct TReleaseRequest
{
    TSoftware Software = pFile;
    TRequester Requester;
    QString Order; // point: 11 characters as received; unit: as the unit sent it
    QString Position; // point: 4 characters; unit: the number as text
    int Quality = 0; // product number of the point or the unit
    QString QualityText; // unit: the product as received ("011")
    double Litres = 0.0; // litres to ask for

    // A point's question as the bus asks it.
    static TReleaseRequest ForPoint(TSoftware software, int kmx, int point, QChar adrChar, QChar pointChar,
        const QString &order, const QString &position, double litres, int quality);
    // A unit's question; its product arrives as text ("011").
    static TReleaseRequest ForUnit(TSoftware software, const QString &werknummer, const QString &order,
        const QString &position, double litres, const QString &quality, int unitNumber = 0);
};

// The DMS's answer to one release question. The bus and the units turn it
// into their own telegrams.
struct TReleaseVerdict
{
    TReleaseRequest Request; // echoed: the answer is addressed from it
    bool Released = false;
    QString StatusText; // shown in the status panel, the monitor and the unit list
    QString Reason; // why it was refused (empty when released)
    // The order and position the answer telegram carries when the connector
    // answers with another form than the one asked (empty: as asked).
    QString TelegramOrder;
    QString TelegramPosition;

    bool IsForUnit() const { return Request.Requester.Kind == TRequesterKind::Unit; }
    QString AnswerOrder() const { return TelegramOrder.isNull() ? Request.Order : TelegramOrder; }
    QString AnswerPosition() const { return TelegramPosition.isNull() ? Request.Position : TelegramPosition; }
};

Q_DECLARE_METATYPE(TReleaseRequest)
Q_DECLARE_METATYPE(TReleaseVerdict)

// Makes the verdict known to queued connections; idempotent.
void RegisterReleaseTypes();
