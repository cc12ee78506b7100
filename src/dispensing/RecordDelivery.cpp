#include "RecordDelivery.h"

#include "AppContext.h"
#include "IniFile.h"
#include "MonitorOutput.h"
#include "OrderLookup.h"
#include "ResultStore.h"

namespace {

// The systems whose connector books every finished dispensing.
bool Books(TSoftware s) { return s == pVaudisX || s == pWegos || s == pVolvo; }

// The transfer timers of DRACAR+ and RAMOS send only rows marked this way.
bool MarksForTransfer(TSoftware s) { return s == pDracar || s == pRamos; }

} // namespace

TRecordDelivery::TRecordDelivery(TAppContext &context, TResultStore &store, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FStore(store)
{
}

void TRecordDelivery::RegisterBooking(TSoftware software, TRecordBooking *booking)
{
    FBookings.insert(software, booking);
}

bool TRecordDelivery::StoredByOrderUpdate(TRecordSource source) const
{
    if (!FOrderUpdate)
        return false;
    if (FSoftware == pEcaros || FSoftware == pVaudisPro)
        return true;
    // A unit's record of a booking system is stored as a controller's of the
    // XML systems: with its export mark and the order item its check left.
    return source == TRecordSource::Unit && Books(FSoftware);
}

bool TRecordDelivery::DeletesPositions(TSoftware s, TRecordSource source)
{
    // The file-based systems keep an order list; so do Autoline CSV and
    // (unused, as none of them imports orders) the rest of this table.
    if (IsDataFileSoftware(s) || s == pAutolineCSV)
        return true;
    return source == TRecordSource::Point ? (s == pWegos || s == pVolvo) : s == pRamos;
}

TStoreResult TRecordDelivery::Store(
    TDispensingRecord &record, TRecordSource source, const std::function<void(TDispensingRecord &)> &beforeInsert)
{
    TStoreResult result;
    QString error;
    const bool duplicate = source == TRecordSource::Point
        ? FStore.AlreadyStored(record, &error)
        : FStore.OrderAlreadySaved(
              record.Ordernumber, record.SequenceNumber, record.DispensingDate, record.DispensingTime, &error);
    if (!error.isEmpty()) {
        // The controller or the unit repeats the end; then the database may answer.
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        result.Error = error;
        return result;
    }
    if (source == TRecordSource::Point && FContext.Output().DebugMode())
        FContext.Output().MonitorStatusAusgabe(
            duplicate ? QStringLiteral("*** already stored ***") : QStringLiteral("*** saved ***"));
    if (duplicate) {
        result.Stored = true;
        return result;
    }

    if (StoredByOrderUpdate(source))
        return FOrderUpdate->StoreAndReport(record);

    if (beforeInsert)
        beforeInsert(record);
    if (MarksForTransfer(FSoftware)) {
        record.Xml = QStringLiteral("+");
        record.Region = QStringLiteral("0");
    }
    // A unit's row keeps the packet's own dispensing point (-1 when it
    // carried none) and status 1; the reports get the unit as point 1 and
    // the record status.
    TDispensingRecord row = record;
    if (source == TRecordSource::Unit) {
        row.POINT = record.UnitPoint;
        row.Status = 1;
    }
    if (!FStore.Insert(row, &error)) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        result.Error = error;
        return result;
    }
    record.Id = row.Id;
    result.Stored = true;
    result.New = true;
    result.Id = row.Id;
    return result;
}

TDeliveryResult TRecordDelivery::Deliver(const TDispensingRecord &stored, TRecordSource source)
{
    TDeliveryResult result;
    const bool byOrderUpdate = StoredByOrderUpdate(source);
    if (byOrderUpdate)
        result.Route = TDeliveryRoute::OrderUpdate;
    if (Books(FSoftware)) {
        if (TRecordBooking *booking = FBookings.value(FSoftware)) {
            result.Route = TDeliveryRoute::ConnectorBooking;
            result.Handed = booking->Book(stored);
        }
    }
    // The order update reports its row itself and leaves the order list.
    if (byOrderUpdate)
        return result;
    if (FTransmit && FReporting) {
        if (IsDataFileSoftware(FSoftware)) {
            result.Route = TDeliveryRoute::DataFileLine;
            FReporting->WriteDataFileLine(stored);
            result.Handed = true;
        } else if (IsTimerExportSoftware(FSoftware)) {
            result.Route = TDeliveryRoute::ExportTimer;
            FReporting->Kick(FSoftware);
            result.Handed = true;
        }
    }
    if (FLookup && stored.Status != 2 && DeletesPositions(FSoftware, source)
        && FContext.Ini().ReadFlag(QStringLiteral("Administration"), QStringLiteral("Delete")))
        result.PositionDeleted = FLookup->DeleteOrdernumberPosition(stored.Ordernumber, stored.SequenceNumber);
    return result;
}
