#pragma once

#include <QObject>
#include <QString>

#include "XmlConnection.h"
#include "XmlJobEnv.h"

class TXmlExchange;
class TConnectorMonitor;

enum TRequestSender
{
    _Seriell,
    _Mobidos
};

// One order request to the DMS's GetOrder service. Created on the main
// thread; the exchange runs asynchronously and the verdict is delivered on the
// main thread by Decided. A transport failure delivers nothing. The job
// deletes itself when it is done.
class TXmlOrderJob : public QObject
{
    Q_OBJECT

public:
    explicit TXmlOrderJob(const TXmlJobEnv &env, QObject *parent = nullptr);
    ~TXmlOrderJob() override;

    // The address and point characters of a point's request are those the
    // bus reported; without them they follow from the numbers.
    void StartGetOrder(const TOrderJobInput &input);

signals:
    void Decided(const TReleaseVerdict &verdict);

private:
    void Run();
    void OnAnswer(const QString &text);
    void OnFailed(const QString &error);
    void Deliver();
    QString Prefix() const;
    QString Mid() const;

    TXmlJobEnv FEnv;
    TConnectorMonitor *FMonitor = nullptr;
    TXmlExchange *FExchange = nullptr;

    TReleaseRequest FRequest;
    QString FAuftrag;
    QString FAuftragWithoutLeadingZero;
    QString FPosition;
    QString FUrl;
    QString FWerknummer;
    QString FOrderItemId;
    QString FSparePart;
    QString FDealer, FRegion, FCountry;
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
