#include "ConnectorRouter.h"

void TConnectorRouter::RegisterSerial(TSoftware software, TOrderRequestDispatcher *dispatcher)
{
    if (Valid(software))
        FSerial[software] = dispatcher;
}

void TConnectorRouter::RegisterUnits(TSoftware software, TUnitRequestDispatcher *dispatcher)
{
    if (Valid(software))
        FUnits[software] = dispatcher;
}

void TConnectorRouter::RegisterResend(TSoftware software, TResendHandler handler)
{
    if (Valid(software))
        FResend[software] = std::move(handler);
}

bool TConnectorRouter::HasResend(TSoftware software) const { return Valid(software) && FResend[software]; }

bool TConnectorRouter::Resend(TSoftware software, const QSqlRecord &record) const
{
    if (!HasResend(software))
        return false;
    FResend[software](record);
    return true;
}

QString TConnectorRouter::XmlUrl(TSoftware software) const
{
    if (!Valid(software))
        return QString();
    if (FSerial[software])
        return FSerial[software]->XmlUrl(software);
    if (FUnits[software])
        return FUnits[software]->XmlUrl(software);
    return QString();
}

void TConnectorRouter::StartOrderRequest(const TOrderRequest &request)
{
    if (Valid(request.Software) && FSerial[request.Software])
        FSerial[request.Software]->StartOrderRequest(request);
}

void TConnectorRouter::StartUnitOrderRequest(const TUnitOrderRequest &request)
{
    if (Valid(request.Software) && FUnits[request.Software])
        FUnits[request.Software]->StartUnitOrderRequest(request);
}

void TConnectorRouter::SetSinks(TVerdictSink *points, TVerdictSink *units)
{
    FPoints = points;
    FUnitSink = units;
}

void TConnectorRouter::Answer(const TReleaseVerdict &verdict) const
{
    TVerdictSink *sink = verdict.IsForUnit() ? FUnitSink : FPoints;
    if (sink)
        sink->ApplyVerdict(verdict);
}
