#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The fields of a VaudisX order answer that the release decision reads, each
// lower-cased.
struct TVaudisXAnswer
{
    bool Parsed = false; // a JSON document with a top-level "status"
    bool OperationSuccessful = false; // "status" contains "success"
    int Missing = 0; // answer paths missing or not readable as text
    QString ResponseStatus;
    QString ResponseMessageType;
    QString ResponseMessage;
    QString ResponseOrderNr;
    QString ResponseOrderType;
    QString ResponseDataStatus;
    QString ResponsePosString;
    QString ResponseQualityname;
    QString ResponseQuantityString;
    double ResponseQuantity = 0.0;

    // The fetch counts as successful only with every field present.
    bool OrderDataOk() const { return Parsed && OperationSuccessful && Missing == 0; }
};

// Typed answer values that replace those of the DMS (administration window).
struct TVaudisXSimulation
{
    bool Active = false;
    QString Qualityname;
    QString Pos;
    double Quantity = 0.0;
};

namespace VaudisXAnswer {

// Reads an order answer; garbage, an empty or truncated body gives
// Parsed == false.
TVaudisXAnswer ParseOrder(const QByteArray &body, const TVaudisXSimulation &simulation = {});

// Released when the fetch succeeded, the order numbers agree, the order is
// "open", of a type beginning with "n" and has at least the requested
// quantity.
bool Release(const TVaudisXAnswer &answer, const QString &requestOrder, double requestQuantity);

// The order-list query answered a "status" containing "success".
bool DiagnosticOk(const QByteArray &body);
// "data" of the heartbeat contains "API service is up and running".
bool HeartbeatOk(const QByteArray &body, QString *data);
// "data.dbStatus" of the diagnostic contains "okay".
bool DbStatusOk(const QByteArray &body, QString *dbStatus);

// Readable lines of a JSON answer for the log (members, array elements).
QStringList Dump(const QByteArray &body, bool *ok);

} // namespace VaudisXAnswer
