#include "RamsoConnector.h"

#include <QSqlRecord>
#include <QVariant>

#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "ExchangeText.h"
#include "FrmVerbindung.h"
#include "NetworkUnits.h"
#include "RamsoThreadOrderRequest.h"
#include "RamsoThreadTransactionRequest.h"
#include "RecordDelivery.h"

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
    router.RegisterSerial(pRamos, this);
    router.RegisterUnits(pRamos, this);
    router.RegisterResend(pRamos, [this](const QSqlRecord &row) { Resend(row); });
}

void TRamsoConnector::AttachSerialLink(TFormVerbindung &link)
{
    connect(this, &TRamsoConnector::XMLAuftragsFreigabeSenden, &link, &TFormVerbindung::XMLAuftragsFreigabeSenden);
}

void TRamsoConnector::RegisterDelivery(TRecordDelivery &delivery)
{
    connect(this, &TRamsoConnector::DatenAktualisieren, &delivery, &TRecordDelivery::RecordsChanged);
}

void TRamsoConnector::AttachNetworkUnits(TNetworkUnits &units)
{
    connect(this, &TRamsoConnector::XMLOrderRequestAnswerMobidos, &units.Release(),
        &TNetworkRelease::XMLOrderRequestAnswerMobidos);
}

TTransferHandler TRamsoConnector::TransferHandler()
{
    return [this](const TDispensingRecord &record, int counter) {
        TransferOrderData(static_cast<int>(record.Id), counter);
    };
}

bool TRamsoConnector::SaveRamosDaten(const TRamosDaten &entered)
{
    FRamosDaten = TRamosDaten::FromEntered(entered);
    return FRamosDaten.Write(FContext.Ini());
}

QString TRamsoConnector::XmlUrl(TSoftware software) const
{
    return software == pRamos ? FRamosDaten.OrderUrl.trimmed() : QString();
}

TRamsoThreadOrderRequest *TRamsoConnector::NewOrderRequest(
    int kmx, int point, const QString &order, const QString &position)
{
    const TRamsoJobEnv env { FContext, *FNetwork, FConnectionName, FTimeoutMs };
    const TRamosDaten &d = FRamosDaten;
    return new TRamsoThreadOrderRequest(
        env, d.OrderUrl, d.Username, d.Pwd, d.Company, d.Branch, d.Stock, kmx, point, order, position, this);
}

void TRamsoConnector::StartOrderRequest(const TOrderRequest &request)
{
    if (request.Software != pRamos)
        return;
    auto *job = NewOrderRequest(request.Adr, request.Point, request.Order, request.Position);
    job->SetRequesterCharacters(request.AdrChar, request.PointChar);
    connect(
        job, &TRamsoThreadOrderRequest::XMLAuftragsFreigabeSenden, this, &TRamsoConnector::XMLAuftragsFreigabeSenden);
}

void TRamsoConnector::StartUnitOrderRequest(const TUnitOrderRequest &request)
{
    if (request.Software != pRamos)
        return;
    auto *job = NewOrderRequest(0, 1, request.Auftrag, request.Position);
    job->SetUnit(request.Werknummer);
    connect(job, &TRamsoThreadOrderRequest::XMLOrderRequestAnswerMobidos, this,
        &TRamsoConnector::XMLOrderRequestAnswerMobidos);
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
    connect(job, &TRamsoThreadBasic::Ended, this, [this, id] { FInFlight.remove(id); });
    return true;
}

bool TRamsoConnector::Resend(const QSqlRecord &row)
{
    if (row.value(QStringLiteral("Xml")).toString() == QLatin1String("d"))
        return false;
    return TransferOrderData(
        row.value(QStringLiteral("ID")).toInt(), IntegerOr(row.value(QStringLiteral("Region")).toString(), 4));
}
