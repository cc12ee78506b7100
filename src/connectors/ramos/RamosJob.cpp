/*
 * Shared base of the RAMOS requests. It holds the access data and posts one XML document per job
 * with the user name and password. It hands the outcome to the derived job through OnAnswer or
 * OnNoAnswer. The derived jobs finish through End, which signals Ended and schedules the job's
 * deletion.
 */
#include "RamosJob.h"

#include "AppContext.h"
#include "ConnectorText.h"
#include "HttpJob.h"
#include "Logger.h"
#include "MonitorOutput.h"

// The URL is trimmed here; the other values are kept exactly as passed.
TRamosJob::TRamosJob(const TRamosJobEnv &env, const QString &Url, const QString &Username, const QString &Pwd,
    const QString &Company, const QString &Branch, const QString &Stock, QObject *parent)
    : QObject(parent)
    , FEnv(env)
    , FUrl(Url.trimmed())
    , FUsername(Username)
    , FPwd(Pwd)
    , FCompany(Company)
    , FBranch(Branch)
    , FStock(Stock)
{
    // Started once the derived job is complete.
    QMetaObject::invokeMethod(this, &TRamosJob::Execute, Qt::QueuedConnection);
}

QString TRamosJob::Masked(const QString &text) const { return MaskSecret(text, FPwd); }

void TRamosJob::SendXmlRequest(const QByteArray &document)
{
    // Both the document and every answer body are logged through Masked, so the password does not
    // appear in the log text.
    FEnv.Context.Logger().Info(QStringLiteral("Send xml: ") + Masked(QString::fromUtf8(document)));
    THttpRequest request;
    request.Url = QUrl(FUrl);
    request.Body = document;
    request.Headers = { { "User-Agent", "PC Tarvex 3/1.0.0" }, { "Content-Type", "application/xml" } };
    request.Username = FUsername;
    request.Password = FPwd;
    request.TimeoutMs = FEnv.TimeoutMs;
    // The HTTP job is a child of this job, so it is destroyed together with it.
    auto *job = new THttpJob(this);
    connect(job, &THttpJob::Finished, this, &TRamosJob::OnReply);
    job->Start(FEnv.Network, request);
}

void TRamosJob::OnReply(const THttpReply &reply)
{
    // A transport failure and a status of 400 or above both go to OnNoAnswer; any lower status,
    // 3xx included, reaches OnAnswer as a body.
    if (!reply.Ok) {
        Warn(QStringLiteral("RAMOS: ") + Masked(reply.Error));
        OnNoAnswer();
        return;
    }
    // Logged before the status check, so the body of an error status is in the log too.
    FEnv.Context.Logger().Info(QStringLiteral("Answer xml: ") + Masked(QString::fromUtf8(reply.Body)));
    if (reply.Status >= 400) {
        Warn(QStringLiteral("RAMOS: HTTP status ") + QString::number(reply.Status));
        OnNoAnswer();
        return;
    }
    OnAnswer(reply.Body);
}

void TRamosJob::Warn(const QString &text)
{
    FEnv.Context.Logger().Warning(text);
    // Where the other connectors show why a request went nowhere.
    if (FEnv.Context.Output().DebugMode())
        FEnv.Context.Output().XmlDebugMessage(text);
}

void TRamosJob::End()
{
    // Ended goes out before deleteLater, and the deletion waits for the event loop, so slots
    // connected to Ended run while the job still exists, and End can be called from inside the
    // reply slot.
    emit Ended();
    deleteLater();
}
