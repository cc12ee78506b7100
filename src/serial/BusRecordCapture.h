#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>

#include "CostCentreFile.h"
#include "DispensingRecord.h"
#include "Software.h"

class TAppContext;
class TOrderLookup;
class TRecordDelivery;
class TDispensingStore;

// Turns a finished dispensing into one stored record and starts its way to the
// DMS. A record is acknowledged to the controller only when it is stored (or
// was stored before): on a database error the controller keeps repeating the
// end report and a later report stores it.
class TBusRecordCapture : public QObject
{
    Q_OBJECT

public:
    TBusRecordCapture(TAppContext &context, TDispensingStore &store, QObject *parent = nullptr);

    // The delivery that stores the records and hands them on; the capture's
    // own (no reports, no bookings) until one is set. The capture's settings
    // go to it.
    void SetDelivery(TRecordDelivery *delivery);
    TRecordDelivery &Delivery() const { return *FDelivery; }
    void SetSoftware(TSoftware software);
    void SetTransmitToEDP(bool on);
    bool TransmitToEDP() const { return FTransmitToEDP; }
    void SetOrderLookup(TOrderLookup *lookup);
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // Called with true once the record is stored now or was stored already:
    // the end may be acknowledged then. False when it could not be stored.
    // With a record writer this comes after the commit, on a later pass of
    // the event loop; without one at once.
    using TCaptured = std::function<void(bool stored)>;
    void CaptureEnd(QChar Buchstabe, int Status, int ADR, int POINT, double Liter, const QString &Abgabemenge,
        const QString &Auftrag, const QString &Order, const QString &Datum, const QString &Uhrzeit,
        const QString &Bediener, const QString &SequenceNo, TCaptured captured);

    // DDMMYY and HHMM; an unreadable value gives the current date and time.
    static QDateTime ParseDateTime(const QString &datum, const QString &uhrzeit, const QDateTime &now);

signals:
    // A new row is in T_DISPENSING_DATA (not for one the order update wrote).
    void RecordStored(const TDispensingRecord &record);

private:
    TAppContext &FContext;
    TDispensingStore &FStore;
    TCostCentreFile FCostCentres;
    TRecordDelivery *FOwnDelivery = nullptr;
    TRecordDelivery *FDelivery = nullptr;
    TOrderLookup *FLookup = nullptr;
    TSoftware FSoftware = pFile;
    bool FTransmitToEDP = false;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
