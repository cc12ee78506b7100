/*
 * Attaches the Ramos connection. It registers with the router for release questions and resends,
 * forwards Decided to the router and RecordsChanged to the record delivery. Each release question
 * starts a TRamosOrderJob and each record transfer a TRamosTransactionJob, both parented to this
 * connector. FInFlight holds the ids whose transaction job has not yet emitted Ended, so a record
 * is not sent twice meanwhile.
 */
#include "RamosConnector.h"

#include <QSqlRecord>
#include <QVariant>

#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "ExchangeText.h"
#include "RamosOrderJob.h"
#include "RamosTransactionJob.h"
#include "RecordDelivery.h"

TRamosConnector::TRamosConnector(
    TAppContext &context, const QString &connectionName, QObject *parent, TConnectorNetwork *network)
    : QObject(parent)
    , FContext(context)
    , FConnectionName(connectionName)
    , FNetwork(network ? network : TConnectorNetwork::FromIni(context, this))
    , FRamosDaten(TRamosSettings::Read(context.Ini()))
{
}

void TRamosConnector::RegisterWith(TConnectorRouter &router)
{
    router.Register(pRamos, this);
    // Rows the router hands back for a resend go through Resend, which may skip them.
    router.RegisterResend(pRamos, [this](const QSqlRecord &row) { Resend(row); });
    connect(
        this, &TRamosConnector::Decided, this, [&router](const TReleaseVerdict &verdict) { router.Answer(verdict); });
}

void TRamosConnector::RegisterDelivery(TRecordDelivery &delivery)
{
    connect(this, &TRamosConnector::RecordsChanged, &delivery, &TRecordDelivery::RecordsChanged);
}

TTransferHandler TRamosConnector::TransferHandler()
{
    // Only the record's Id is used, narrowed to int, together with the counter.
    return [this](const TDispensingRecord &record, int counter) {
        TransferOrderData(static_cast<int>(record.Id), counter);
    };
}

bool TRamosConnector::SaveRamosDaten(const TRamosSettings &entered)
{
    // The in-memory settings are replaced even when writing them back to the ini fails.
    FRamosDaten = TRamosSettings::FromEntered(entered);
    return FRamosDaten.Write(FContext.Ini());
}

QString TRamosConnector::OrderServiceUrl(TSoftware software) const
{
    return software == pRamos ? FRamosDaten.OrderUrl.trimmed() : QString();
}

void TRamosConnector::RequestRelease(const TReleaseRequest &request)
{
    // Questions for any other system are ignored.
    if (request.Software != pRamos)
        return;
    const TRamosJobEnv env { FContext, *FNetwork, FConnectionName, FTimeoutMs };
    // The job is not kept; it lives as a child of this connector, and its Decided reaches the
    // router through the connection made in RegisterWith.
    auto *job = new TRamosOrderJob(env, { request, FRamosDaten }, this);
    connect(job, &TRamosOrderJob::Decided, this, &TRamosConnector::Decided);
}

bool TRamosConnector::TransferOrderData(int id, int counter)
{
    // A record whose answer is still outstanding is not sent twice.
    if (FInFlight.contains(id))
        return false;
    FInFlight.insert(id);
    const TRamosJobEnv env { FContext, *FNetwork, FConnectionName, FTimeoutMs };
    const TRamosSettings &d = FRamosDaten;
    const TRamosTransactionInput input { d.TransactionUrl, d.Username, d.Pwd, d.Company, d.Branch, d.Stock, id,
        counter };
    auto *job = new TRamosTransactionJob(env, input, this);
    connect(job, &TRamosTransactionJob::RecordsChanged, this, &TRamosConnector::RecordsChanged);
    // The id is released when the job ends, whatever the outcome, so a later resend can try again.
    connect(job, &TRamosJob::Ended, this, [this, id] { FInFlight.remove(id); });
    return true;
}

bool TRamosConnector::Resend(const QSqlRecord &row)
{
    // Rows whose Xml column reads "d" are not resent. Otherwise the ID column becomes the id, and
    // Region, read as an integer with 4 as fallback, becomes the counter.
    if (row.value(QStringLiteral("Xml")).toString() == QLatin1String("d"))
        return false;
    return TransferOrderData(
        row.value(QStringLiteral("ID")).toInt(), IntegerOr(row.value(QStringLiteral("Region")).toString(), 4));
}
