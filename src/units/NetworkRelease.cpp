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

void TNetworkRelease::Freigabeanforderung(const QString &werknummer, const QString &auftrag, const QString &clientIp,
    const QString &quality, int position, int menge)
{
    QString statusText = AdminText(werknummer, QStringLiteral("check (Admin)"));
    int verdict = 0;
    const TReleaseMode mode = FMode();
    if (mode == rmAllowAll) {
        statusText = AdminText(werknummer, QStringLiteral("Allow all (Admin)"));
        verdict = 2;
    }
    if (mode == rmRefuseAll) {
        statusText = AdminText(werknummer, QStringLiteral("Deny all (Admin)"));
        verdict = 1;
    }
    if (verdict == 0 && IsLocallyChecked(FSoftware)) {
        TReleaseCheckState state;
        // A unit asks in millilitres whatever the controllers on the bus
        // count in: the Tarvex 1000 option changes only the KMX II telegrams.
        if (FDecision)
            FDecision->AuftragsfreigabeCheck(auftrag, QString::number(position),
                static_cast<double>(menge) / UNIT_MILLILITRES_PER_LITRE, quality.toInt(), true, werknummer, POINT_ONE,
                state);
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
    Park(werknummer, auftrag, clientIp, quality, position, menge);
}

void TNetworkRelease::Park(const QString &werknummer, const QString &auftrag, const QString &clientIp,
    const QString &quality, int position, int menge)
{
    const QString now = FPending.NowText();
    int row = FPending.Find(werknummer);
    bool restart = false;
    bool askAgain = false;
    if (row >= 0) {
        const QString oldOrder = FPending.Cell(row, TPendingRequests::colOrdernumber);
        FPending.SetCell(row, TPendingRequests::colIP, clientIp);
        FPending.SetCell(row, TPendingRequests::colOrdernumber, auftrag);
        FPending.SetCell(row, TPendingRequests::colPosition, QString::number(position));
        FPending.SetCell(row, TPendingRequests::colQuality, quality);
        FPending.SetCell(row, TPendingRequests::colMl, QString::number(menge));
        if (oldOrder != auftrag) {
            restart = true;
        } else {
            const int count = FPending.Cell(row, TPendingRequests::colCount).toInt() + 1;
            FPending.SetCell(row, TPendingRequests::colCount, QString::number(count));
            FPending.SetCell(row, TPendingRequests::colDt, now);
            const QString status = FPending.Cell(row, TPendingRequests::colStatus);
            if (status == QLatin1String("A")) {
                bool ok = false;
                int verdict = FPending.Cell(row, TPendingRequests::colVerdict).toInt(&ok);
                if (!ok)
                    verdict = 1;
                if (FSendStatus)
                    FSendStatus(clientIp, werknummer, verdict, auftrag, position);
                return;
            }
            if (status == QLatin1String("F"))
                restart = true;
            askAgain = count % 5 == 0;
        }
    } else {
        row = FPending.Append(QStringList { werknummer, clientIp, auftrag, QString::number(position), quality,
            QString::number(menge), QStringLiteral("R"), QString(), QStringLiteral("1"), now });
        restart = true;
    }
    if (restart) {
        FPending.SetCell(row, TPendingRequests::colStatus, QStringLiteral("R"));
        FPending.SetCell(row, TPendingRequests::colVerdict, QString());
        FPending.SetCell(row, TPendingRequests::colCount, QStringLiteral("1"));
        FPending.SetCell(row, TPendingRequests::colDt, now);
    }
    if (restart || askAgain)
        AuftragsFreigabeCheck(werknummer, auftrag, quality, position, menge);
}

void TNetworkRelease::AuftragsFreigabeCheck(
    const QString &werknummer, const QString &auftrag, const QString &quality, int position, int menge)
{
    const QString url = FDispatcher ? FDispatcher->OrderServiceUrl(FSoftware).trimmed() : QString();
    QChar reason = QLatin1Char('L');
    if (url.isEmpty())
        reason = FSoftware == pQNT ? QLatin1Char('K') : FSoftware == pDracar ? QLatin1Char('J') : QLatin1Char('V');
    QString statusText;
    GetStatusAusgabeText(statusText, reason, werknummer, POINT_ONE, QString(), QString());
    if (FContext.Output().DebugMode())
        FContext.Output().XmlDebugMessage(statusText);
    ShowStatus(statusText);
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
    const int row = FPending.Find(werknummer);
    if (row < 0)
        return;
    const int status = verdict.Released ? 2 : 1;
    FPending.SetCell(row, TPendingRequests::colStatus, QStringLiteral("A"));
    FPending.SetCell(row, TPendingRequests::colDt, FPending.NowText());
    FPending.SetCell(row, TPendingRequests::colVerdict, QString::number(status));
    // Telegram 9 carries the order and position the DMS answered for.
    if (FSendStatus)
        FSendStatus(FPending.Cell(row, TPendingRequests::colIP), werknummer, status, verdict.AnswerOrder(),
            verdict.AnswerPosition().trimmed().toInt());
}

void TNetworkRelease::MarkMobidosRequestDone(const QString &werknummer)
{
    const int row = FPending.Find(werknummer);
    if (row < 0)
        return;
    FPending.SetCell(row, TPendingRequests::colStatus, QStringLiteral("F"));
    FPending.SetCell(
        row, TPendingRequests::colCount, QString::number(FPending.Cell(row, TPendingRequests::colCount).toInt() + 1));
    FPending.SetCell(row, TPendingRequests::colDt, FPending.NowText());
}

void TNetworkRelease::TimerDeleteMobidosRequestTimer()
{
    if (FPending.RemoveStale() > 0)
        emit StaleRemoved();
}
