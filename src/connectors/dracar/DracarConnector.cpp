/*
 * Connects the DRACAR+ web service to the rest of the program. Release questions, waiting records
 * from the transfer timer and resends each become one TDracarJob made by NewJob. The connector
 * forwards the job's signals to the router (Decided) and to record delivery (RecordsChanged).
 * FInFlight is the only state shared between jobs and holds the IDs of records whose Transact has
 * not yet ended.
 */
#include "DracarConnector.h"

#include <memory>

#include <QSqlRecord>
#include <QTime>

#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "DracarJob.h"
#include "ExchangeText.h"
#include "MonitorOutput.h"
#include "RecordDelivery.h"

namespace {

const QString DRACAR = QStringLiteral("Dracar");

} // namespace

// A network passed in stays owned by the caller; without one, the connector builds its own from
// the configuration as a child of this object.
TDracarConnector::TDracarConnector(TAppContext &context, const QString &connectionName, TConnectionSource connection,
    QObject *parent, TConnectorNetwork *network)
    : QObject(parent)
    , FContext(context)
    , FConnectionName(connectionName)
    , FConnection(std::move(connection))
    , FNetwork(network ? network : TConnectorNetwork::FromIni(context, this))
{
}

void TDracarConnector::RegisterWith(TConnectorRouter &router)
{
    // The router keeps a callback that captures this, and the Decided connection captures the
    // router by reference, so each must outlive the other's use of it.
    router.Register(pDracar, this);
    router.RegisterResend(pDracar, [this](const QSqlRecord &row) { Resend(row); });
    connect(
        this, &TDracarConnector::Decided, this, [&router](const TReleaseVerdict &verdict) { router.Answer(verdict); });
}

void TDracarConnector::RegisterDelivery(TRecordDelivery &delivery)
{
    connect(this, &TDracarConnector::RecordsChanged, &delivery, &TRecordDelivery::RecordsChanged);
}

TTransferHandler TDracarConnector::TransferHandler()
{
    return [this](const TDispensingRecord &record, int counter) { TransferOrderData(record, counter); };
}

bool TDracarConnector::DracarMechanicNo() const
{
    return FContext.Ini().ReadFlag(DRACAR, QStringLiteral("MechanicNo"));
}

bool TDracarConnector::SetDracarMechanicNo(bool on)
{
    return FContext.Ini().WriteFlag(DRACAR, QStringLiteral("MechanicNo"), on);
}

QString TDracarConnector::ServiceNamespace() const
{
    const QString configured = FContext.Ini().ReadString(DRACAR, QStringLiteral("Namespace")).trimmed();
    // A missing or whitespace-only setting falls back to the default namespace.
    return configured.isEmpty() ? QString::fromLatin1(DRACAR_DEFAULT_NAMESPACE) : configured;
}

QString TDracarConnector::OrderServiceUrl(TSoftware software) const
{
    return software == pDracar ? FConnection().Url.trimmed() : QString();
}

TDracarJob *TDracarConnector::NewJob()
{
    // The namespace is read again for each job, so a changed setting applies to the next one. The
    // job is a child of this connector and deletes itself when it ends.
    TDracarJobEnv env { FContext, *FNetwork, FConnectionName, ServiceNamespace(), FTimeoutMs };
    return new TDracarJob(env, this);
}

void TDracarConnector::RequestRelease(const TReleaseRequest &request)
{
    if (request.Software != pDracar)
        return;
    auto *job = NewJob();
    connect(job, &TDracarJob::Decided, this, &TDracarConnector::Decided);
    job->OrderRequest({ request, FConnection(), FContext.Output().DebugMode(), FTest });
}

bool TDracarConnector::TransferOrderData(const TDispensingRecord &record, int counter)
{
    const int id = static_cast<int>(record.Id);
    // The timer comes back every second while records wait; a record whose
    // answer is still outstanding is not sent twice.
    if (FInFlight.contains(id))
        return false;
    FInFlight.insert(id);
    const TXmlConnection c = FConnection();
    auto *job = NewJob();
    connect(job, &TDracarJob::RecordsChanged, this, &TDracarConnector::RecordsChanged);
    // Ended carries the record ID, so the ID leaves FInFlight on every way a job ends, including
    // database and HTTP failures.
    connect(job, &TDracarJob::Ended, this, [this](int ended) { FInFlight.remove(ended); });
    // The first character of the stored Xml mark becomes the sign; an empty mark counts as '+'.
    const QChar sign = record.Xml.isEmpty() ? QLatin1Char('+') : record.Xml.at(0);
    TDracarBookingInput input;
    input.Id = id;
    input.Counter = counter;
    input.Sign = sign;
    input.Ordernumber = record.Ordernumber;
    input.Produktname = record.Productname;
    input.UserId = record.Usernumber;
    // Two decimals with '.' as separator, the form Quantity takes in the document.
    input.Amount = FormatFixed(record.Volume, 2, QLatin1Char('.'));
    input.Url = c.Url;
    input.Username = c.Username;
    input.Pwd = c.Password;
    input.MechanicNo = DracarMechanicNo();
    input.Debug = FContext.Output().DebugMode();
    input.Test = FTest;
    job->StartBooking(input);
    // True only means the job was started; the outcome arrives through RecordsChanged.
    return true;
}

bool TDracarConnector::Resend(const QSqlRecord &row)
{
    const TDispensingRecord record = TDispensingRecord::FromSqlRecord(row);
    // A row whose Xml mark is exactly "d" is not sent again.
    if (record.Xml == QLatin1String("d"))
        return false;
    // Region holds the attempts so far, with 4 as the fallback argument. Example: a Region of 3
    // becomes 4 in the job, which is over its limit, so that attempt is sent but marked '?'.
    return TransferOrderData(record, IntegerOr(record.Region, 4));
}

bool TDracarConnector::StartTest()
{
    const TXmlConnection c = FConnection();
    if (c.Url.trimmed().isEmpty())
        return false;
    auto *job = NewJob();
    // Shared by both lambdas so the Ended handler can report the text the Decided handler stored.
    // A job that ends without a verdict, as after an HTTP error, reports an empty text.
    auto statusText = std::make_shared<QString>();
    connect(job, &TDracarJob::Decided, this, [this, statusText](const TReleaseVerdict &verdict) {
        *statusText = verdict.StatusText;
        FContext.Output().XmlDebugMessage(verdict.StatusText);
        FContext.Output().MonitorStatusAusgabe(verdict.StatusText);
    });
    connect(job, &TDracarJob::Ended, this, [this, statusText] { emit TestEnded(*statusText); });
    // The job's Decided is not forwarded to this connector's Decided, so the router never sees a
    // test verdict.
    job->OrderRequest({ TestRequest(pDracar), c, FContext.Output().DebugMode(), false });
    return true;
}
