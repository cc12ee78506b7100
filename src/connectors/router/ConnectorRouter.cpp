/*
 * Routes each release request and resend to the connector registered for its software, and each
 * verdict to the point or unit sink. Services, resend handlers and sinks have to be set up front;
 * until they are, requests, resends and verdicts are dropped without notice.
 */
#include "ConnectorRouter.h"

#include <QTime>

// Builds a release request for point 1 of controller 1 whose order is the time of day as nine
// digits. At 01:02:03.004 it reads "010203004", which RamosOrderNumber keeps unchanged.
TReleaseRequest TestRequest(TSoftware software)
{
    TReleaseRequest asked;
    asked.Software = software;
    asked.Requester.Kmx = 1;
    asked.Requester.Point = 1;
    asked.Order = QTime::currentTime().toString(QStringLiteral("hhmmsszzz"));
    asked.Position = QStringLiteral("0");
    return asked;
}

void TConnectorRouter::Register(TSoftware software, TReleaseService *service)
{
    // Software outside Valid is ignored; registering the same software again replaces the earlier
    // service.
    if (Valid(software))
        FServices[software] = service;
}

void TConnectorRouter::RegisterResend(TSoftware software, TResendHandler handler)
{
    if (Valid(software))
        FResend[software] = std::move(handler);
}

// An empty handler counts as none, so Resend then returns false.
bool TConnectorRouter::HasResend(TSoftware software) const { return Valid(software) && FResend[software]; }

bool TConnectorRouter::Resend(TSoftware software, const QSqlRecord &record) const
{
    if (!HasResend(software))
        return false;
    FResend[software](record);
    return true;
}

void TConnectorRouter::SetSinks(TVerdictSink *points, TVerdictSink *units)
{
    FPoints = points;
    FUnitSink = units;
}

void TConnectorRouter::Answer(const TReleaseVerdict &verdict) const
{
    // A verdict whose sink is not set is dropped.
    TVerdictSink *sink = verdict.IsForUnit() ? FUnitSink : FPoints;
    if (sink)
        sink->ApplyVerdict(verdict);
}

QString TConnectorRouter::OrderServiceUrl(TSoftware software) const
{
    if (!Valid(software) || !FServices[software])
        return QString();
    return FServices[software]->OrderServiceUrl(software);
}

void TConnectorRouter::RequestRelease(const TReleaseRequest &request)
{
    if (Valid(request.Software) && FServices[request.Software])
        FServices[request.Software]->RequestRelease(request);
}
