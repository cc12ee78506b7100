/*
 * Carries out one DRACAR+ exchange. OrderRequest or StartBooking copies its input into fields,
 * creates the debug monitor and queues Execute. Execute builds the SOAP document and sends it
 * through THttpJob, and the reply goes to EvaluateCheck or EvaluateTransact; in test mode a
 * built-in answer is evaluated instead. A booking stores its mark and attempt count before sending
 * and again after a readable status. Every path finishes in End, which emits Ended with the record
 * ID and schedules deletion.
 */
#include "DracarJob.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include "AppContext.h"
#include "ConnectorMonitor.h"
#include "ConnectorText.h"
#include "DracarAnswer.h"
#include "HttpJob.h"
#include "KmxCodec.h"

namespace {

const QString SEPARATOR(86, QLatin1Char('-'));
// Attempts allowed before a record is marked '?'.
constexpr int GIVE_UP_AFTER = 3;

} // namespace

TDracarJob::TDracarJob(const TDracarJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

// The monitor is created by OrderRequest or StartBooking and owned by the job; without either call
// it stays null.
TDracarJob::~TDracarJob() { delete FMonitor; }

void TDracarJob::OrderRequest(const TOrderJobInput &input)
{
    FActionCode = sRequest;
    FRequest = input.Request;
    const TRequester &requester = FRequest.Requester;
    FRequestFrom = requester.Kind == TRequesterKind::Unit ? _Mobidos : _Seriell;
    // A unit asks as point 1 of no controller.
    FKMX = FRequestFrom == _Mobidos ? 0 : requester.Kmx;
    FPoint = FRequestFrom == _Mobidos ? 1 : requester.Point;
    FAdrChar = FRequestFrom == _Mobidos ? QChar() : requester.AdrChar;
    FPointChar = FRequestFrom == _Mobidos ? QChar() : requester.PointChar;
    // FOrdernumber is the normalised number used in the document and texts; FOrdernumber11 keeps
    // the order as the request brought it.
    FOrdernumber = NormaliseOrderNumber(FRequest.Order);
    FOrdernumber11 = FRequest.Order;
    FPosition = FRequest.Position;
    FWerknummer = requester.Werknummer;
    FUrl = input.Connection.Url.trimmed();
    FUrlUsername = input.Connection.Username.trimmed();
    FUrlPwd = input.Connection.Password;
    FDebug = input.Debug;
    FTest = input.Test;
    FAuftragsfreigabe = false;
    // Characters the bus did not report, and all characters of a unit's request, are derived from
    // the controller and point numbers.
    if (FAdrChar.isNull())
        FAdrChar = AddressChar(FKMX);
    if (FPointChar.isNull())
        FPointChar = PointChar(FPoint);
    FMonitor = new TConnectorMonitor(FEnv.Context.Output(), FDebug);
    // Queued so Execute, and every signal it emits, runs from the event loop after this call has
    // returned.
    QMetaObject::invokeMethod(this, &TDracarJob::Execute, Qt::QueuedConnection);
}

void TDracarJob::StartBooking(const TDracarBookingInput &input)
{
    FActionCode = sTransact;
    FID = input.Id;
    FCounter = input.Counter;
    FStatusChar = input.Sign;
    FOrdernumber = input.Ordernumber;
    FProduktname = input.Produktname;
    FUserId = input.UserId;
    FAmount = input.Amount;
    FUrl = input.Url.trimmed();
    FUrlUsername = input.Username.trimmed();
    FUrlPwd = input.Pwd;
    FWithMechanicNumber = input.MechanicNo;
    FDebug = input.Debug;
    FTest = input.Test;
    FMonitor = new TConnectorMonitor(FEnv.Context.Output(), FDebug);
    QMetaObject::invokeMethod(this, &TDracarJob::Execute, Qt::QueuedConnection);
}

void TDracarJob::Debug(const QString &text, bool line)
{
    FMonitor->ShowDebug(MaskSecret(text, FUrlPwd));
    if (line)
        FMonitor->ShowDebug(SEPARATOR);
}

void TDracarJob::Execute()
{
    if (FActionCode == sRequest) {
        // In test mode Send only logs the document, and the built-in answer is evaluated at once.
        Send(DracarCheckDocument(FEnv.Namespace, FUrlUsername, FOrdernumber), QStringLiteral("CheckOpenOrder"));
        if (FTest)
            EvaluateCheck(DracarCheckTestAnswer(FEnv.Namespace, FUrlUsername));
        return;
    }
    // Without the database the attempt could not be counted: the record
    // stays for a later pick.
    if (!QSqlDatabase::database(FEnv.ConnectionName, false).isOpen()) {
        Debug(
            QStringLiteral("DRACAR+: database not open, record ") + QString::number(FID) + QStringLiteral(" not sent"));
        End();
        return;
    }
    // Every attempt counts before it is made; from the fourth on the record
    // is given up, but this attempt is still sent.
    ++FCounter;
    // Example: a record read with counter 2 goes out as attempt 3 and keeps its mark; with counter
    // 3 it goes out as attempt 4, marked '?'.
    if (FCounter > GIVE_UP_AFTER)
        FStatusChar = QLatin1Char('?');
    // The attempt is stored before sending, so it stays counted even if no answer ever arrives.
    UpdateRecord(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = :Xml, Region = :Region WHERE ID = :ID"), false, {});
    emit RecordsChanged();
    // The operator number is sent only when the MechanicNo switch is on; otherwise the element
    // stays empty.
    const TDracarTransaction transaction { FOrdernumber, FWithMechanicNumber ? FUserId : QString(), FProduktname,
        FAmount };
    Send(DracarTransactDocument(FEnv.Namespace, FUrlUsername, transaction), QStringLiteral("Transact"));
    if (FTest)
        EvaluateTransact(DracarTransactTestAnswer(FEnv.Namespace, FUrlUsername, FOrdernumber));
}

void TDracarJob::Send(const QByteArray &document, const QString &operation)
{
    // Nothing goes over the network; the document is only kept in FTestXmlRequest and logged.
    if (FTest) {
        FTestXmlRequest = QString::fromUtf8(document);
        Debug(FTestXmlRequest, true);
        return;
    }
    Debug(QString::fromUtf8(document), true);
    THttpRequest request;
    request.Url = QUrl(FUrl);
    request.Body = document;
    request.Headers = {
        { "Accept", "text/xml" },
        { "Content-Type", "text/xml; charset=utf-8" },
        { "SOAPAction", DracarSoapAction(FEnv.Namespace, operation).toUtf8() },
    };
    request.Username = FUrlUsername;
    request.Password = FUrlPwd;
    request.TimeoutMs = FEnv.TimeoutMs;
    auto *job = new THttpJob(this);
    connect(job, &THttpJob::Finished, this, &TDracarJob::OnReply);
    job->Start(FEnv.Network, request);
}

void TDracarJob::OnReply(const THttpReply &reply)
{
    // A transport failure or any status other than 200 ends the job without Decided. A release
    // question then gets no verdict, and a booking keeps the mark and count that Execute stored.
    if (!reply.Ok) {
        Debug(QStringLiteral("HTTP Exception: ") + reply.Error);
        End();
        return;
    }
    if (reply.Status != 200) {
        Debug(QStringLiteral("HTTP Error: status ") + QString::number(reply.Status));
        End();
        return;
    }
    if (FActionCode == sRequest)
        EvaluateCheck(reply.Body);
    else
        EvaluateTransact(reply.Body);
}

void TDracarJob::EvaluateCheck(const QByteArray &answer)
{
    const TDracarCheck check = ReadDracarCheck(answer);
    // A parse error is only logged; the verdict still follows from check.Released().
    if (!check.Error.isEmpty())
        Debug(QStringLiteral("XML Exception: ") + check.Error);
    Debug(QString::fromUtf8(answer), true);
    const QString id = QString::number(reinterpret_cast<quintptr>(this), 16);
    Debug(QStringLiteral("DRACAR+ [") + id + QStringLiteral("] Ordernumber: ") + FOrdernumber
        + QStringLiteral(" - Check: ") + (check.Readable ? check.Result : QStringLiteral("unreadable")));
    FAuftragsfreigabe = check.Released();
    const QString text = QStringLiteral("Order [") + FOrdernumber
        + (FAuftragsfreigabe ? QStringLiteral("] check OK") : QStringLiteral("] check FALSE"));
    TReleaseVerdict verdict;
    verdict.Request = FRequest;
    verdict.Released = FAuftragsfreigabe;
    // A bus request is answered with the address and point characters in use; a unit's text shows
    // its Werknummer with point 1.
    if (FRequestFrom == _Seriell) {
        FAusgabe =
            QStringLiteral("ADR [") + FAdrChar + QStringLiteral("][") + FPointChar + QStringLiteral("] = ") + text;
        verdict.Request.Requester.AdrChar = FAdrChar;
        verdict.Request.Requester.PointChar = FPointChar;
    } else {
        FAusgabe = QStringLiteral("ADR [") + FWerknummer + QStringLiteral("][1] = ") + text;
        // A unit is answered with the order as DRACAR+ knows it.
        verdict.TelegramOrder = FOrdernumber;
    }
    verdict.StatusText = FAusgabe;
    emit Decided(verdict);
    End();
}

void TDracarJob::EvaluateTransact(const QByteArray &answer)
{
    const TDracarTransact transact = ReadDracarTransact(answer);
    if (!transact.Error.isEmpty())
        Debug(QStringLiteral("XML Exception: ") + transact.Error);
    // Only an answer with a status overwrites the mark and stores the status message as Sparepart;
    // otherwise the record keeps what Execute wrote.
    if (transact.HasStatus()) {
        FStatusChar = transact.StatusChar();
        UpdateRecord(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = :Xml, Sparepart = :Sparepart, "
                                    "Region = :Region WHERE ID = :ID"),
            true, transact.StatusMessage);
        emit RecordsChanged();
    }
    const QString id = QString::number(reinterpret_cast<quintptr>(this), 16);
    Debug(QStringLiteral("DRACAR+ [") + id + QStringLiteral("] Ordernumber: ") + FOrdernumber + QLatin1Char('[')
            + transact.Result + QStringLiteral("] - StatusCode[") + QString::number(transact.StatusCode)
            + QStringLiteral("] - StatusMessage: ") + transact.StatusMessage,
        true);
    End();
}

bool TDracarJob::UpdateRecord(const QString &sql, bool withSparepart, const QString &sparepart)
{
    // Runs on the named connection without opening it. The mark is stored as a one-character text
    // and the counter as text.
    QSqlQuery query(QSqlDatabase::database(FEnv.ConnectionName, false));
    query.prepare(sql);
    query.bindValue(QStringLiteral(":Xml"), QString(FStatusChar));
    // The Sparepart placeholder exists only in the statement EvaluateTransact passes, so it is
    // bound only then.
    if (withSparepart)
        query.bindValue(QStringLiteral(":Sparepart"), sparepart);
    query.bindValue(QStringLiteral(":Region"), QString::number(FCounter));
    query.bindValue(QStringLiteral(":ID"), FID);
    // A failed update leaves the record to the next pick of the timer.
    return query.exec();
}

void TDracarJob::End()
{
    // Ended comes first, while the job still exists. deleteLater defers the deletion, which lets
    // End run from inside the HTTP job's Finished slot.
    emit Ended(FID);
    deleteLater();
}
