#pragma once

#include "RamsoThreadBasic.h"

enum TRequestFrom
{
    rfSeriell,
    rfMobidos
};

// One RAMOS order check. The verdict goes to the bus through
// XMLAuftragsFreigabeSenden, or to a unit through
// XMLOrderRequestAnswerMobidos when a unit asked.
class TRamsoThreadOrderRequest : public TRamsoThreadBasic
{
    Q_OBJECT

public:
    TRamsoThreadOrderRequest(const TRamsoJobEnv &env, const QString &Url, const QString &Username, const QString &Pwd,
        const QString &Company, const QString &Branch, const QString &Stock, int KMX, int Point,
        const QString &Ordernumber, const QString &Orderposition, QObject *parent = nullptr);

    // Characters of a serial requester as the bus knows them.
    void SetRequesterCharacters(QChar adr, QChar point);
    // A unit asks: its serial number receives the verdict.
    void SetUnit(const QString &Werknummer);

signals:
    void XMLAuftragsFreigabeSenden(const QString &SENDEN, const QString &Debuganzeige);
    void XMLOrderRequestAnswerMobidos(const QString &Auftrag, const QString &Position, const QString &Werknummer,
        const QString &StatusText, bool Freigabe);

protected:
    void Execute() override;
    void OnAnswer(const QByteArray &body) override;

private:
    int FKMX;
    int FPoint;
    QChar FAdrChar, FPointChar;
    QString FOrdernumber;
    QString FOrdernumber11;
    QString FPosition;
    QString FWerknummer;
    QString FSenden;
    QString FAusgabe;
    TRequestFrom FRequestFrom = rfSeriell;
};
