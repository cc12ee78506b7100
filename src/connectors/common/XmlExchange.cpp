/*
 * Builds one POST from the arguments and hands it to a THttpJob owned by this exchange. The job's
 * single Finished becomes either Answered or Failed.
 */
#include "XmlExchange.h"

#include "HttpJob.h"
#include "ReplaceUmlauts.h"
#include "XmlAnswer.h"

TXmlExchange::TXmlExchange(QObject *parent)
    : QObject(parent)
{
}

QString TXmlExchange::PrepareAnswer(const QString &text) { return ReplaceUmlauts(text.trimmed()); }

void TXmlExchange::Post(TConnectorNetwork &network, const QString &url, const QString &username,
    const QString &password, const QByteArray &document, int timeoutMs)
{
    THttpRequest request;
    request.Method = "POST";
    // Blanks around the configured URL are dropped; a URL that is still invalid comes back from
    // the job as an error and is emitted as Failed.
    request.Url = QUrl(url.trimmed());
    request.Body = document;
    request.Headers = {
        { "Content-Type", "text/xml" },
        { "Depth", "0" },
        { "User-Agent", "Mozilla/4.0 (compatible; MSIE 6.0;)" },
    };
    request.Username = username;
    request.Password = password;
    request.TimeoutMs = timeoutMs;
    auto *job = new THttpJob(this);
    // Only statuses 200 to 299 are answers: 500 gives "HTTP status 500", while 204 is Answered
    // with its empty body decoded.
    connect(job, &THttpJob::Finished, this, [this](const THttpReply &reply) {
        // An error status is the server failing, whatever its body says: it
        // is never read as the DMS's answer.
        if (!reply.Ok)
            emit Failed(reply.Error);
        else if (reply.Status < 200 || reply.Status >= 300)
            emit Failed(QStringLiteral("HTTP status ") + QString::number(reply.Status));
        else
            emit Answered(PrepareAnswer(TXmlAnswer::DecodeBody(reply.Body)));
    });
    job->Start(network, request);
}
