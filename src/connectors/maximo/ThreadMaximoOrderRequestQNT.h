#pragma once

#include <QObject>
#include <QString>

#include "MaximoJobEnv.h"
#include "XMLGetOrder.h" // TRequestSender

class TXmlMonitor;
struct THttpReply;

// One work-order check at Maximo before a release. Runs asynchronously on the
// main thread; the verdict leaves through one of the two answer signals.
// Without an answer (transport error, HTTP error, unreadable document) no
// verdict is delivered and the requester's own time-out applies. Ended is
// emitted in every case; the job deletes itself afterwards.
class TMaximoOrderRequestQNT : public QObject
{
    Q_OBJECT

public:
    explicit TMaximoOrderRequestQNT(const TMaximoJobEnv &env, QObject *parent = nullptr);
    ~TMaximoOrderRequestQNT() override;

    // Address and point characters of a serial request as the bus knows
    // them; without them they follow from the numbers.
    void SetRequesterCharacters(QChar adr, QChar point);

    void SetRequestData(int KMX, int Point, const QString &Ordernumber, const QString &Orderposition,
        const QString &SiteID, const QString &Werknummer, const QString &Url, const QString &Username,
        const QString &Pwd, bool Debug, bool Test, TRequestSender RequestFrom);

signals:
    void XMLAuftragsFreigabeSenden(const QString &SENDEN, const QString &Debuganzeige);
    void XMLOrderRequestAnswerMobidos(const QString &Auftrag, const QString &Position, const QString &Werknummer,
        const QString &StatusText, bool Freigabe);
    void Ended();

private:
    void Execute();
    void OnReply(const THttpReply &reply);
    void Evaluate(const QByteArray &answer);
    QString Prefix() const;
    void End();

    TMaximoJobEnv FEnv;
    TXmlMonitor *FMonitor = nullptr;
    int FKMX = 0;
    int FPoint = 0;
    QChar FAdrChar, FPointChar;
    QString FOrdernumber;
    QString FOrderposition;
    QString FSiteID;
    QString FUnitOrdernumber;
    QString FUrl, FUsername, FPasswort;
    QString FWerknummer;
    bool FDebug = false;
    bool FTest = false;
    bool FAuftragsfreigabe = false;
    QString FDebugMessage;
    QString FSenden;
    TRequestSender FRequestFrom = _Seriell;
};
