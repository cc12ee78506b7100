/*
 * Sends one GET per call through a THttpJob and hands the reply to done. Get builds the URL and
 * adds the signature header for signed requests, using the replaceable clock and nonce. It turns a
 * non-2xx status into a failed reply before calling done. Each call creates its own job parented
 * to this object.
 */
#include "VaudisXRest.h"

#include <QDateTime>

#include "ConnectorNetwork.h"

TVaudisXRest::TVaudisXRest(TConnectorNetwork &network, QObject *parent)
    : QObject(parent)
    , FNetwork(network)
    , FClock([] { return QDateTime::currentSecsSinceEpoch(); })
    , FNonce(&VaudisXRequest::MakeNonce)
{
}

void TVaudisXRest::Get(const TVaudisXLogin &login, const QString &object, const QString &data, TDone done)
{
    emit Log(QStringLiteral("GetRESTData:Object=") + object + QStringLiteral(" Data=") + data + QStringLiteral(" ..."));
    const QString url = VaudisXRequest::BuildRequestUrl(login, object, data);
    THttpRequest request;
    request.Method = "GET";
    // StrictMode parses the already encoded string without tolerant corrections.
    request.Url = QUrl(url, QUrl::StrictMode);
    request.TimeoutMs = FTimeoutMs;
    request.Headers = {
        { "Accept", "application/json" },
        { "Content-Encoding", "UTF-8" },
        { "Cache-Control", "no-cache" },
    };
    if (VaudisXRequest::NeedsAuthorization(object, data)) {
        // The clock and the nonce are read once per signed request and logged, together with the
        // exact URL that is signed.
        const qint64 unixTime = FClock();
        const QString nonce = FNonce();
        emit Log(QStringLiteral("->UnixTime:        ") + QString::number(unixTime));
        emit Log(QStringLiteral("->Nonce:           ") + nonce);
        emit Log(QStringLiteral("->requestURL:      ") + url);
        request.Headers.append(
            { "Authorization", VaudisXRequest::AuthorizationHeader(login, url, unixTime, nonce).toLatin1() });
    }
    emit Log(QStringLiteral("GetRESTData:Get..."));
    auto *job = new THttpJob(this);
    connect(job, &THttpJob::Finished, this, [this, done](const THttpReply &reply) {
        THttpReply result = reply;
        // A reply the job marks Ok but whose status lies outside 200 to 299 becomes a failure; for
        // example, 404 gives Error "HTTP status 404". done is called in every case.
        if (result.Ok && (result.Status < 200 || result.Status > 299)) {
            result.Ok = false;
            result.Error = QStringLiteral("HTTP status ") + QString::number(result.Status);
        }
        if (!result.Ok)
            emit Log(QStringLiteral("GetRESTData:Exception=") + result.Error);
        done(result);
    });
    job->Start(FNetwork, request);
}
