/*
 * Evaluates one KMX II point block. The 19 characters are split into order, quantity and operator,
 * and the state digit selects what happens. State 1 builds a release request, lets TOrderRelease
 * decide it and queues the answer telegram. States 3 to 5 hand the end to the result capture and
 * acknowledge it only from the capture's callback. The point matrix, the sequence list and the
 * send queue in TBusState are shared with the engine. A release position stored on an allowed
 * request is found again at the end by its address/point key and removed on acknowledgement.
 */
#include "Kmx2Evaluator.h"

#include "BusRecordCapture.h"
#include "BusState.h"
#include "DispensingStore.h"
#include "KmxCodec.h"

namespace {

// Two-digit address followed by the point: address 3, point 4 gives "034". Finish and Acknowledge
// compare the first three characters of each sequence entry against this key.
QString SequenceKey(int adresse, int zapfstelle)
{
    return QStringLiteral("%1%2").arg(adresse, 2, 10, QLatin1Char('0')).arg(zapfstelle);
}

} // namespace

TKmx2Evaluator::TKmx2Evaluator(TEvaluationContext &context)
    : FContext(context)
{
}

bool TKmx2Evaluator::EvaluateKmx2Point(const QString &Telegramm, const QString &Datum, const QString &Zeit, int Status,
    int Adresse, int Zapfstelle, QChar Geraetebuchstabe, QString *error)
{
    // Order is characters 0-10, quantity 11-15 and operator 16-18. A shorter telegram simply
    // yields shorter pieces.
    const QString order = Telegramm.mid(0, 11);
    const QString quantity = Telegramm.mid(11, 5);
    QString op = Telegramm.mid(16, 3);
    // An operator field containing '_' counts as "000". Any text that does not parse becomes 0,
    // and the number loses its leading zeros ("007" becomes "7"); Finish pads it back to three.
    if (op.contains(QLatin1Char('_')))
        op = QStringLiteral("000");
    op = QString::number(op.trimmed().toInt());
    // The status-bar timer is stopped on every block; only Idle starts it again, and only when
    // every point of the address is idle.
    FContext.StatusbarTimer(false);
    switch (Status) {
    case 0:
        Idle(Adresse, Zapfstelle, Geraetebuchstabe);
        return true;
    case 1:
        return ReleaseRequest(order, quantity, Adresse, Zapfstelle, Geraetebuchstabe, error);
    case 2:
        // The monitor line appears only on the change into state 2, so a point that keeps
        // dispensing logs it once.
        if (FContext.State.Point(Adresse, Zapfstelle) != 2)
            FContext.Monitor(QStringLiteral("ADR [%1][%2] = Order activ").arg(Geraetebuchstabe).arg(Zapfstelle));
        FContext.State.Point(Adresse, Zapfstelle) = 2;
        FContext.RefreshMatrix();
        return true;
    case 3:
    case 4:
    case 5:
        // The matrix is not set here; Acknowledge sets it once the record is stored.
        Finish(order, quantity, op, Datum, Zeit, Status, Adresse, Zapfstelle, Geraetebuchstabe);
        return true;
    default:
        // Unknown states are ignored and still count as evaluated.
        return true;
    }
}

void TKmx2Evaluator::Idle(int adresse, int zapfstelle, QChar a)
{
    FContext.State.Point(adresse, zapfstelle) = 0;
    FContext.RefreshMatrix();
    // Points 1 to 10 of the address are checked; any non-zero point returns before the timer
    // restarts or the line is logged.
    for (int p = 1; p <= 10; ++p)
        if (FContext.State.Point(adresse, p) != 0)
            return;
    FContext.StatusbarTimer(true);
    FContext.Monitor(QStringLiteral("ADR [%1][X] = no dispensing activ").arg(a));
}

