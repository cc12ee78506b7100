/*
 * Puts release questions into the form the order-check DMSs expect and builds their answers.
 * TOrderCheckRelay finishes a check: when released it stores the order item in xml.dat, refusing
 * the order if the requester is off the bus or the write fails. It then emits and returns the
 * verdict.
 */
#include "OrderCheckVerdict.h"

#include "KmxCodec.h"

QString NormalizeOrder(const QString &order)
{
    // No trimming happens here; CheckRequest trims first. For example, "0012" becomes "12" and
    // "000" becomes "0".
    QString text = order;
    DeleteLeadingSign(QLatin1Char('0'), text);
    DeleteLeadingSign(QLatin1Char(' '), text);
    return text;
}

TReleaseRequest CheckRequest(const TReleaseRequest &asked)
{
    TReleaseRequest request = asked;
    request.Order = NormalizeOrder(asked.Order.trimmed());
    return request;
}

// A position that is not a number gives 0, which later appears as "0000".
int CheckPosition(const TReleaseRequest &request) { return request.Position.trimmed().toInt(); }

QString CheckOrder11(const TReleaseRequest &request) { return PadLeft(request.Order, 11, QLatin1Char('0')); }

QString CheckSection(const TReleaseRequest &request)
{
    // A unit's xml.dat section is its works number; a serial requester's section comes from its
    // KMX and point.
    if (request.Requester.Kind == TRequesterKind::Unit)
        return request.Requester.Werknummer;
    return TXmlDat::SerialSection(request.Requester.Kmx, request.Requester.Point);
}

TReleaseVerdict MakeCheckVerdict(const TReleaseRequest &request, bool released)
{
    TReleaseVerdict verdict;
    verdict.Request = request;
    // The DMS knows the order by its normalised number; the answer carries it
    // filled to 11 characters.
    verdict.TelegramOrder = CheckOrder11(request);
    // For example, the position " 7" becomes 7 and then "0007".
    verdict.TelegramPosition = PadLeft(QString::number(CheckPosition(request)), 4, QLatin1Char('0'));
    verdict.Released = released;
    const QString reason = released ? QStringLiteral("XML Order Check OK") : QStringLiteral("Error xml.dat");
    // Reason is set only on a refusal; a release carries just the status text.
    if (!released)
        verdict.Reason = reason;
    // A reference into the verdict's own copy, so the derived characters reach the answer and not
    // only the status text.
    TRequester &who = verdict.Request.Requester;
    if (who.Kind == TRequesterKind::Unit) {
        verdict.StatusText = QStringLiteral("ADR [") + who.Werknummer + QStringLiteral("][1] = ") + reason;
        return verdict;
    }
    if (who.AdrChar.isNull())
        who.AdrChar = AddressChar(who.Kmx);
    if (who.PointChar.isNull())
        who.PointChar = PointChar(who.Point);
    verdict.StatusText =
        QStringLiteral("ADR [") + who.AdrChar + QStringLiteral("][") + who.PointChar + QStringLiteral("] = ") + reason;
    return verdict;
}

TOrderCheckRelay::TOrderCheckRelay(const QString &settingsFolder, QObject *parent)
    : QObject(parent)
    , FXmlDat(settingsFolder)
{
}

TReleaseVerdict TOrderCheckRelay::Deliver(const TReleaseRequest &request, bool released, const TXmlDatEntry &entry)
{
    bool ok = released;
    if (released) {
        // An address outside the bus has no section and no telegram.
        const TRequester &who = request.Requester;
        // Serial requesters must have KMX 1 to 36 and point 1 to 10. Outside that range the
        // release is refused and Write is not called, which is the case the fallback message
        // covers.
        const bool serialValid =
            who.Kind == TRequesterKind::Unit || (who.Kmx >= 1 && who.Kmx <= 36 && who.Point >= 1 && who.Point <= 10);
        QString error;
        if (!serialValid || !FXmlDat.Write(CheckSection(request), entry, &error)) {
            ok = false;
            emit XmlDatFailed(error.isEmpty() ? QStringLiteral("xml.dat: requester outside the bus") : error);
        }
    }
    // Decided is emitted for released and refused verdicts alike, and the same verdict is also
    // returned.
    const TReleaseVerdict verdict = MakeCheckVerdict(request, ok);
    emit Decided(verdict);
    return verdict;
}
