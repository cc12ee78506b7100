#include "OrderCheckVerdict.h"

#include "FrmVerbindung.h"
#include "NetworkRelease.h"
#include "NetworkUnits.h"
#include "UnitComDecoder.h"

QString NormalizeOrder(const QString &order)
{
    QString text = order;
    DeleteLeadingSign(QLatin1Char('0'), text);
    DeleteLeadingSign(QLatin1Char(' '), text);
    return text;
}

QString TCheckRequester::Auftrag() const { return PadLeft(Order, 11, QLatin1Char('0')); }

QString TCheckRequester::PositionText() const { return PadLeft(QString::number(Position), 4, QLatin1Char('0')); }

QString TCheckRequester::Section() const
{
    if (Sender == _Mobidos)
        return Werknummer;
    return TXmlDat::SerialSection(Kmx, Point);
}

TCheckVerdict MakeCheckVerdict(const TCheckRequester &requester, bool released)
{
    TCheckVerdict verdict;
    verdict.Freigabe = released;
    const QString reason = released ? QStringLiteral("XML Order Check OK") : QStringLiteral("Error xml.dat");
    if (requester.Sender == _Mobidos) {
        verdict.DebugStr = QStringLiteral("ADR [") + requester.Werknummer + QStringLiteral("][1] = ") + reason;
        return verdict;
    }
    const QChar adr = requester.AdrChar.isNull() ? AddressChar(requester.Kmx) : requester.AdrChar;
    const QChar point = requester.PointChar.isNull() ? PointChar(requester.Point) : requester.PointChar;
    verdict.DebugStr = QStringLiteral("ADR [") + adr + QStringLiteral("][") + point + QStringLiteral("] = ") + reason;
    verdict.SendeStr = ReleaseTelegram(adr, requester.Auftrag(), released, requester.PositionText());
    return verdict;
}

TOrderCheckRelay::TOrderCheckRelay(const QString &settingsFolder, QObject *parent)
    : QObject(parent)
    , FXmlDat(settingsFolder)
{
}

TCheckVerdict TOrderCheckRelay::Deliver(const TCheckRequester &requester, bool released, const TXmlDatEntry &entry)
{
    bool ok = released;
    if (released) {
        // An address outside the bus has no section and no telegram.
        const bool serialValid = requester.Sender == _Mobidos
            || (requester.Kmx >= 1 && requester.Kmx <= 36 && requester.Point >= 1 && requester.Point <= 10);
        QString error;
        if (!serialValid || !FXmlDat.Write(requester.Section(), entry, &error)) {
            ok = false;
            emit XmlDatFailed(error.isEmpty() ? QStringLiteral("xml.dat: requester outside the bus") : error);
        }
    }
    const TCheckVerdict verdict = MakeCheckVerdict(requester, ok);
    if (requester.Sender == _Mobidos)
        emit XMLOrderRequestAnswerMobidos(
            requester.Auftrag(), requester.PositionText(), requester.Werknummer, verdict.DebugStr, verdict.Freigabe);
    else
        emit XMLAuftragsFreigabeSenden(verdict.SendeStr, verdict.DebugStr);
    return verdict;
}

void TOrderCheckRelay::AttachSerialLink(TFormVerbindung &link)
{
    connect(this, &TOrderCheckRelay::XMLAuftragsFreigabeSenden, &link, &TFormVerbindung::XMLAuftragsFreigabeSenden);
}

void TOrderCheckRelay::AttachNetworkUnits(TNetworkUnits &units)
{
    connect(this, &TOrderCheckRelay::XMLOrderRequestAnswerMobidos, &units.Release(),
        &TNetworkRelease::XMLOrderRequestAnswerMobidos);
}
