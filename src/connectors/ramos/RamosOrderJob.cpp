/*
 * Runs one order check against the order URL for a release request from a bus point or a unit. The
 * constructor sorts the requester into these two cases. Execute completes the characters and sends
 * the order document. OnAnswer turns the ordercheck into a TReleaseVerdict with a status text,
 * emits it through Decided and shows it on the XML monitor in debug mode.
 */
#include "RamosOrderJob.h"

#include "AppContext.h"
#include "KmxCodec.h"
#include "Logger.h"
#include "MonitorOutput.h"

TRamosOrderJob::TRamosOrderJob(const TRamosJobEnv &env, const TRamosOrderInput &input, QObject *parent)
    : TRamosJob(env, input.Access.OrderUrl, input.Access.Username, input.Access.Pwd, input.Access.Company,
        input.Access.Branch, input.Access.Stock, parent)
    , FOrdernumber(input.Request.Order.trimmed())
    , FOrdernumber11(input.Request.Order)
    , FPosition(input.Request.Position)
    , FRequest(input.Request)
{
    const TRequester &requester = input.Request.Requester;
    if (requester.Kind == TRequesterKind::Unit) {
        // A unit asks as point 1 of no controller; its serial number receives the verdict.
        FKMX = 0;
        FPoint = 1;
        FWerknummer = requester.Werknummer;
        FRequestFrom = rfMobidos;
    } else {
        // A point keeps the characters the bus reported; Execute fills in only those that are
        // null.
        FKMX = requester.Kmx;
        FPoint = requester.Point;
        FAdrChar = requester.AdrChar;
        FPointChar = requester.PointChar;
    }
}

void TRamosOrderJob::Execute()
{
    if (FAdrChar.isNull())
        FAdrChar = AddressChar(FKMX);
    if (FPointChar.isNull())
        FPointChar = PointChar(FPoint);
    QString ordernumber = QStringLiteral("000000000");
    // An order text that is no integer still goes out, as nine zeros, after an error in the log;
    // the status text keeps the trimmed original.
    if (const std::optional<QString> number = RamosOrderNumber(FOrdernumber))
        ordernumber = *number;
    else
        FEnv.Context.Logger().Error(QStringLiteral("Odernummber not a Integer ") + FOrdernumber);
    SendXmlRequest(RamosOrderDocument(Access(), ordernumber));
}

void TRamosOrderJob::OnAnswer(const QByteArray &body)
{
    const TRamosAnswer answer = ReadRamosOrderCheck(body);
    // When the answer is no XML, no verdict is emitted, only Ended, so the requester gets no
    // answer from this job.
    if (!answer.Parsed) {
        Warn(QStringLiteral("RAMOS: answer is no XML"));
        End();
        return;
    }
    // A missing ordercheck element counts as not released, as does any text other than "true".
    const bool released = answer.Success;
    const QString text = QStringLiteral("Order [") + FOrdernumber
        + (released ? QStringLiteral("] check OK") : QStringLiteral("] check FALSE"));
    TReleaseVerdict verdict;
    verdict.Request = FRequest;
    verdict.Released = released;
    if (FRequestFrom == rfMobidos) {
        // Example: Werknummer "A7" and order "123", released, give "ADR [A7][1] = Order [123]
        // check OK".
        FAusgabe = QStringLiteral("ADR [") + FWerknummer + QStringLiteral("][1] = ") + text;
    } else {
        FAusgabe =
            QStringLiteral("ADR [") + FAdrChar + QStringLiteral("][") + FPointChar + QStringLiteral("] = ") + text;
        // Only a point's verdict carries the characters used, so the receiver can address the same
        // point; a unit's request stays as it was asked.
        verdict.Request.Requester.AdrChar = FAdrChar;
        verdict.Request.Requester.PointChar = FPointChar;
    }
    verdict.StatusText = FAusgabe;
    emit Decided(verdict);
    if (FEnv.Context.Output().DebugMode())
        FEnv.Context.Output().XmlDebugMessage(FAusgabe);
    End();
}
