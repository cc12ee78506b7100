/*
 * Routes release questions for QNT to the Maximo work-order service. RequestRelease and StartTest
 * each create a TMaximoOrderJob with the current namespace and timeout. The job gets the request,
 * the connection read at that moment and the site ID, and answers through Decided. Only real
 * requests reach the router; test verdicts go to the monitors.
 */
#include "MaximoConnector.h"

#include <memory>

#include <QTime>

#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "MaximoOrderJob.h"
#include "MonitorOutput.h"

namespace {

const QString ADMINISTRATION = QStringLiteral("Administration");
// Longest text SaveReceiver stores for receiver and site ID.
constexpr int RECEIVER_MAX = 50;

} // namespace

TMaximoConnector::TMaximoConnector(
    TAppContext &context, TConnectionSource connection, QObject *parent, TConnectorNetwork *network)
    : QObject(parent)
    , FContext(context)
    , FConnection(std::move(connection))
    , FNetwork(network ? network : TConnectorNetwork::FromIni(context, this))
{
}

void TMaximoConnector::RegisterWith(TConnectorRouter &router)
{
    // Only release questions are registered, with no resend callback.
    router.Register(pQNT, this);
    // The router is captured by reference, so it has to outlive this connector's connection.
    connect(
        this, &TMaximoConnector::Decided, this, [&router](const TReleaseVerdict &verdict) { router.Answer(verdict); });
}

QString TMaximoConnector::SiteIdQNT() const
{
    return FContext.Ini().ReadString(ADMINISTRATION, QStringLiteral("SiteID"));
}

QString TMaximoConnector::ReceiverQNT() const
{
    return FContext.Ini().ReadString(ADMINISTRATION, QStringLiteral("Receiver"));
}

QString TMaximoConnector::MaximoNamespace() const
{
    const QString configured =
        FContext.Ini().ReadString(QStringLiteral("Maximo"), QStringLiteral("Namespace")).trimmed();
    return configured.isEmpty() ? QString::fromLatin1(MAXIMO_DEFAULT_NAMESPACE) : configured;
}

bool TMaximoConnector::SaveReceiver(const QString &receiver, const QString &siteId)
{
    const TIniFile ini = FContext.Ini();
    return ini.WriteString(ADMINISTRATION, QStringLiteral("Receiver"), receiver.trimmed().left(RECEIVER_MAX))
        && ini.WriteString(ADMINISTRATION, QStringLiteral("SiteID"), siteId.trimmed().left(RECEIVER_MAX));
}

QString TMaximoConnector::OrderServiceUrl(TSoftware software) const
{
    return software == pQNT ? FConnection().Url.trimmed() : QString();
}

TMaximoOrderJob *TMaximoConnector::NewJob()
{
    TMaximoJobEnv env { FContext, *FNetwork, MaximoNamespace(), FTimeoutMs };
    return new TMaximoOrderJob(env, this);
}

void TMaximoConnector::RequestRelease(const TReleaseRequest &request)
{
    // Requests for other systems get no answer from here.
    if (request.Software != pQNT)
        return;
    auto *job = NewJob();
    connect(job, &TMaximoOrderJob::Decided, this, &TMaximoConnector::Decided);
    job->SetRequestData({ request, FConnection(), FContext.Output().DebugMode(), FTest }, SiteIdQNT());
}

bool TMaximoConnector::StartTest()
{
    const TXmlConnection c = FConnection();
    if (c.Url.trimmed().isEmpty())
        return false;
    auto *job = NewJob();
    // Shared so the Ended handler reports the text the Decided handler stored; it stays empty when
    // the job ends without a verdict.
    auto statusText = std::make_shared<QString>();
    connect(job, &TMaximoOrderJob::Decided, this, [this, statusText](const TReleaseVerdict &verdict) {
        *statusText = verdict.StatusText;
        FContext.Output().XmlDebugMessage(verdict.StatusText);
        FContext.Output().MonitorStatusAusgabe(verdict.StatusText);
    });
    connect(job, &TMaximoOrderJob::Ended, this, [this, statusText] { emit TestEnded(*statusText); });
    job->SetRequestData({ TestRequest(pQNT), c, FContext.Output().DebugMode(), false }, SiteIdQNT());
    return true;
}
