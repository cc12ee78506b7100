#include "MaximoConnector.h"

#include <memory>

#include <QTime>

#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "FrmVerbindung.h"
#include "MonitorOutput.h"
#include "NetworkUnits.h"
#include "ThreadMaximoOrderRequestQNT.h"

namespace {

const QString ADMINISTRATION = QStringLiteral("Administration");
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
    router.RegisterSerial(pQNT, this);
    router.RegisterUnits(pQNT, this);
}

void TMaximoConnector::AttachSerialLink(TFormVerbindung &link)
{
    connect(this, &TMaximoConnector::XMLAuftragsFreigabeSenden, &link, &TFormVerbindung::XMLAuftragsFreigabeSenden);
}

void TMaximoConnector::AttachNetworkUnits(TNetworkUnits &units)
{
    connect(this, &TMaximoConnector::XMLOrderRequestAnswerMobidos, &units.Release(),
        &TNetworkRelease::XMLOrderRequestAnswerMobidos);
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

QString TMaximoConnector::XmlUrl(TSoftware software) const
{
    return software == pQNT ? FConnection().Url.trimmed() : QString();
}

TMaximoOrderRequestQNT *TMaximoConnector::NewJob()
{
    TMaximoJobEnv env { FContext, *FNetwork, MaximoNamespace(), FTimeoutMs };
    return new TMaximoOrderRequestQNT(env, this);
}

void TMaximoConnector::StartOrderRequest(const TOrderRequest &request)
{
    if (request.Software != pQNT)
        return;
    const TXmlConnection c = FConnection();
    auto *job = NewJob();
    connect(
        job, &TMaximoOrderRequestQNT::XMLAuftragsFreigabeSenden, this, &TMaximoConnector::XMLAuftragsFreigabeSenden);
    job->SetRequesterCharacters(request.AdrChar, request.PointChar);
    job->SetRequestData(request.Adr, request.Point, request.Order, request.Position, SiteIdQNT(), QString(), c.Url,
        c.Username, c.Password, FContext.Output().DebugMode(), FTest, _Seriell);
}

void TMaximoConnector::StartUnitOrderRequest(const TUnitOrderRequest &request)
{
    if (request.Software != pQNT)
        return;
    const TXmlConnection c = FConnection();
    auto *job = NewJob();
    connect(job, &TMaximoOrderRequestQNT::XMLOrderRequestAnswerMobidos, this,
        &TMaximoConnector::XMLOrderRequestAnswerMobidos);
    job->SetRequestData(0, 1, request.Auftrag, request.Position, SiteIdQNT(), request.Werknummer, c.Url, c.Username,
        c.Password, FContext.Output().DebugMode(), FTest, _Mobidos);
}

bool TMaximoConnector::StartTest()
{
    const TXmlConnection c = FConnection();
    if (c.Url.trimmed().isEmpty())
        return false;
    auto *job = NewJob();
    auto statusText = std::make_shared<QString>();
    connect(job, &TMaximoOrderRequestQNT::XMLAuftragsFreigabeSenden, this,
        [this, statusText](const QString &, const QString &text) {
            *statusText = text;
            FContext.Output().XmlDebugMessage(text);
            FContext.Output().MonitorStatusAusgabe(text);
        });
    connect(job, &TMaximoOrderRequestQNT::Ended, this, [this, statusText] { emit TestEnded(*statusText); });
    job->SetRequestData(1, 1, QTime::currentTime().toString(QStringLiteral("hhmmsszzz")), QStringLiteral("0"),
        SiteIdQNT(), QString(), c.Url, c.Username, c.Password, FContext.Output().DebugMode(), false, _Seriell);
    return true;
}
