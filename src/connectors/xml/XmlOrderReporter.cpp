#include "XmlOrderReporter.h"

#include "AppContext.h"
#include "DispensingRecord.h"
#include "MonitorOutput.h"
#include "RetryOrderUpdate.h"
#include "XmlDispensingStore.h"
#include "XmlOrderUpdateJob.h"

TXmlOrderReporter::TXmlOrderReporter(const TXmlJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

template <typename TJob> void TXmlOrderReporter::Track(qlonglong id, TJob *job)
{
    FUnderWay.insert(id);
    // Each job ends once, answered or not.
    connect(job, &TJob::Done, this, [this, id] { FUnderWay.remove(id); });
}

TStoreResult TXmlOrderReporter::StoreAndReport(const TDispensingRecord &r)
{
    auto *job = new TXmlOrderUpdateJob(FEnv, this);
    connect(job, &TXmlOrderUpdateJob::RecordsChanged, this, &TXmlOrderReporter::RecordsChanged);
    const QDateTime when(r.DispensingDate, r.DispensingTime);
    // A unit is known by its serial number (its order-item section) and its
    // unit number, and reports its order as it keyed it; a controller by its
    // address character and number, with the order as the telegram had it.
    TOrderUpdateInput input;
    input.Adresse = r.MobidosUnit ? r.Werknummer : r.KMX;
    input.KMX = r.MobidosUnit ? r.UnitNumber : r.ADR;
    input.Point = r.POINT;
    input.Status = r.Status;
    input.Auftrag = r.MobidosUnit ? r.Ordernumber : r.Auftrag;
    input.Url = FConnection.Url.trimmed();
    input.Username = FConnection.Username;
    input.Passwort = FConnection.Password;
    input.Quality = r.Productnumber;
    input.Qualityname = r.Productname;
    input.SequenceNo = r.SequenceNumber;
    input.Bediener = r.Usernumber;
    input.Liter = r.Volume;
    input.Datum = when;
    input.Uhrzeit = when;
    input.TransferData = FTransferData;
    input.Debug = FEnv.Context.Output().DebugMode();
    input.Test = FTest;
    input.MobidosUnit = r.MobidosUnit;
    const TXmlOrderUpdateJob::TStored stored = job->StartUpdateOrder(input);
    TStoreResult result;
    result.Stored = stored != TXmlOrderUpdateJob::usFailed;
    result.New = stored == TXmlOrderUpdateJob::usWritten;
    if (result.New)
        result.Id = job->RowId().toLongLong();
    // Without the transfer the job reports nothing.
    if (FTransferData && job->RowId().isValid())
        Track(job->RowId().toLongLong(), job);
    return result;
}

bool TXmlOrderReporter::RetryRow(const QVariant &id, const QString &ordernumber, const QString &sparepart,
    const QString &country, const QString &region, const QString &dealer, const QString &orderItemId,
    double orderStocks)
{
    const qlonglong rowId = id.toLongLong();
    if (FUnderWay.contains(rowId))
        return false;
    // A view may show a row as it was before its report was confirmed.
    QString error;
    const std::optional<QString> stored = TXmlDispensingStore(FEnv.ConnectionName).XmlMark(id, &error);
    if (!error.isEmpty())
        FEnv.Context.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
    if (!stored || !TRetryOrderUpdate::CanRetry(FEnv.Software, *stored))
        return false;
    auto *job = new TRetryOrderUpdate(FEnv, FEnv.Context.Output().DebugMode(), FTest, this);
    connect(job, &TRetryOrderUpdate::RecordsChanged, this, &TXmlOrderReporter::RecordsChanged);
    Track(rowId, job);
    TOrderRetryInput input;
    input.Id = id.toString();
    input.Ordernumber = ordernumber;
    input.Sparepart = sparepart;
    input.Country = country;
    input.Region = region;
    input.Dealer = dealer;
    input.OrderItemID = orderItemId;
    input.OrderStocks = orderStocks;
    input.Url = FConnection.Url.trimmed();
    input.Username = FConnection.Username;
    input.Passwort = FConnection.Password;
    job->StartRetryToUpdateOrder(input);
    return true;
}
