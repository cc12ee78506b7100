/*
 * Answers the release requests of the units. The administrator's release mode, or the local
 * order-list decision for software that is not a web service, answers at once through the
 * send-status callback (telegram 9). Any other request is parked in the pending table, one row per
 * serial number, and the DMS is consulted through the dispatcher, whose answer returns through
 * ApplyVerdict. A row's status is 'R' when (re)started, 'A' once a verdict arrived and 'F' after
 * MarkRequestDone. Together with the repeat count, it decides whether a repeated request is
 * answered from the row or asks the DMS again.
 */
#include "NetworkRelease.h"

#include "AppContext.h"
#include "MonitorOutput.h"
#include "PendingRequests.h"
#include "ReleaseDecision.h"
#include "StatusTexts.h"

namespace {

// Panel of the status bar that shows release texts.
constexpr int PANEL_RELEASE = 3;
const QString POINT_ONE = QStringLiteral("1");
constexpr double UNIT_MILLILITRES_PER_LITRE = 1000.0;

// For example "4711" and "Deny all (Admin)" give "ADR [4711][1] = Deny all (Admin)".
QString AdminText(const QString &werknummer, const QString &reason)
{
    return QStringLiteral("ADR [") + werknummer + QStringLiteral("][1] = ") + reason;
}

} // namespace

