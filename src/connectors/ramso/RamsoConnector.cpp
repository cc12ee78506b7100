/*
 * Connects RAMOS to the router and the record delivery. Order checks arrive through
 * RequestRelease, and stored records leave through TransferOrderData, called from the transfer
 * handler or from a resend of a row. Each request becomes its own job, parented to the connector
 * and built from the settings held at that moment. FInFlight keeps a record from being sent again
 * until its job reports Ended.
 */
#include "RamsoConnector.h"

#include <QSqlRecord>
#include <QVariant>

#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "ExchangeText.h"
#include "RamsoThreadOrderRequest.h"
#include "RamsoThreadTransactionRequest.h"
#include "RecordDelivery.h"

// A network passed in is used as given; otherwise one is built from the INI, with this connector
// passed along. The settings are read only here, and later changes come through SaveRamosDaten.
TRamsoConnector::TRamsoConnector(
    TAppContext &context, const QString &connectionName, QObject *parent, TConnectorNetwork *network)
    : QObject(parent)
    , FContext(context)
    , FConnectionName(connectionName)
    , FNetwork(network ? network : TConnectorNetwork::FromIni(context, this))
    , FRamosDaten(TRamosDaten::Read(context.Ini()))
{
}

void TRamsoConnector::RegisterWith(TConnectorRouter &router)
{
    router.Register(pRamos, this);
    router.RegisterResend(pRamos, [this](const QSqlRecord &row) { Resend(row); });
    // The router is captured by reference, so it must outlive every Decided this connector emits.
    connect(
        this, &TRamsoConnector::Decided, this, [&router](const TReleaseVerdict &verdict) { router.Answer(verdict); });
}

void TRamsoConnector::RegisterDelivery(TRecordDelivery &delivery)
{
    connect(this, &TRamsoConnector::DatenAktualisieren, &delivery, &TRecordDelivery::RecordsChanged);
}

TTransferHandler TRamsoConnector::TransferHandler()
{
    // The record's ID is narrowed to int, and the transfer's result is dropped, so a record
    // already in flight is skipped silently.
    return [this](const TDispensingRecord &record, int counter) {
        TransferOrderData(static_cast<int>(record.Id), counter);
    };
}

bool TRamsoConnector::SaveRamosDaten(const TRamosDaten &entered)
{
    // The new values take effect at once even when writing the INI fails; jobs already created
    // keep the values they were given.
    FRamosDaten = TRamosDaten::FromEntered(entered);
    return FRamosDaten.Write(FContext.Ini());
}

QString TRamsoConnector::OrderServiceUrl(TSoftware software) const
{
    return software == pRamos ? FRamosDaten.OrderUrl.trimmed() : QString();
}

void TRamsoConnector::RequestRelease(const TReleaseRequest &request)
{
    // Requests for any other software are ignored without an answer.
    if (request.Software != pRamos)
        return;
    const TRamsoJobEnv env { FContext, *FNetwork, FConnectionName, FTimeoutMs };
    // The settings are copied into the job's input, so a later save does not change a check that
    // is already running.
    auto *job = new TRamsoThreadOrderRequest(env, { request, FRamosDaten }, this);
    connect(job, &TRamsoThreadOrderRequest::Decided, this, &TRamsoConnector::Decided);
}

bool TRamsoConnector::TransferOrderData(int id, int counter)
{
    // A record whose answer is still outstanding is not sent twice.
    if (FInFlight.contains(id))
        return false;
    FInFlight.insert(id);
    const TRamsoJobEnv env { FContext, *FNetwork, FConnectionName, FTimeoutMs };
    const TRamosDaten &d = FRamosDaten;
    const TRamosTransactionInput input { d.TransactionUrl, d.Username, d.Pwd, d.Company, d.Branch, d.Stock, id,
        counter };
    auto *job = new TRamsoThreadTransactionRequest(env, input, this);
    connect(job, &TRamsoThreadTransactionRequest::DatenAktualisieren, this, &TRamsoConnector::DatenAktualisieren);
    // Ended frees the ID whatever the outcome, after which the next tick or a resend can send the
    // record again.
    connect(job, &TRamsoThreadBasic::Ended, this, [this, id] { FInFlight.remove(id); });
    return true;
}

bool TRamsoConnector::Resend(const QSqlRecord &row)
{
    // Rows already confirmed with "d" are not sent again.
    if (row.value(QStringLiteral("Xml")).toString() == QLatin1String("d"))
        return false;
    // The attempt count passed on is the Region text read through IntegerOr, with 4.
    return TransferOrderData(
        row.value(QStringLiteral("ID")).toInt(), IntegerOr(row.value(QStringLiteral("Region")).toString(), 4));
}
