/*
 * Decides a point's release request in a fixed order: first the all-zero order, then the release
 * mode, then either the DMS web service or the local check against the order list. The local check
 * supplies its own status text. Every other path derives the text from its reason letter through
 * GetStatusAusgabeText. The web-service path returns the pending reason 'L' and passes the
 * question to the dispatcher, so the answer comes back by another way.
 */
#include "OrderRelease.h"

#include "IniFile.h"
#include "KmxCodec.h"
#include "ReleaseDecision.h"
#include "ReleaseService.h"
#include "StatusTexts.h"

TOrderRelease::TOrderRelease(const TReleaseDecision &decision)
    : FDecision(decision)
{
}

TReleaseOutcome TOrderRelease::Decide(const TPointRequest &request, TReleaseMode mode) const
{
    TReleaseOutcome outcome;
    const QString adr(request.AdrChar);
    // The all-zero order is tested before the mode, so even allow-all mode refuses it with 'A'.
    if (request.Order == QStringLiteral("00000000000")) {
        outcome.Reason = QLatin1Char('A');
    } else if (mode == rmAllowAll) {
        // Allow-all mode always releases with position "0000" and reason 'D'.
        outcome.Freigabeposition = QStringLiteral("0000");
        outcome.Reason = QLatin1Char('D');
        outcome.OK = true;
    } else if (mode == rmRefuseAll) {
        outcome.Reason = QLatin1Char('X');
    } else if (IsWebServiceSoftware(FSoftware)) {
        // The software setting, not the mode, chooses between asking the web service and checking
        // locally.
        return AskWebService(request);
    } else {
        TReleaseCheckState state;
        // The check fills state. Returning at once keeps the check's own AuftragsStatus as the
        // status text.
        FDecision.AuftragsfreigabeCheck(request.Order, request.Position, request.Liter, request.Quality,
            request.bPosition, adr, request.PointText, state);
        outcome.OK = state.OK;
        outcome.Reason = state.CheckChar;
        outcome.Freigabeposition = state.Freigabeposition;
        outcome.StatusText = state.AuftragsStatus;
        return outcome;
    }
    GetStatusAusgabeText(outcome.StatusText, outcome.Reason, adr, request.PointText, {}, {});
    return outcome;
}

TReleaseOutcome TOrderRelease::AskWebService(const TPointRequest &request) const
{
    TReleaseOutcome outcome;
    const QString adr(request.AdrChar);
    const auto reason = [&](QChar r) {
        outcome.Reason = r;
        GetStatusAusgabeText(outcome.StatusText, r, adr, request.PointText, {}, {});
        return outcome;
    };
    if (!FNetworkConnection())
        return reason(QLatin1Char('C'));
    const TReleaseRequest question =
        TReleaseRequest::ForPoint(FSoftware, request.Adr, request.Point, request.AdrChar, request.PointChar,
            request.Order, PadLeft(request.Position, 4, QLatin1Char('0')), request.RequestedSum, request.Quality);
    // Without a connector the request waits like one whose answer never came.
    if (!FDispatcher)
        return reason(QLatin1Char('L'));
    // The Ramos software needs no order service URL. For the others an empty URL refuses at once:
    // 'K' for QNT, 'J' for Dracar and 'V' for any other.
    if (FSoftware != pRamos && FDispatcher->OrderServiceUrl(FSoftware).trimmed().isEmpty()) {
        if (FSoftware == pQNT)
            return reason(QLatin1Char('K'));
        if (FSoftware == pDracar)
            return reason(QLatin1Char('J'));
        return reason(QLatin1Char('V'));
    }
    // Called for its effect on outcome: reason 'L' with OK false, so AnswerNow is false and the
    // caller queues no answer until the dispatcher responds.
    reason(QLatin1Char('L'));
    FDispatcher->RequestRelease(question);
    return outcome;
}
