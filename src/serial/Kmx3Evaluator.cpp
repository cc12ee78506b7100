/*
 * Evaluates one KMX III record. Unlike KMX II, the record brings its own position, a quantity in
 * millilitres and the operator as separate fields. A release request goes to TOrderRelease
 * together with that position. An end is handed to the result capture and acknowledged with the
 * record's own position once it is stored. The point matrix is only read here, for a monitor line,
 * and the sequence list is not used.
 */
#include "Kmx3Evaluator.h"

#include "BusRecordCapture.h"
#include "BusState.h"
#include "DispensingStore.h"
#include "KmxCodec.h"

TKmx3Evaluator::TKmx3Evaluator(TEvaluationContext &context)
    : FContext(context)
{
}

bool TKmx3Evaluator::EvaluateKmx3Record(QChar cAdresse, QChar cAbgabestelle, int bAbgabestatus, int bAdresse,
    int bAbgabestelle, const QString &sAuftragsnummer, const QString &sPosition, const QString &sMenge,
    const QString &sBediener, const QString &sDatum, const QString &sZeit, QString *error)
{
    QString op;
    double liter = 0.0;
    double requestedSum = 0.0;
    QString stored;
    // An idle record is not parsed at all, so its fields may hold anything.
    if (bAbgabestatus != 0) {
        bool ok = false;
        // An unreadable operator becomes 0 and is not an error.
        int opNumber = sBediener.trimmed().toInt(&ok);
        op = QString::number(ok ? opNumber : 0);
        const int ml = sMenge.trimmed().toInt(&ok);
        // A non-numeric quantity is an error only for states 1 to 6; any other state goes on with
        // 0 l.
        if (!ok && bAbgabestatus >= 1 && bAbgabestatus <= 6) {
            if (error)
                *error = QStringLiteral("quantity [") + sMenge + QStringLiteral("] is not a number");
            return false;
        }
        // The quantity is always in millilitres here, so "1500" gives 1.5 l; FAbgabemengeDivisor
        // is not used.
        liter = ml / 1000.0;
        stored = sAuftragsnummer.trimmed();
        DeleteLeadingSign(QLatin1Char('0'), stored);
        requestedSum = liter;
        // With FSumOldAmount set, a release request asks for this quantity plus the volume already
        // stored for the order. For example, 2 l requested with 3 l stored gives RequestedSum 5,
        // while Liter stays 2 for the local check.
        if (FContext.State.FSumOldAmount && bAbgabestatus == 1)
            requestedSum += FContext.Store.StoredVolume(stored);
    }
    FContext.StatusbarTimer(false);
    switch (bAbgabestatus) {
    case 0:
        FContext.StatusbarTimer(true);
        FContext.Monitor(QStringLiteral("ADR [%1][%2] = no dispensing aktiv").arg(cAdresse).arg(cAbgabestelle));
        break;
    case 1:
        ReleaseRequest(
            cAdresse, cAbgabestelle, bAdresse, bAbgabestelle, sAuftragsnummer, sPosition, liter, requestedSum, stored);
        break;
    case 2:
        // The matrix is only read here, so whether the line appears depends on what other code
        // wrote there.
        if (FContext.State.Point(bAdresse, bAbgabestelle) != 2)
            FContext.Monitor(QStringLiteral("ADR [%1][%2] = Order activ").arg(cAdresse).arg(cAbgabestelle));
        break;
    case 3:
    case 4:
    case 5:
    case 6: {
        // Same mapping as KMX II, except that state 6 also counts as an end.
        const int resultStatus = bAbgabestatus == 4 ? 3 : (liter >= 0.5 ? 1 : 2);
        FContext.Monitor(QStringLiteral("ADR [%1][%2] = Order finish: %3 ltr")
                             .arg(cAdresse)
                             .arg(cAbgabestelle)
                             .arg(QString::number(liter, 'f', 2)));
        // Acknowledged only once the record is stored; otherwise the
        // controller repeats the end and a later report stores it.
        TBusState &state = FContext.State;
        FContext.Capture.CaptureEnd(cAdresse, resultStatus, bAdresse, bAbgabestelle, liter, sMenge, sAuftragsnummer,
            stored, sDatum, sZeit, PadLeft(op, 3, QLatin1Char('0')), sPosition,
            [&state, cAdresse, sAuftragsnummer, sPosition](bool saved) {
                if (saved)
                    state.SENDELISTE.Queue(FinishAcknowledgement(cAdresse, sAuftragsnummer, sPosition));
            });
        break;
    }
    default:
        break;
    }
    return true;
}

void TKmx3Evaluator::ReleaseRequest(QChar a, QChar p, int adr, int point, const QString &order, const QString &position,
    double liter, double requestedSum, const QString &storedOrder)
{
    TBusState &state = FContext.State;
    TPointRequest request;
    request.Adr = adr;
    request.Point = point;
    request.AdrChar = a;
    request.PointChar = p;
    request.PointText = QString(p);
    request.Order = order;
    request.Position = position;
    request.Liter = liter;
    request.RequestedSum = requestedSum;
    request.bPosition = true;
    // For an all-zero order, no quality is looked up and no monitor line is written; Decide then
    // refuses the request.
    if (order != QStringLiteral("00000000000")) {
        request.Quality = FContext.Store.Quality(adr, point);
        FContext.Monitor(QStringLiteral("ADR [%1][%2] = Order request: %3 / Quality[%4] / %5 ltr")
                             .arg(a)
                             .arg(p)
                             .arg(storedOrder, PadLeft(QString::number(request.Quality), 3, QLatin1Char('0')),
                                 QString::number(liter, 'f', 3)));
    }
    const TReleaseOutcome outcome = FContext.Release.Decide(request, FContext.Mode());
    state.FStatusAusgabe = outcome.StatusText;
    // The answer carries the record's own position, and no release position is remembered.
    if (outcome.AnswerNow())
        state.SENDELISTE.Queue(ReleaseTelegram(a, order, outcome.OK, position));
    FContext.ShowRelease(state.FStatusAusgabe);
}
