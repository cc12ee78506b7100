#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "XmlJobEnv.h"

class TXmlExchange;
class TXmlMonitor;

enum TRequestSender
{
    _Seriell,
    _Mobidos
};

// One order request to the DMS's GetOrder service. Created on the main
// thread; the exchange runs asynchronously and the result is delivered on the
// main thread by one of the two signals. A transport failure delivers
// nothing. The job deletes itself when it is done.
class TXMLGetOrder : public QObject
{
    Q_OBJECT

public:
    explicit TXMLGetOrder(const TXmlJobEnv &env, QObject *parent = nullptr);
    ~TXMLGetOrder() override;

    // Address and point characters for the status texts of a serial request;
    // without them they follow from the numbers.
    void SetRequesterCharacters(QChar adr, QChar point);

    void StartGetOrder(int KMX, int Point, int Quality, const QString &Auftrag, const QString &Position,
        const QString &Werknummer, const QString &Url, const QString &Username, const QString &Passwort, double Menge,
        bool Debug, bool TEST, TRequestSender RequestFrom);

    bool Terminated() const { return FTerminated; }

signals:
    void XMLAuftragsFreigabeSenden(const QString &SENDEN, const QString &Debuganzeige);
    void XMLOrderRequestAnswerMobidos(const QString &Auftrag, const QString &Position, const QString &Werknummer,
        const QString &DebugStr, bool Freigabe);

private:
    void Run();
    void OnAnswer(const QString &text);
    void OnFailed(const QString &error);
    void Deliver();
    QString Prefix() const;
    QString Mid() const;

    TXmlJobEnv FEnv;
    TXmlMonitor *FMonitor = nullptr;
    TXmlExchange *FExchange = nullptr;
    QTimer Timer;
    bool FTerminated = false;

    QString FAuftrag;
    QString FAuftragWithoutLeadingZero;
    QString FPosition;
    QString FUrl;
    QString FWerknummer;
    QString FOrderItemId;
    QString FSparePart;
    QString FDealer, FRegion, FCountry;
    QString FSendeStr;
    QString FDebugStr;
    QString FUsername, FPassword;
    QChar FAdrChar, FPointChar;
    int FKmx = 0;
    int FPoint = 0;
    int FQuality = 0;
    double FMenge = 0.0;
    double FStocksOrder = 0.0;
    bool FDebug = false;
    bool FTest = false;
    bool FAuftragsfreigabe = false;
    TRequestSender FRequestFrom = _Seriell;
};

// Order number as the DMS knows it: trimmed, leading zeros removed (may be empty).
QString DmsOrderNumber(const QString &order);
