/*
 * Turns each release request of the XML order systems into one TXmlOrderJob and forwards that
 * job's Decided signal as its own.
 */
#include "XmlOrderDispatcher.h"

#include "AppContext.h"
#include "MonitorOutput.h"
#include "XmlOrderJob.h"

TXmlOrderDispatcher::TXmlOrderDispatcher(const TXmlJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

QString TXmlOrderDispatcher::OrderServiceUrl(TSoftware software) const
{
    if (IsXmlOrderSoftware(software))
        return FConnection.Url.trimmed();
    return QString();
}

void TXmlOrderDispatcher::RequestRelease(const TReleaseRequest &request)
{
    // Requests of other software start no job and get no verdict.
    if (!IsXmlOrderSoftware(request.Software))
        return;
    // Each job gets its own copy of the environment, so a point's software never changes FEnv for
    // later requests.
    TXmlJobEnv env = FEnv;
    if (request.Requester.Kind == TRequesterKind::Point)
        env.Software = request.Software;
    auto *job = new TXmlOrderJob(env, this);
    connect(job, &TXmlOrderJob::Decided, this, &TXmlOrderDispatcher::Decided);
    TOrderJobInput input;
    input.Request = request;
    input.Connection = FConnection;
    input.Connection.Url = FConnection.Url.trimmed();
    input.Debug = FEnv.Context.Output().DebugMode();
    input.Test = FTest;
    job->StartGetOrder(input);
}
