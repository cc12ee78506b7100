#pragma once

#include <functional>

#include <QDateTime>
#include <QMetaMethod>
#include <QObject>

#include "CostCentreFile.h"
#include "DispensingRecord.h"
#include "Software.h"

class TAppContext;
class TOrderLookup;
class TResultStore;

// Turns a finished dispensing into one stored record and starts its way to the
// DMS. A record is acknowledged to the controller only when it is stored (or
// was stored before): on a database error the controller keeps repeating the
// end report and a later report stores it.
class TResultCapture : public QObject
{
    Q_OBJECT

public:
    TResultCapture(TAppContext &context, TResultStore &store, QObject *parent = nullptr);

    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetTransmitToEDP(bool on) { FTransmitToEDP = on; }
    bool TransmitToEDP() const { return FTransmitToEDP; }
    void SetOrderLookup(TOrderLookup *lookup) { FLookup = lookup; }
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // True when the record is stored now or was stored already: the end may be
    // acknowledged. False when it could not be stored.
    bool SaveResultData(QChar Buchstabe, int Status, int ADR, int POINT, double Liter, const QString &Abgabemenge,
        const QString &Auftrag, const QString &Order, const QString &Datum, const QString &Uhrzeit,
        const QString &Bediener, const QString &SequenceNo);

    // DDMMYY and HHMM; an unreadable value gives the current date and time.
    static QDateTime ParseDateTime(const QString &datum, const QString &uhrzeit, const QDateTime &now);

signals:
    // A new row is in T_DISPENSING_DATA.
    void RecordStored(const TDispensingRecord &record);
    // File DMSs: write the data-file record now.
    void DataProtokollExport(const TDispensingRecord &record);
    // Export-timer DMSs: export half a second from now.
    void ExportKick(TSoftware software);
    // ec@ros 2 and VaudisPro: the XML order update stores and reports the record.
    void XmlOrderUpdate(const TDispensingRecord &record);
    // VaudisX, WEGOS, Volvo GDS: the connector reports the record on its own.
    void TransferOrderData(const TDispensingRecord &record);
    void DatenAktualisieren();

private:
    bool Store(TDispensingRecord &record);
    void Report(const TDispensingRecord &record);
    void RemoveOrderPosition(const TDispensingRecord &record);

    TAppContext &FContext;
    TResultStore &FStore;
    TCostCentreFile FCostCentres;
    TOrderLookup *FLookup = nullptr;
    TSoftware FSoftware = pFile;
    bool FTransmitToEDP = false;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
