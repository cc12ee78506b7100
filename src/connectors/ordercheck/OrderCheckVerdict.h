#pragma once

#include <QObject>
#include <QString>

#include "XMLGetOrder.h"
#include "XmlDat.h"

class TFormVerbindung;
class TNetworkUnits;

// Leading "0" characters and then leading blanks removed, each while more
// than one character is left: the form the DMSs know an order by.
QString NormalizeOrder(const QString &order);

// Who asked for a release and for which order position.
struct TCheckRequester
{
    TRequestSender Sender = _Seriell;
    int Kmx = 0; // address number 1..36 (serial)
    int Point = 0; // point number 1..10 (serial)
    QChar AdrChar; // as the bus reported it; derived from Kmx when null
    QChar PointChar; // as the bus reported it; derived from Point when null
    QString Werknummer; // unit serial number (network)
    QString Order; // normalised order number
    int Position = 0;

    QString Auftrag() const; // order left-filled with "0" to 11 characters
    QString PositionText() const; // at least four digits
    QString Section() const; // xml.dat section of the requester
};

// The answer to one release question as the bus or the unit gets it.
struct TCheckVerdict
{
    bool Freigabe = false;
    QString SendeStr; // serial: the release telegram
    QString DebugStr; // "ADR [..][..] = ..."
};

TCheckVerdict MakeCheckVerdict(const TCheckRequester &requester, bool released);

// Finishes a check: a release first stores the order item in "xml.dat" for
// the later record (a failed write refuses the order), then the verdict goes
// to the bus or to the unit on the main thread.
class TOrderCheckRelay : public QObject
{
    Q_OBJECT

public:
    explicit TOrderCheckRelay(const QString &settingsFolder, QObject *parent = nullptr);

    TCheckVerdict Deliver(const TCheckRequester &requester, bool released, const TXmlDatEntry &entry);

    void AttachSerialLink(TFormVerbindung &link);
    void AttachNetworkUnits(TNetworkUnits &units);

    const TXmlDat &XmlDat() const { return FXmlDat; }

signals:
    void XMLAuftragsFreigabeSenden(const QString &SENDEN, const QString &Debuganzeige);
    void XMLOrderRequestAnswerMobidos(const QString &Auftrag, const QString &Position, const QString &Werknummer,
        const QString &DebugStr, bool Freigabe);
    // The xml.dat write failed; the order was refused.
    void XmlDatFailed(const QString &error);

private:
    TXmlDat FXmlDat;
};
