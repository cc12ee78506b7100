#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QString>

#include "DispensingRecord.h"
#include "DispensingStore.h"
#include "Software.h"

class QSqlRecord;
class TAppContext;
class TOrderLookup;
class TDispensingStore;
class TRecordWriter;

// The way a stored record goes on to the DMS.
enum class TDeliveryRoute
{
    None,
    DataFileLine, // file-based systems: the line at once
    ExportTimer, // the selected system's export or transfer timer, kicked
    OrderUpdate, // the order update stored the row and reports it itself
    ConnectorBooking // the connector books the record with its system
};

struct TDeliveryResult
{
    TDeliveryRoute Route = TDeliveryRoute::None;
    bool Handed = false;
    bool PositionDeleted = false;
};

// A connector that books every new record of its system (VaudisX, WEGOS,
// Volvo GDS). Called only once the record's row was stored for the first
// time, so a repeated end report is never booked again.
class TRecordBooking
{
public:
    virtual ~TRecordBooking() = default;
    virtual bool Book(const TDispensingRecord &stored) = 0;
};

// The XML order update: stores the row itself (with its own duplicate check,
// export mark and order item) and reports it to the DMS.
class TOrderUpdateWriter
{
public:
    virtual ~TOrderUpdateWriter() = default;
    virtual TStoreResult StoreAndReport(const TDispensingRecord &record) = 0;
};

// The data file and the export timers of the selected system.
class TRecordReporting
{
public:
    virtual ~TRecordReporting() = default;
    virtual void WriteDataFileLine(const TDispensingRecord &record) = 0;
    virtual void Kick(TSoftware software) = 0;
    // The data-file lines that wait (the folder could not take them) are
    // written now where it can.
    virtual void FlushDataFile() = 0;
};

// The one place that stores a finished dispensing of the bus or of a unit and
// decides, from the selected system, where it goes next. Store() first (the
// end may be acknowledged once it returns Stored), then Deliver() with what
// Store() gave, only when it is New.
class TRecordDelivery : public QObject
{
    Q_OBJECT

public:
    TRecordDelivery(TAppContext &context, TDispensingStore &store, QObject *parent = nullptr);

    void SetSoftware(TSoftware software) { FSoftware = software; }
    TSoftware Software() const { return FSoftware; }
    void SetTransmit(bool on) { FTransmit = on; }
    bool Transmit() const { return FTransmit; }
    void SetOrderLookup(TOrderLookup *lookup) { FLookup = lookup; }
    void SetReporting(TRecordReporting *reporting) { FReporting = reporting; }
    void RegisterBooking(TSoftware software, TRecordBooking *booking);
    TRecordBooking *Booking(TSoftware software) const { return FBookings.value(software); }
    void SetOrderUpdate(TOrderUpdateWriter *writer) { FOrderUpdate = writer; }
    // How a web-service system's connector takes a stored row again.
    using TResendCheck = std::function<bool(TSoftware software)>;
    using TResend = std::function<void(TSoftware software, const QSqlRecord &row)>;
    void SetResend(TResendCheck hasResend, TResend resend);

    // Rows are written by this writer, off the event loop; without one
    // they are written at once through the store.
    void SetWriter(TRecordWriter *writer) { FWriter = writer; }
    TRecordWriter *Writer() const { return FWriter; }

    // What becomes of a record handed to Store(): the record as stored (its
    // ID set when stored now) and the outcome. Runs on this object's thread,
    // once the row is committed or could not be.
    using TStored = std::function<void(TDispensingRecord &record, const TStoreResult &result)>;
    using TCompletion = std::function<void(TDispensingRecord &)>;
    // The repeat check and the row. A unit's row keeps its packet's own
    // dispensing point (UnitPoint) and status 1; the record keeps what the
    // reports take. DRACAR+ and RAMOS rows are marked for their transfer.
    // beforeInsert completes a record that goes to the insert (the bus's
    // cost centre), not one the order update stores. stored runs at once
    // when no writer is set or the order update stores the record.
    void Store(TDispensingRecord record, TRecordSource source, const TCompletion &beforeInsert, TStored stored);
    // The way on for a record Store() stored now.
    TDeliveryResult Deliver(const TDispensingRecord &stored, TRecordSource source);

    // "Resend pending": the records of the selected system not yet with the
    // DMS are handed on again; the number of them. With the transfer on, a
    // web-service system's timer sends those not yet sent itself.
    int ResendPending(bool transfer);

    // Whether the order update stores this record instead of the store.
    bool StoredByOrderUpdate(TRecordSource source) const;
    // Whether a finished dispensing of this system removes its position from
    // the order list (with [Administration] Delete set).
    static bool DeletesPositions(TSoftware software, TRecordSource source);

signals:
    // A row was stored, or a connector changed one (its report confirmed):
    // views read again.
    void RecordsChanged();

private:
    // The end of Store(): the error to error.ini, the note in debug mode,
    // the views told, the caller's continuation.
    void Complete(TDispensingRecord &record, TRecordSource source, const TStoreResult &result, const TStored &stored);
    TStoreResult StoreByOrderUpdate(TDispensingRecord &record, TRecordSource source);

    TAppContext &FContext;
    TDispensingStore &FStore;
    TRecordReporting *FReporting = nullptr;
    TOrderUpdateWriter *FOrderUpdate = nullptr;
    QHash<int, TRecordBooking *> FBookings;
    TResendCheck FHasResend;
    TResend FResend;
    TOrderLookup *FLookup = nullptr;
    TRecordWriter *FWriter = nullptr;
    TSoftware FSoftware = pFile;
    bool FTransmit = false;
};