bool TKmx2Evaluator::ReleaseRequest(
    const QString &order, const QString &quantity, int adresse, int zapfstelle, QChar a, QString *error)
{
    TBusState &state = FContext.State;
    TPointRequest request;
    request.Adr = adresse;
    request.Point = zapfstelle;
    request.AdrChar = a;
    // The point number becomes a character, so point 4 gives '4'.
    request.PointChar = QChar(u'0' + zapfstelle);
    request.PointText = QString::number(zapfstelle);
    request.Order = order;
    request.Position = QStringLiteral("0000");
    request.bPosition = false;
    if (order != QStringLiteral("00000000000")) {
        // An all-zero order is refused without remembering the request, so it
        // is decided again at every poll while it stands.
        state.Point(adresse, zapfstelle) = 1;
        FContext.RefreshMatrix();
        bool ok = false;
        // When the quantity is not a number, the point is already marked 1 when false is returned,
        // and no answer is queued.
        const int amount = quantity.trimmed().toInt(&ok);
        if (!ok) {
            if (error)
                *error = QStringLiteral("quantity [") + quantity + QStringLiteral("] is not a number");
            return false;
        }
        // "01500" with divisor 1000 gives 1.5 l; with divisor 100 it gives 15 l.
        request.Liter = static_cast<double>(amount) / state.FAbgabemengeDivisor;
        request.RequestedSum = request.Liter;
        request.Quality = FContext.Store.Quality(adresse, zapfstelle);
        QString shown = order.trimmed();
        // Leading zeros are removed for the monitor line only: "00000004711" is shown as "4711".
        while (shown.startsWith(QLatin1Char('0')))
            shown.remove(0, 1);
        FContext.Monitor(QStringLiteral("ADR [%1][%2] = Order request: %3 / Quality[%4] / %5 ltr")
                             .arg(a)
                             .arg(zapfstelle)
                             .arg(shown, PadLeft(QString::number(request.Quality), 3, QLatin1Char('0')),
                                 QString::number(request.Liter, 'f', 3)));
    }
    const TReleaseOutcome outcome = FContext.Release.Decide(request, FContext.Mode());
    state.FStatusAusgabe = outcome.StatusText;
    if (outcome.OK)
        state.SEQUENCE_LISTE.append(SequenceKey(adresse, zapfstelle) + outcome.Freigabeposition);
    // KMX II telegrams carry no position.
    if (outcome.AnswerNow())
        state.SENDELISTE.Queue(ReleaseTelegram(a, order, outcome.OK, QStringLiteral("0000")));
    FContext.ShowRelease(state.FStatusAusgabe);
    return true;
}

void TKmx2Evaluator::Finish(const QString &order, const QString &quantity, const QString &op, const QString &datum,
    const QString &zeit, int status, int adresse, int zapfstelle, QChar a)
{
    TBusState &state = FContext.State;
    bool ok = false;
    const int amount = quantity.trimmed().toInt(&ok);
    // An unreadable quantity counts as 0 l, so the end is still captured, with result status 2.
    const double liter = ok ? static_cast<double>(amount) / state.FAbgabemengeDivisor : 0.0;
    // Controller state 4 becomes status 3. Otherwise 0.5 l or more gives 1 and less gives 2; for
    // example, 0.499 l gives 2.
    const int resultStatus = status == 4 ? 3 : (liter >= 0.5 ? 1 : 2);
    FContext.Monitor(QStringLiteral("ADR [%1][%2] = Order finish: %3 ltr")
                         .arg(a)
                         .arg(zapfstelle)
                         .arg(QString::number(liter, 'f', 2)));
    const QString key = SequenceKey(adresse, zapfstelle);
    qsizetype entry = -1;
    for (qsizetype i = 0; i < state.SEQUENCE_LISTE.size(); ++i)
        if (state.SEQUENCE_LISTE.at(i).left(3) == key) {
            entry = i;
            break;
        }
    // The position is taken from characters 3-6 of the entry ("0340002" gives "0002"), or is
    // "0000" when no release was remembered.
    const QString position = entry >= 0 ? state.SEQUENCE_LISTE.at(entry).mid(3, 4) : QStringLiteral("0000");
    QString stored = order.trimmed();
    DeleteLeadingSign(QLatin1Char('0'), stored);
    // The callback copies everything it uses because it may run on a later event-loop pass. It
    // does capture this, so the evaluator must outlive any store that is still pending.
    FContext.Capture.CaptureEnd(a, resultStatus, adresse, zapfstelle, liter, quantity, order, stored, datum, zeit,
        PadLeft(op, 3, QLatin1Char('0')), position, [this, a, order, key, status, adresse, zapfstelle](bool saved) {
            // Not stored: no acknowledgement, and the matrix keeps the old
            // state so that the controller's repeated end report is
            // evaluated again.
            if (saved)
                Acknowledge(a, order, key, status, adresse, zapfstelle);
        });
}

void TKmx2Evaluator::Acknowledge(
    QChar a, const QString &order, const QString &key, int status, int adresse, int zapfstelle)
{
    TBusState &state = FContext.State;
    // Looked up again: the list may have changed while the record was
    // written.
    for (qsizetype i = 0; i < state.SEQUENCE_LISTE.size(); ++i)
        if (state.SEQUENCE_LISTE.at(i).left(3) == key) {
            // Only the first matching entry is removed.
            state.SEQUENCE_LISTE.removeAt(i);
            break;
        }
    // The matrix takes the controller's state (3, 4 or 5), not the result status.
    state.Point(adresse, zapfstelle) = status;
    // KMX II acknowledgements always carry position "0000".
    state.SENDELISTE.Queue(FinishAcknowledgement(a, order, QStringLiteral("0000")));
    FContext.RefreshMatrix();
}
