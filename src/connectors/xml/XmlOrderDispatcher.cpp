#include "XmlOrderDispatcher.h"

#include "AppContext.h"
#include "MonitorOutput.h"
#include "XMLGetOrder.h"

TXmlOrderDispatcher::TXmlOrderDispatcher(const TXmlJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

QString TXmlOrderDispatcher::XmlUrl(TSoftware software) const
{
    if (IsXmlOrderSoftware(software))
        return FConnection.Url.trimmed();
    return QString();
}

void TXmlOrderDispatcher::StartOrderRequest(const TOrderRequest &request)
{
    if (!IsXmlOrderSoftware(request.Software))
        return;
    TXmlJobEnv env = FEnv;
    env.Software = request.Software;
    auto *job = new TXMLGetOrder(env, this);
    connect(job, &TXMLGetOrder::XMLAuftragsFreigabeSenden, this, &TXmlOrderDispatcher::XMLAuftragsFreigabeSenden);
    job->SetRequesterCharacters(request.AdrChar, request.PointChar);
    job->StartGetOrder(request.Adr, request.Point, request.Quality, request.Order, request.Position, QString(),
        FConnection.Url.trimmed(), FConnection.Username, FConnection.Password, request.Quantity,
        FEnv.Context.Output().DebugMode(), FTest, _Seriell);
}

void TXmlOrderDispatcher::StartUnitOrderRequest(
    const QString &Werknummer, const QString &Auftrag, const QString &Position, int Quality, double Menge, bool Test)
{
    auto *job = new TXMLGetOrder(FEnv, this);
    connect(job, &TXMLGetOrder::XMLOrderRequestAnswerMobidos, this, &TXmlOrderDispatcher::XMLOrderRequestAnswerMobidos);
    job->StartGetOrder(0, 1, Quality, Auftrag, Position, Werknummer, FConnection.Url.trimmed(), FConnection.Username,
        FConnection.Password, Menge, FEnv.Context.Output().DebugMode(), Test, _Mobidos);
}

void TXmlOrderDispatcher::StartUnitOrderRequest(const TUnitOrderRequest &request)
{
    if (!IsXmlOrderSoftware(request.Software))
        return;
    // A unit's quality arrives as text ("011"); the request wants its number.
    StartUnitOrderRequest(
        request.Werknummer, request.Auftrag, request.Position, request.Quality.toInt(), request.Liter, FTest);
}
