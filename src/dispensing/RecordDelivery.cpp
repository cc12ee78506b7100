#include "RecordDelivery.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

#include "AppContext.h"
#include "DeliveryCondition.h"
#include "DispensingStore.h"
#include "IniFile.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "OrderLookup.h"
#include "RecordWriter.h"

namespace {

// The systems whose connector books every finished dispensing.
bool Books(TSoftware s) { return s == pVaudisX || s == pWegos || s == pVolvo; }

// The transfer timers of DRACAR+ and RAMOS send only rows marked this way.
bool MarksForTransfer(TSoftware s) { return s == pDracar || s == pRamos; }

} // namespace

TRecordDelivery::TRecordDelivery(TAppContext &context, TDispensingStore &store, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FStore(store)
{
}

void TRecordDelivery::RegisterBooking(TSoftware software, TRecordBooking *booking)
{
    FBookings.insert(software, booking);
}

void TRecordDelivery::SetResend(TResendCheck hasResend, TResend resend)
{
    FHasResend = std::move(hasResend);
    FResend = std::move(resend);
}

int TRecordDelivery::ResendPending(bool transfer)
{
    const TSoftware software = FSoftware;
    QSqlDatabase db = QSqlDatabase::database(FStore.ConnectionName(), false);
    if (!db.isOpen())
        return 0;
    const TDeliveryPath path = DeliveryPathOf(software);
    QString condition;
    if (path == dpWebService) {
        if (!FHasResend || !FResend || !FHasResend(software))
            return 0;
        // Each connector takes again what its system allows, as on a
        // double-click in the data view. With the transfer on, its timer
        // sends the records not yet sent; a resend beside it could report
        // one twice.
        condition =
            DeliveryCondition(software, dsWaiting) + QStringLiteral(" OR ") + DeliveryCondition(software, dsGivenUp);
        if (!transfer)
            condition += QStringLiteral(" OR ") + DeliveryCondition(software, dsNotSent);
    } else {
        condition = DeliveryCondition(software, dsLinePending);
    }
    // The conditions are fixed texts of our own, with nothing from outside.
    // Only the web-service records are read whole: the file paths rewrite
    // from their own rows and need just the count.
    const bool web = path == dpWebService;
    QSqlQuery query(db);
    if (!query.exec((web ? QStringLiteral("SELECT * ") : QStringLiteral("SELECT COUNT(*) "))
            + QStringLiteral("FROM T_DISPENSING_DATA WHERE ") + condition
            + (web ? QStringLiteral(" ORDER BY ID") : QString()))) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + query.lastError().text());
        return 0;
    }
    int count = 0;
    if (!web) {
        count = query.next() ? query.value(0).toInt() : 0;
        query.finish();
        if (FReporting) {
            if (path == dpDataFile)
                FReporting->FlushDataFile();
            else
                FReporting->Kick(software);
        }
    } else {
        QList<QSqlRecord> rows;
        while (query.next())
            rows.append(query.record());
        query.finish();
        for (const QSqlRecord &row : std::as_const(rows))
            FResend(software, row);
        count = static_cast<int>(rows.size());
    }
    FContext.Logger().Info(QStringLiteral("Resend pending: %1 records").arg(count));
    return count;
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

void TRecordDelivery::Store(
    TDispensingRecord record, TRecordSource source, const TCompletion &beforeInsert, TStored stored)
{
    if (StoredByOrderUpdate(source)) {
        const TStoreResult result = StoreByOrderUpdate(record, source);
        // It may have found the row stored already, or changed it.
        if (result.Stored && !result.New)
            emit RecordsChanged();
        Complete(record, source, result, stored);
        return;
    }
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
    auto written = [this, record, source, stored](const TStoreResult &result, const TDispensingRecord &row) mutable {
        if (result.New)
            record.Id = row.Id;
        Complete(record, source, result, stored);
    };
    if (FWriter) {
        FWriter->Write(row, source, std::move(written));
        return;
    }
    const TStoreResult result = FStore.StoreOnce(row, source);
    written(result, row);
}

TStoreResult TRecordDelivery::StoreByOrderUpdate(TDispensingRecord &record, TRecordSource source)
{
    TStoreResult result;
    QString error;
    const bool repeat = source == TRecordSource::Point
        ? FStore.AlreadyStored(record, &error)
        : FStore.OrderAlreadySaved(
            record.Ordernumber, record.SequenceNumber, record.DispensingDate, record.DispensingTime, &error);
    if (!error.isEmpty()) {
        result.Error = error;
        return result;
    }
    if (repeat) {
        result.Stored = true;
        return result;
    }
    // The order update writes its row itself (with its own duplicate check,
    // export mark and order item) and leaves its own error text.
    return FOrderUpdate->StoreAndReport(record);
}

void TRecordDelivery::Complete(
    TDispensingRecord &record, TRecordSource source, const TStoreResult &result, const TStored &stored)
{
    // The controller or the unit repeats the end; then the database may answer.
    if (!result.Error.isEmpty())
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + result.Error);
    if (source == TRecordSource::Point && result.Stored && FContext.Output().DebugMode())
        FContext.Output().MonitorStatusAusgabe(
            result.New ? QStringLiteral("*** saved ***") : QStringLiteral("*** already stored ***"));
    if (result.New)
        emit RecordsChanged();
    if (stored)
        stored(record, result);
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
