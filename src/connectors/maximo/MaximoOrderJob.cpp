/*
 * Runs one Maximo work-order check. SetRequestData copies the request and connection into fields,
 * works out the requester's address and point characters, and queues Execute on the event loop.
 * Execute builds the SOAP query and then either evaluates the built-in test answer or posts the
 * query through a THttpJob, whose Finished signal leads to OnReply. OnReply and Evaluate end
 * without a verdict on a transport error, a non-2xx status, or an empty or unreadable answer.
 * Otherwise Evaluate decides the release, writes qnt.dat when released, emits Decided, and every
 * path finishes through End once.
 */
#include "MaximoOrderJob.h"

#include "AppContext.h"
#include "ConnectorMonitor.h"
#include "ConnectorText.h"
#include "HttpJob.h"
#include "KmxCodec.h"
#include "MaximoAnswer.h"
#include "QntDat.h"

TMaximoOrderJob::TMaximoOrderJob(const TMaximoJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

// FMonitor is only created in SetRequestData; if that never ran, this deletes a null pointer,
// which does nothing.
TMaximoOrderJob::~TMaximoOrderJob() { delete FMonitor; }

void TMaximoOrderJob::SetRequestData(const TOrderJobInput &input, const QString &siteId)
{
    FRequest = input.Request;
    const TRequester &requester = FRequest.Requester;
    // Only a unit requester counts as _Mobidos; every other requester kind is handled as a serial
    // bus request.
    FRequestFrom = requester.Kind == TRequesterKind::Unit ? _Mobidos : _Seriell;
    // A unit asks as point 1 of no controller.
    FKMX = FRequestFrom == _Mobidos ? 0 : requester.Kmx;
    FPoint = FRequestFrom == _Mobidos ? 1 : requester.Point;
    FAdrChar = FRequestFrom == _Mobidos ? QChar() : requester.AdrChar;
    FPointChar = FRequestFrom == _Mobidos ? QChar() : requester.PointChar;
    // The normalised number is what Maximo is asked for, what the release test compares against
    // and what names the qnt.dat section; the number as asked is kept separately.
    FOrdernumber = NormaliseOrderNumber(FRequest.Order);
    FUnitOrdernumber = FRequest.Order;
    FOrderposition = FRequest.Position;
    FSiteID = siteId;
    FWerknummer = requester.Werknummer;
    FUrl = input.Connection.Url.trimmed();
    FUsername = input.Connection.Username.trimmed();
    FPasswort = input.Connection.Password;
    FDebug = input.Debug;
    FTest = input.Test;
    FAuftragsfreigabe = false;
    // Characters the bus reported, copied above, are kept; only missing ones are derived from the
    // numbers. For a unit both are null and are derived from 0 and 1, but Prefix does not use
    // them.
    if (FAdrChar.isNull())
        FAdrChar = AddressChar(FKMX);
    if (FPointChar.isNull())
        FPointChar = PointChar(FPoint);
    FMonitor = new TConnectorMonitor(FEnv.Context.Output(), FDebug);
    // Queued so that Execute runs after the caller has returned and connected Decided and Ended;
    // in test mode Evaluate emits synchronously and would otherwise fire before any receiver
    // exists.
    QMetaObject::invokeMethod(this, &TMaximoOrderJob::Execute, Qt::QueuedConnection);
}

void TMaximoOrderJob::Execute()
{
    const QByteArray document = MaximoQueryDocument(FEnv.Namespace, FSiteID, FOrdernumber);
    FMonitor->ShowDebug(QString::fromUtf8(document));
    // The test answer goes through the same Evaluate, so qnt.dat and the verdict are produced just
    // as for a real answer, but no network is used.
    if (FTest) {
        Evaluate(MaximoTestAnswer(FEnv.Namespace, FOrdernumber));
        return;
    }
    THttpRequest request;
    request.Url = QUrl(FUrl);
    request.Body = document;
    // Content-Length follows from the body; Maximo wants no SOAPAction.
    request.Headers = { { "Content-Type", "text/xml" }, { "Accept-Charset", "UTF-8" } };
    // Credentials are attached only when a user name is set; a password without a user name is not
    // sent.
    if (!FUsername.isEmpty()) {
        request.Username = FUsername;
        request.Password = FPasswort;
    }
    request.TimeoutMs = FEnv.TimeoutMs;
    // Parented to this job, so the HTTP job goes away with it once deleteLater runs.
    auto *job = new THttpJob(this);
    connect(job, &THttpJob::Finished, this, &TMaximoOrderJob::OnReply);
    job->Start(FEnv.Network, request);
}

void TMaximoOrderJob::OnReply(const THttpReply &reply)
{
    // The transport error text is shown through MaskSecret with the password; no verdict follows.
    if (!reply.Ok) {
        FMonitor->ShowDebug(MaskSecret(reply.Error, FPasswort));
        End();
        return;
    }
    // Only 2xx answers are evaluated; a 500 with a SOAP fault body, for example, just ends the
    // job.
    if (reply.Status < 200 || reply.Status >= 300) {
        FMonitor->ShowDebug(QStringLiteral("HTTP status ") + QString::number(reply.Status));
        End();
        return;
    }
    Evaluate(reply.Body);
}

QString TMaximoOrderJob::Prefix() const
{
    // A unit is named by its works number and point 1, e.g. "ADR [W7][1] = "; a serial requester
    // by its address and point characters.
    if (FRequestFrom == _Mobidos)
        return QStringLiteral("ADR [") + FWerknummer + QStringLiteral("][1] = ");
    return QStringLiteral("ADR [") + FAdrChar + QStringLiteral("][") + FPointChar + QStringLiteral("] = ");
}

void TMaximoOrderJob::Evaluate(const QByteArray &answer)
{
    // An answer of only whitespace counts as empty.
    if (answer.trimmed().isEmpty()) {
        FMonitor->ShowDebug(QStringLiteral("Maximo: empty answer"));
        End();
        return;
    }
    FMonitor->ShowDebug(MaskSecret(QString::fromUtf8(answer), FPasswort));
    const TMaximoWorkOrder workOrder = ReadMaximoAnswer(answer);
    if (!workOrder.Readable) {
        FMonitor->ShowDebug(QStringLiteral("XML Exception: ") + workOrder.Error);
        End();
        return;
    }
    if (!workOrder.Wonum.isEmpty())
        FMonitor->ShowDebug(workOrder.Joined());

    // Refusal is the default; it changes only if Maximo releases and qnt.dat is written. A failed
    // write refuses with the write error as status text.
    FDebugMessage = Prefix() + QStringLiteral("Order [") + FOrdernumber + QStringLiteral("] check FALSE");
    if (MaximoReleases(workOrder, FOrdernumber)) {
        QString error;
        const TQntDat qntDat(FEnv.Context.Paths().DirUserData + QStringLiteral("qnt.dat"));
        if (qntDat.Write(FOrdernumber, workOrder, &error)) {
            FDebugMessage = Prefix() + QStringLiteral("Order Check OK");
            FAuftragsfreigabe = true;
        } else {
            FDebugMessage = error;
        }
    }
    FMonitor->ShowDebug(FDebugMessage);
    TReleaseVerdict verdict;
    verdict.Request = FRequest;
    // A serial verdict carries the characters actually used, including derived ones, so the answer
    // matches the status text.
    if (FRequestFrom == _Seriell) {
        verdict.Request.Requester.AdrChar = FAdrChar;
        verdict.Request.Requester.PointChar = FPointChar;
    }
    verdict.Released = FAuftragsfreigabe;
    verdict.StatusText = FDebugMessage;
    emit Decided(verdict);
    // Ended follows Decided, so receivers of Ended see the verdict already delivered.
    End();
}

void TMaximoOrderJob::End()
{
    emit Ended();
    deleteLater();
}