TNetworkRelease::TNetworkRelease(TAppContext &context, TPendingRequests &pending, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , FPending(pending)
{
}

bool TNetworkRelease::IsLocallyChecked(TSoftware software) { return !IsWebServiceSoftware(software); }

void TNetworkRelease::ShowStatus(const QString &text)
{
    FLastStatusText = text;
    FContext.Output().StatusAnzeige(PANEL_RELEASE, text);
}

void TNetworkRelease::RequestFromUnit(const QString &werknummer, const QString &auftrag, const QString &clientIp,
    const QString &quality, int position, int menge)
{
    QString statusText = AdminText(werknummer, QStringLiteral("check (Admin)"));
    int verdict = 0;
    const TReleaseMode mode = FMode();
    // Verdict 2 releases and 1 refuses, the same coding ApplyVerdict uses. 0 means not decided
    // yet.
    if (mode == rmAllowAll) {
        statusText = AdminText(werknummer, QStringLiteral("Allow all (Admin)"));
        verdict = 2;
    }
    if (mode == rmRefuseAll) {
        statusText = AdminText(werknummer, QStringLiteral("Deny all (Admin)"));
        verdict = 1;
    }
    // Web-service software skips the local check, and its requests go to Park.
    if (verdict == 0 && IsLocallyChecked(FSoftware)) {
        TReleaseCheckState state;
        // A unit asks in millilitres whatever the controllers on the bus
        // count in: the Tarvex 1000 option changes only the KMX II telegrams.
        if (FDecision)
            FDecision->AuftragsfreigabeCheck(auftrag, QString::number(position),
                static_cast<double>(menge) / UNIT_MILLILITRES_PER_LITRE, quality.toInt(), true, werknummer, POINT_ONE,
                state);
        // state is read even when FDecision is unset; then its default-constructed OK decides.
        verdict = state.OK ? 2 : 1;
        statusText = state.AuftragsStatus;
    }
    if (verdict != 0) {
        if (FContext.Output().DebugMode())
            FContext.Output().NetworkDebug(statusText, false, true);
        ShowStatus(statusText);
        if (FSendStatus)
            FSendStatus(clientIp, werknummer, verdict, auftrag, position);
        return;
    }
    // Reached only in check mode for web-service software.
    Park(werknummer, auftrag, clientIp, quality, position, menge);
}

void TNetworkRelease::Park(const QString &werknummer, const QString &auftrag, const QString &clientIp,
    const QString &quality, int position, int menge)
{
    const QDateTime now = FPending.Now();
    // At most one pending row per serial number; a negative row means none.
    int row = FPending.Find(werknummer);
    bool restart = false;
    bool askAgain = false;
    TPendingRequest request;
    if (row >= 0) {
        request = FPending.At(row);
        const QString oldOrder = request.Order;
        request.ClientIp = clientIp;
        request.Order = auftrag;
        request.Position = position;
        request.Quality = quality;
        request.Millilitres = menge;
        // A different order starts a new cycle; the same order counts one more repeat.
        if (oldOrder != auftrag) {
            restart = true;
        } else {
            ++request.Count;
            request.Asked = now;
            // Already answered: the stored verdict is sent again without asking the DMS, and a
            // verdict of 0 goes out as 1 (refused).
            if (request.Status == QLatin1Char('A')) {
                FPending.Set(row, request);
                const int verdict = request.Verdict != 0 ? request.Verdict : 1;
                if (FSendStatus)
                    FSendStatus(clientIp, werknummer, verdict, auftrag, position);
                return;
            }
            // The same order asked again after its dispensing was finished starts over.
            if (request.Status == QLatin1Char('F'))
                restart = true;
            // Count is 1 after a restart, so the DMS is asked again on the 5th, 10th, 15th request
            // and so on. The requests in between only update the row.
            askAgain = request.Count % 5 == 0;
        }
    } else {
        // Fields in declaration order. The status starts as 'R' with verdict 0 and count 1.
        request =
            TPendingRequest { werknummer, clientIp, auftrag, position, quality, menge, QLatin1Char('R'), 0, 1, now };
        row = FPending.Append(request);
        restart = true;
    }
    if (restart) {
        request.Status = QLatin1Char('R');
        request.Verdict = 0;
        request.Count = 1;
        request.Asked = now;
    }
    // Written back even when the DMS is not asked, so the new count and time are kept.
    FPending.Set(row, request);
    if (restart || askAgain)
        AskDms(werknummer, auftrag, quality, position, menge);
}

void TNetworkRelease::AskDms(
    const QString &werknummer, const QString &auftrag, const QString &quality, int position, int menge)
{
    const QString url = FDispatcher ? FDispatcher->OrderServiceUrl(FSoftware).trimmed() : QString();
    // The reason character selects the status text. It is 'L' when a service URL exists; otherwise
    // 'K' for QNT, 'J' for DRACAR and 'V' for any other kind.
    QChar reason = QLatin1Char('L');
    if (url.isEmpty())
        reason = FSoftware == pQNT ? QLatin1Char('K') : FSoftware == pDracar ? QLatin1Char('J') : QLatin1Char('V');
    QString statusText;
    GetStatusAusgabeText(statusText, reason, werknummer, POINT_ONE, QString(), QString());
    if (FContext.Output().DebugMode())
        FContext.Output().XmlDebugMessage(statusText);
    ShowStatus(statusText);
    // Counted also when no URL exists and nothing is sent.
    ++FConsultations;
    if (url.isEmpty())
        return; // the unit keeps asking; every fifth repetition looks again
    FDispatcher->RequestRelease(TReleaseRequest::ForUnit(
        FSoftware, werknummer, auftrag, QString::number(position), menge / 1000.0, quality, FUnitNumber(werknummer)));
}

void TNetworkRelease::ApplyVerdict(const TReleaseVerdict &verdict)
{
    ShowStatus(verdict.StatusText);
    const QString &werknummer = verdict.Request.Requester.Werknummer;
    // A verdict for a serial number that is no longer pending only updates the status bar.
    const int row = FPending.Find(werknummer);
    if (row < 0)
        return;
    const int status = verdict.Released ? 2 : 1;
    TPendingRequest request = FPending.At(row);
    // Status 'A' lets Park answer repeats of this order from the stored verdict.
    request.Status = QLatin1Char('A');
    request.Asked = FPending.Now();
    request.Verdict = status;
    FPending.Set(row, request);
    // Telegram 9 carries the order and position the DMS answered for.
    if (FSendStatus)
        FSendStatus(
            request.ClientIp, werknummer, status, verdict.AnswerOrder(), verdict.AnswerPosition().trimmed().toInt());
}

void TNetworkRelease::MarkRequestDone(const QString &werknummer)
{
    const int row = FPending.Find(werknummer);
    if (row < 0)
        return;
    TPendingRequest request = FPending.At(row);
    request.Status = QLatin1Char('F');
    // After 'F', the next request for the same order restarts the cycle in Park.
    ++request.Count;
    request.Asked = FPending.Now();
    FPending.Set(row, request);
}

void TNetworkRelease::RemoveStaleRequests()
{
    // The signal is emitted only when at least one row was removed.
    if (FPending.RemoveStale() > 0)
        emit StaleRemoved();
}
