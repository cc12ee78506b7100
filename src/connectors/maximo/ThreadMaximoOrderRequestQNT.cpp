/*
 * Runs one Maximo work-order check and answers it either as a release telegram for a serial
 * requester or as a unit answer. SetRequestData takes the request as separate arguments, derives
 * missing address and point characters, and queues Execute. Execute posts the SOAP query, or uses
 * the test answer, and OnReply passes a 2xx body to Evaluate. Evaluate builds the telegram, writes
 * qnt.dat on release and emits the signal chosen by RequestFrom. Failures end without any answer,
 * and every path finishes through End, which emits Ended and schedules deletion.
 */
#include "ThreadMaximoOrderRequestQNT.h"

#include "AppContext.h"
#include "ConnectorText.h"
#include "HttpJob.h"
#include "MaximoAnswer.h"
#include "QntDat.h"
#include "UnitComDecoder.h"
#include "XmlMonitor.h"

TMaximoOrderRequestQNT::TMaximoOrderRequestQNT(const TMaximoJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

TMaximoOrderRequestQNT::~TMaximoOrderRequestQNT() { delete FMonitor; }

// Characters set here before SetRequestData are kept there; any left null are derived from KMX and
// Point.
void TMaximoOrderRequestQNT::SetRequesterCharacters(QChar adr, QChar point)
{
    FAdrChar = adr;
    FPointChar = point;
}

// The caller's KMX and Point are used as given for both sender kinds; RequestFrom alone chooses
// the answer signal and the status prefix.
void TMaximoOrderRequestQNT::SetRequestData(int KMX, int Point, const QString &Ordernumber,
    const QString &Orderposition, const QString &SiteID, const QString &Werknummer, const QString &Url,
    const QString &Username, const QString &Pwd, bool Debug, bool Test, TRequestSender RequestFrom)
{
    FKMX = KMX;
    FPoint = Point;
    // The normalised number is asked for and stored in qnt.dat; the number as asked goes into the
    // telegram and the unit answer.
    FOrdernumber = NormaliseOrderNumber(Ordernumber);
    FUnitOrdernumber = Ordernumber;
    FOrderposition = Orderposition;
    FSiteID = SiteID;
    FWerknummer = Werknummer;
    FUrl = Url.trimmed();
    FUsername = Username.trimmed();
    FPasswort = Pwd;
    FDebug = Debug;
    FTest = Test;
    FRequestFrom = RequestFrom;
    FAuftragsfreigabe = false;
    if (FAdrChar.isNull())
        FAdrChar = AddressChar(FKMX);
    if (FPointChar.isNull())
        FPointChar = PointChar(FPoint);
    FMonitor = new TXmlMonitor(FEnv.Context.Output(), FDebug);
    // Queued so that the caller can connect the answer signals and Ended first; test mode answers
    // synchronously inside Execute.
    QMetaObject::invokeMethod(this, &TMaximoOrderRequestQNT::Execute, Qt::QueuedConnection);
}

void TMaximoOrderRequestQNT::Execute()
{
    const QByteArray document = MaximoQueryDocument(FEnv.Namespace, FSiteID, FOrdernumber);
    FMonitor->ShowDebug(QString::fromUtf8(document));
    if (FTest) {
        Evaluate(MaximoTestAnswer(FEnv.Namespace, FOrdernumber));
        return;
    }
    THttpRequest request;
    request.Url = QUrl(FUrl);
    request.Body = document;
    // Content-Length follows from the body; Maximo wants no SOAPAction.
    request.Headers = { { "Content-Type", "text/xml" }, { "Accept-Charset", "UTF-8" } };
    // Credentials are attached only when a user name is set.
    if (!FUsername.isEmpty()) {
        request.Username = FUsername;
        request.Password = FPasswort;
    }
    request.TimeoutMs = FEnv.TimeoutMs;
    auto *job = new THttpJob(this);
    connect(job, &THttpJob::Finished, this, &TMaximoOrderRequestQNT::OnReply);
    job->Start(FEnv.Network, request);
}

void TMaximoOrderRequestQNT::OnReply(const THttpReply &reply)
{
    // The transport error is shown through MaskSecret with the password; the requester gets no
    // answer.
    if (!reply.Ok) {
        FMonitor->ShowDebug(MaskSecret(reply.Error, FPasswort));
        End();
        return;
    }
    // A non-2xx status ends the job without evaluating the body.
    if (reply.Status < 200 || reply.Status >= 300) {
        FMonitor->ShowDebug(QStringLiteral("HTTP status ") + QString::number(reply.Status));
        End();
        return;
    }
    Evaluate(reply.Body);
}

QString TMaximoOrderRequestQNT::Prefix() const
{
    if (FRequestFrom == _Mobidos)
        return QStringLiteral("ADR [") + FWerknummer + QStringLiteral("][1] = ");
    return QStringLiteral("ADR [") + FAdrChar + QStringLiteral("][") + FPointChar + QStringLiteral("] = ");
}

void TMaximoOrderRequestQNT::Evaluate(const QByteArray &answer)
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

    // The refusal status and refusal telegram are prepared first; both are replaced only when
    // Maximo releases and qnt.dat is written.
    FDebugMessage = Prefix() + QStringLiteral("Order [") + FOrdernumber + QStringLiteral("] check FALSE");
    FSenden = ReleaseTelegram(FAdrChar, FUnitOrdernumber, false, FOrderposition);
    if (MaximoReleases(workOrder, FOrdernumber)) {
        QString error;
        const TQntDat qntDat(FEnv.Context.Paths().DirUserData + QStringLiteral("qnt.dat"));
        if (qntDat.Write(FOrdernumber, workOrder, &error)) {
            FDebugMessage = Prefix() + QStringLiteral("Order Check OK");
            FSenden = ReleaseTelegram(FAdrChar, FUnitOrdernumber, true, FOrderposition);
            FAuftragsfreigabe = true;
        } else {
            // A failed qnt.dat write refuses the order, and its error text becomes the status
            // text.
            FDebugMessage = error;
        }
    }
    FMonitor->ShowDebug(FDebugMessage);
    // Serial requesters get the telegram and status text. Units get the order as asked, the
    // position, the works number, the status text and the release flag.
    if (FRequestFrom == _Seriell)
        emit XMLAuftragsFreigabeSenden(FSenden, FDebugMessage);
    else
        emit XMLOrderRequestAnswerMobidos(
            FUnitOrdernumber, FOrderposition, FWerknummer, FDebugMessage, FAuftragsfreigabe);
    End();
}

void TMaximoOrderRequestQNT::End()
{
    emit Ended();
    deleteLater();
}
