#pragma once

#include "RamosJob.h"
#include "RamosSettings.h"
#include "ReleaseRequest.h"

enum TRequestFrom
{
    rfSeriell,
    rfMobidos
};

// What a RAMOS order check needs: the question and the access data.
struct TRamosOrderInput
{
    TReleaseRequest Request;
    TRamosSettings Access;
};

// One RAMOS order check; the verdict leaves through Decided. The address and
// point characters of a point's request are those the bus reported; without
// them they follow from the numbers.
class TRamosOrderJob : public TRamosJob
{
    Q_OBJECT

public:
    TRamosOrderJob(const TRamosJobEnv &env, const TRamosOrderInput &input, QObject *parent = nullptr);

signals:
    void Decided(const TReleaseVerdict &verdict);

protected:
    void Execute() override;
    void OnAnswer(const QByteArray &body) override;

private:
    int FKMX = 0;
    int FPoint = 0;
    QChar FAdrChar, FPointChar;
    QString FOrdernumber;
    QString FOrdernumber11;
    QString FPosition;
    QString FWerknummer;
    TReleaseRequest FRequest;
    QString FAusgabe;
    TRequestFrom FRequestFrom = rfSeriell;
};
