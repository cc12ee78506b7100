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
    if (IsXmlOrderSoftware(software) || software == pVaudisX)
        return FConnection.Url.trimmed();
    return FNext ? FNext->XmlUrl(software) : QString();
}

void TXmlOrderDispatcher::StartOrderRequest(const TOrderRequest &request)
{
    if (!IsXmlOrderSoftware(request.Software)) {
        if (FNext)
            FNext->StartOrderRequest(request);
        return;
    }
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
