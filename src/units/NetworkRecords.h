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
class TResultStore;
class TUnitRegistry;

// Converts "ddmmyy" and "hhnnss" of a unit; invalid values become now.
QDate UnitDate(const QString &ddmmyy, const QDate &today);
QTime UnitTime(const QString &hhnnss, const QTime &now);

// Stores the finished dispensings that the units report, acknowledges each
// stored (or already stored) packet with telegram 9 status 3, starts the DMS
// export and removes the dispensed order position.
class TNetworkRecords : public QObject
{
    Q_OBJECT

public:
    using TAcknowledge =
        std::function<void(const QString &ip, const QString &werknummer, const QString &auftrag, int position)>;

    TNetworkRecords(TAppContext &context, TResultStore &store, TMasterData &masterData, const TUnitRegistry &registry,
        QObject *parent = nullptr);

    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetOrderLookup(TOrderLookup *lookup) { FLookup = lookup; }
    void SetTransmitToEDP(std::function<bool()> transmit) { FTransmit = std::move(transmit); }
    void SetAcknowledge(TAcknowledge acknowledge) { FAcknowledge = std::move(acknowledge); }
    void SetMarkDone(std::function<void(const QString &)> markDone) { FMarkDone = std::move(markDone); }
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // Returns true when the packet was stored now or before (and acknowledged).
    bool AbgabedatenSicherung(const QString &werknummer, const QString &auftrag, const QString &date,
        const QString &time, const QString &clientIp, const QString &quality, int position, int menge, int user,
        int dispensingPoint);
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

signals:
    // For the XML, WEGOS and Volvo connectors, which store and report the record themselves.
    void XmlOrderUpdate(const TDispensingRecord &record);
    void TransferOrderData(const TDispensingRecord &record);
    // File-based DMSs: write the data file now.
    void DataProtokollExport(const TDispensingRecord &record);
    // Timer-driven exports: restart the export timer of the DMS with 500 ms.
    void ExportKick(TSoftware software);
    void DatenAktualisieren();

private:
    bool Insert(TDispensingRecord &record, int dispensingPoint);
    bool DeleteOption() const;

    TAppContext &FContext;
    TResultStore &FStore;
    TMasterData &FMasterData;
    const TUnitRegistry &FRegistry;
    TSoftware FSoftware = pFile;
    TOrderLookup *FLookup = nullptr;
    std::function<bool()> FTransmit = [] { return false; };
    TAcknowledge FAcknowledge;
    std::function<void(const QString &)> FMarkDone;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
