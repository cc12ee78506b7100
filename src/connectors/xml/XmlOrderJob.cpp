/*
 * Asks the DMS's GetOrder service whether an order may be released and turns the answer into a
 * release verdict. StartGetOrder copies the request, resolves the address and point characters and
 * reads the spare part and dealer data from the database, then queues Run. Run sends the GetOrder
 * document, or takes the built-in answer in test mode. OnAnswer evaluates the answer and, on
 * release, writes the order item to xml.dat, and Deliver emits Decided and deletes the job. A
 * failed transfer ends in OnFailed, which only logs and deletes.
 */
#include "XmlOrderJob.h"

#include "AppContext.h"
#include "ConnectorMonitor.h"
#include "GetOrderEvaluation.h"
#include "KmxCodec.h"
#include "XmlDat.h"
#include "XmlDispensingStore.h"
#include "XmlExchange.h"
#include "XmlRequestDocument.h"

// Example: " 000123 " becomes "123", and "000" becomes an empty string. Only leading zeros go, so
// "1020" stays as it is.
QString DmsOrderNumber(const QString &order)
{
    QString text = order.trimmed();
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    return text.mid(i);
}

TXmlOrderJob::TXmlOrderJob(const TXmlJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

TXmlOrderJob::~TXmlOrderJob() { delete FMonitor; }

void TXmlOrderJob::StartGetOrder(const TOrderJobInput &input)
{
    FRequest = input.Request;
    const TRequester &requester = FRequest.Requester;
    FRequestFrom = requester.Kind == TRequesterKind::Unit ? _Mobidos : _Seriell;
    // A unit asks as point 1 of no controller.
    FKmx = FRequestFrom == _Mobidos ? 0 : requester.Kmx;
    FPoint = FRequestFrom == _Mobidos ? 1 : requester.Point;
    FAdrChar = FRequestFrom == _Mobidos ? QChar() : requester.AdrChar;
    FPointChar = FRequestFrom == _Mobidos ? QChar() : requester.PointChar;
    FQuality = FRequest.Quality;
    FAuftrag = FRequest.Order;
    FPosition = FRequest.Position;
    FWerknummer = requester.Werknummer;
    FUrl = input.Connection.Url;
    FUsername = input.Connection.Username;
    FPassword = input.Connection.Password;
    FMenge = FRequest.Litres;
    FDebug = input.Debug;
    FTest = input.Test;
    FAuftragsfreigabe = false;
    FAuftragWithoutLeadingZero = DmsOrderNumber(FAuftrag);
    // Characters the request did not carry are derived from the numbers. For a unit both were
    // nulled above, so they always come from KMX 0 and point 1.
    if (FAdrChar.isNull())
        FAdrChar = AddressChar(FKmx);
    if (FPointChar.isNull())
        FPointChar = PointChar(FPoint);
    FMonitor = new TConnectorMonitor(FEnv.Context.Output(), FDebug);

    const TXmlDispensingStore store(FEnv.ConnectionName);
    FSparePart = store.SparePart(FQuality);
    // A unit's KMX is 0, so its dealer data is read from the KMX 1 row.
    const TDealerIdent dealer = store.Dealer(FKmx == 0 ? 1 : FKmx);
    FCountry = dealer.Country;
    FRegion = dealer.Region;
    FDealer = dealer.Dealer;

    // Run is queued so that the request goes out, and in test mode Decided is emitted, from the
    // event loop rather than inside the caller's call.
    QMetaObject::invokeMethod(this, &TXmlOrderJob::Run, Qt::QueuedConnection);
}

// Examples: a serial request with address 'A' and point 'B' gives "ADR [A][B", which with Mid
// becomes "ADR [A][B] = "; a unit with Werknummer "W7" gives "ADR [W7][1] = ".
QString TXmlOrderJob::Prefix() const
{
    if (FRequestFrom == _Mobidos)
        return QStringLiteral("ADR [") + FWerknummer;
    return QStringLiteral("ADR [") + FAdrChar + QStringLiteral("][") + FPointChar;
}

QString TXmlOrderJob::Mid() const
{
    return FRequestFrom == _Mobidos ? QStringLiteral("][1] = ") : QStringLiteral("] = ");
}

void TXmlOrderJob::Run()
{
    // An empty dealer only raises a debug hint; the request is still sent.
    if (FDealer.isEmpty())
        FMonitor->ShowDebug(QStringLiteral("Check COUNTRY_CODE, REGION and DEALER"));
    TXmlRequestDocument document(QStringLiteral("GetOrder"), QStringLiteral("WorkshopOrder"), QStringLiteral("1.3.0.0"),
        QDateTime::currentDateTime());
    document.AddParam(QStringLiteral("COUNTRY_CODE"), FCountry);
    document.AddParam(QStringLiteral("REGION"), FRegion);
    document.AddParam(QStringLiteral("DEALER"), FDealer);
    document.AddParam(QStringLiteral("ORDER_NO"), FAuftragWithoutLeadingZero);
    FMonitor->ShowDebug(document.ToText());
    if (FTest) {
        // The test answer is built for the stripped order number and goes through the same answer
        // preparation as a real one.
        OnAnswer(TXmlExchange::PrepareAnswer(GetOrderTestAnswer(FAuftragWithoutLeadingZero)));
        return;
    }
    FExchange = new TXmlExchange(this);
    connect(FExchange, &TXmlExchange::Answered, this, &TXmlOrderJob::OnAnswer);
    connect(FExchange, &TXmlExchange::Failed, this, &TXmlOrderJob::OnFailed);
    FExchange->Post(FEnv.Network, FUrl, FUsername, FPassword, document.ToBytes(), FEnv.TimeoutMs);
}

void TXmlOrderJob::OnFailed(const QString &error)
{
    FMonitor->ShowDebug(error);
    // No verdict is emitted on this path, so the requester hears nothing about this request.
    deleteLater();
}

void TXmlOrderJob::OnAnswer(const QString &text)
{
    FMonitor->ShowDebug(text);
    TGetOrderQuestion question;
    question.Order = FAuftragWithoutLeadingZero;
    question.SparePart = FSparePart;
    question.Menge = FMenge;
    question.Software = FEnv.Software;
    question.Prefix = Prefix();
    question.Mid = Mid();
    const TGetOrderVerdict verdict = EvaluateGetOrder(text, question);
    for (const QString &message : verdict.DebugMessages)
        FMonitor->ShowDebug(message);
    FDebugStr = verdict.DebugStr;
    FAuftragsfreigabe = verdict.Released;
    FOrderItemId = verdict.OrderItemId;
    FStocksOrder = verdict.StocksOrder;

    if (FAuftragsfreigabe) {
        const TXmlDat xmlDat(FEnv.Context.Paths().DirUserData);
        // The entry is filed under the unit's Werknummer, or under the section for the controller
        // and point, so that the later order update can find the order item.
        const QString section = FRequestFrom == _Mobidos ? FWerknummer : TXmlDat::SerialSection(FKmx, FPoint);
        TXmlDatEntry entry { FAuftragWithoutLeadingZero, FSparePart, FCountry, FRegion, FDealer, FOrderItemId,
            FStocksOrder };
        QString error;
        if (xmlDat.Write(section, entry, &error)) {
            FDebugStr = Prefix() + Mid() + QStringLiteral("XML Order Check OK");
        } else {
            FDebugStr = Prefix() + Mid() + QStringLiteral("Error xml.dat");
            FMonitor->ShowDebug(error);
            // A unit keeps its release; only the serial point is refused.
            if (FRequestFrom == _Seriell)
                FAuftragsfreigabe = false;
        }
    }
    FMonitor->ShowDebug(FDebugStr);
    Deliver();
}

void TXmlOrderJob::Deliver()
{
    TReleaseVerdict verdict;
    verdict.Request = FRequest;
    // The verdict carries the characters actually used, including those derived in StartGetOrder.
    verdict.Request.Requester.AdrChar = FAdrChar;
    verdict.Request.Requester.PointChar = FPointChar;
    verdict.Released = FAuftragsfreigabe;
    verdict.StatusText = FDebugStr;
    emit Decided(verdict);
    deleteLater();
}
