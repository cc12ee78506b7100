/*
 * Runs one RAMOS order check and reports the verdict either as a release telegram for the serial
 * bus or as a unit answer. Callers set the requester characters or the unit through the setters
 * before Execute runs. Execute fills in any characters still null and sends the order document.
 * OnAnswer builds the status text, emits the matching signal and also shows the text in debug
 * mode.
 */
#include "RamsoThreadOrderRequest.h"

#include "AppContext.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "UnitComDecoder.h"

// The trimmed order goes into the document and the status text; the untrimmed one goes into the
// outgoing signals.
TRamsoThreadOrderRequest::TRamsoThreadOrderRequest(const TRamsoJobEnv &env, const QString &Url, const QString &Username,
    const QString &Pwd, const QString &Company, const QString &Branch, const QString &Stock, int KMX, int Point,
    const QString &Ordernumber, const QString &Orderposition, QObject *parent)
    : TRamsoThreadBasic(env, Url, Username, Pwd, Company, Branch, Stock, parent)
    , FKMX(KMX)
    , FPoint(Point)
    , FOrdernumber(Ordernumber.trimmed())
    , FOrdernumber11(Ordernumber)
    , FPosition(Orderposition)
{
}

void TRamsoThreadOrderRequest::SetRequesterCharacters(QChar adr, QChar point)
{
    FAdrChar = adr;
    FPointChar = point;
}

// Switches the answer to XMLOrderRequestAnswerMobidos; the address and point characters then do
// not appear in the answer.
void TRamsoThreadOrderRequest::SetUnit(const QString &Werknummer)
{
    FWerknummer = Werknummer;
    FRequestFrom = rfMobidos;
}

void TRamsoThreadOrderRequest::Execute()
{
    if (FAdrChar.isNull())
        FAdrChar = AddressChar(FKMX);
    if (FPointChar.isNull())
        FPointChar = PointChar(FPoint);
    // An order that is no integer is asked as nine zeros, after an error in the log.
    QString ordernumber = QStringLiteral("000000000");
    if (const std::optional<QString> number = RamsoOrderNumber(FOrdernumber))
        ordernumber = *number;
    else
        FEnv.Context.Logger().Error(QStringLiteral("Odernummber not a Integer ") + FOrdernumber);
    SendXmlRequest(RamsoOrderDocument(Access(), ordernumber));
}

void TRamsoThreadOrderRequest::OnAnswer(const QByteArray &body)
{
    const TRamsoAnswer answer = ReadRamsoOrderCheck(body);
    // When the answer is no XML, neither signal is emitted and the job just ends.
    if (!answer.Parsed) {
        Warn(QStringLiteral("RAMOS: answer is no XML"));
        End();
        return;
    }
    const bool released = answer.Success;
    const QString text = QStringLiteral("Order [") + FOrdernumber
        + (released ? QStringLiteral("] check OK") : QStringLiteral("] check FALSE"));
    if (FRequestFrom == rfMobidos) {
        FAusgabe = QStringLiteral("ADR [") + FWerknummer + QStringLiteral("][1] = ") + text;
        // Example: Werknummer "A7" and order "123", released, give the status text "ADR [A7][1] =
        // Order [123] check OK" with Freigabe true.
        emit XMLOrderRequestAnswerMobidos(FOrdernumber11, FPosition, FWerknummer, FAusgabe, released);
    } else {
        FAusgabe =
            QStringLiteral("ADR [") + FAdrChar + QStringLiteral("][") + FPointChar + QStringLiteral("] = ") + text;
        // The telegram takes the address character, the untrimmed order, the verdict and the
        // position; the point character appears only in the status text.
        FSenden = ReleaseTelegram(FAdrChar, FOrdernumber11, released, FPosition);
        emit XMLAuftragsFreigabeSenden(FSenden, FAusgabe);
    }
    if (FEnv.Context.Output().DebugMode())
        FEnv.Context.Output().XmlDebugMessage(FAusgabe);
    End();
}
