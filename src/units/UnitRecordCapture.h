#pragma once

#include <functional>

#include <QDate>
#include <QObject>
#include <QString>
#include <QTime>

#include "DispensingRecord.h"
#include "Software.h"

class TAppContext;
class TMasterData;
class TOrderLookup;
class TRecordDelivery;
class TDispensingStore;
class TUnitRegistry;

// Converts "ddmmyy" and "hhnnss" of a unit; invalid values become now.
QDate UnitDate(const QString &ddmmyy, const QDate &today);
QTime UnitTime(const QString &hhnnss, const QTime &now);

// Stores the finished dispensings that the units report, acknowledges each
// stored (or already stored) packet with telegram 9 status 3, starts the DMS
// export and removes the dispensed order position.
class TUnitRecordCapture : public QObject
{
    Q_OBJECT

public:
    using TAcknowledge =
        std::function<void(const QString &ip, const QString &werknummer, const QString &auftrag, int position)>;

    TUnitRecordCapture(TAppContext &context, TDispensingStore &store, TMasterData &masterData,
        const TUnitRegistry &registry, QObject *parent = nullptr);

    // The delivery that stores the records and hands them on; the records'
    // own (no reports, no bookings) until one is set. These settings go to it.
    void SetDelivery(TRecordDelivery *delivery);
    TRecordDelivery &Delivery() const { return *FDelivery; }
    void SetSoftware(TSoftware software);
    void SetOrderLookup(TOrderLookup *lookup);
    void SetTransmitToEDP(bool on);
    void SetAcknowledge(TAcknowledge acknowledge) { FAcknowledge = std::move(acknowledge); }
    void SetMarkDone(std::function<void(const QString &)> markDone) { FMarkDone = std::move(markDone); }
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // A packet stored now or before is acknowledged once its row is
    // committed; one that could not be stored is not, and the unit repeats it.
    void CaptureEnd(const QString &werknummer, const QString &auftrag, const QString &date, const QString &time,
        const QString &clientIp, const QString &quality, int position, int menge, int user, int dispensingPoint);
    bool CheckOrderAlreadySaved(
        const QString &auftrag, const QString &position, const QDate &datum, const QTime &uhrzeit, bool &saved);
    // Whether a row with this order, volume, date and time exists; writes the
    // "saved"/"already stored" line to the status monitor in debug mode.
    bool AlreadyStored(const QString &ordernumber, double liter, const QDate &datum, const QTime &uhrzeit);

    // The record of a finished packet as the reports take it: one point
    // (POINT 1), the record status, and the end report's fields made to look
    // like a controller's.
    TDispensingRecord Derive(const QString &werknummer, const QString &auftrag, const QString &date,
        const QString &time, const QString &quality, int position, int menge, int user);

private:
    TAppContext &FContext;
    TDispensingStore &FStore;
    TMasterData &FMasterData;
    const TUnitRegistry &FRegistry;
    TRecordDelivery *FOwnDelivery = nullptr;
    TRecordDelivery *FDelivery = nullptr;
    TSoftware FSoftware = pFile;
    TOrderLookup *FLookup = nullptr;
    bool FTransmit = false;
    TAcknowledge FAcknowledge;
    std::function<void(const QString &)> FMarkDone;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
