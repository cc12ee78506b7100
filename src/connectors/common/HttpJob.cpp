#include "HttpJob.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslError>
#include <QTimer>

#include "ConnectorNetwork.h"
#include "OneShotUpload.h"

THttpJob::THttpJob(QObject *parent)
    : QObject(parent)
{
}

void THttpJob::Start(TConnectorNetwork &network, const THttpRequest &request)
{
    QUrl url = request.Url;
    QString username = request.Username;
    QString password = request.Password;
    // Credentials written into the URL go to the header like the others and
    // never reach a message.
    if (!url.userName().isEmpty() && username.isEmpty()) {
        username = url.userName();
        password = url.password();
    }
    url.setUserInfo({});
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        THttpReply reply;
        reply.Error = QStringLiteral("Invalid URL (http or https expected)");
        QTimer::singleShot(0, this, [this, reply] { Finish(reply); });
        return;
    }

    QNetworkRequest req(url);
    for (const auto &header : request.Headers)
        req.setRawHeader(header.first, header.second);
    if (!username.isEmpty() || !password.isEmpty())
        req.setRawHeader("Authorization", "Basic " + (username + QLatin1Char(':') + password).toUtf8().toBase64());
    req.setTransferTimeout(request.TimeoutMs);
    req.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    if (scheme == QLatin1String("https"))
        req.setSslConfiguration(network.SslConfiguration());

    if (request.Method == "GET" || request.Method == "HEAD") {
        FReply = network.Manager().sendCustomRequest(req, request.Method, request.Body);
    } else {
        // Everything but a query may book something at the DMS: sent once,
        // never repeated by the HTTP layer behind the connector's back.
        req.setHeader(QNetworkRequest::ContentLengthHeader, request.Body.size());
        req.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *body = new TOneShotUpload(request.Body, this);
        FReply = network.Manager().sendCustomRequest(req, request.Method, body);
    }
    connect(FReply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        // Never ignored: collected for the message only.
        for (const QSslError &e : errors)
            FSslErrors += (FSslErrors.isEmpty() ? QString() : QStringLiteral("; ")) + e.errorString();
    });
    connect(FReply, &QNetworkReply::finished, this, &THttpJob::OnReplyFinished);
    // The transfer time-out only fires when no byte moves; a DMS that
    // answers one byte at a time would hold the request for ever. The guard
    // bounds the whole exchange, or each of its phases.
    FGuard = new QTimer(this);
    FGuard->setSingleShot(true);
    FGuard->setInterval(request.TimeoutMs);
    connect(FGuard, &QTimer::timeout, this, [this] {
        if (FReply && FReply->isRunning())
            FReply->abort();
    });
    if (request.TimeoutEachPhase) {
        // Connected: the handshake is done (TLS) or the request's first bytes
        // leave (plain HTTP). Sent: its last byte has left; the answer phase
        // lasts until the answer is complete.
        connect(FReply, &QNetworkReply::encrypted, this, [this] { EnterPhase(1); });
        connect(FReply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64) {
            if (sent > 0)
                EnterPhase(1);
        });
        connect(FReply, &QNetworkReply::requestSent, this, [this] { EnterPhase(2); });
    }
    FGuard->start();
}

void THttpJob::EnterPhase(int phase)
{
    if (phase <= FPhase || !FReply || !FReply->isRunning())
        return;
    FPhase = phase;
    FGuard->start();
}

void THttpJob::OnReplyFinished()
{
    THttpReply result;
    const QVariant status = FReply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // A status line followed by a broken transfer (connection closed before
    // the announced body, time-out) is no answer: the part that arrived must
    // not be taken for the DMS's word.
    const QNetworkReply::NetworkError error = FReply->error();
    const bool transportBroken = error != QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError;
    if (status.isValid() && !transportBroken) {
        result.Ok = true;
        result.Status = status.toInt();
        result.Body = FReply->readAll();
    } else if (FReply->error() == QNetworkReply::OperationCanceledError) {
        result.Error = QStringLiteral("HTTP time-out: no complete answer in time");
    } else {
        result.Error = QStringLiteral("HTTP error: ")
            + (FSslErrors.isEmpty() ? FReply->errorString() : QStringLiteral("TLS verification failed: ") + FSslErrors);
    }
    FReply->deleteLater();
    Finish(result);
}

void THttpJob::Finish(const THttpReply &reply)
{
    if (FDone)
        return;
    FDone = true;
    emit Finished(reply);
    deleteLater();
}
