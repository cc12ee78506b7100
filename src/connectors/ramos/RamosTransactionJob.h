#pragma once

#include "RamosJob.h"

// What one transmission takes: the RAMOS access values in effect and the
// stored record's ID and attempt count.
struct TRamosTransactionInput
{
    QString Url, Username, Pwd, Company, Branch, Stock;
    int Id = 0;
    int Counter = 0;
};

// The transmission of one stored dispensing to RAMOS. Each answer counts as
// an attempt: "d" on status code 0, "?" after the fourth failed one, "+"
// (sent again by the timer) before. Without an answer the record stays as
// it is.
class TRamosTransactionJob : public TRamosJob
{
    Q_OBJECT

public:
    TRamosTransactionJob(const TRamosJobEnv &env, const TRamosTransactionInput &input, QObject *parent = nullptr);

    int Id() const { return FID; }

signals:
    void RecordsChanged();

protected:
    void Execute() override;
    void OnAnswer(const QByteArray &body) override;

private:
    bool Update(const QString &xml, const QString &region);

    int FID;
    int FCounter;
};
