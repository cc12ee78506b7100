#pragma once

#include <QChar>
#include <QString>

struct TEvaluationContext;

// Evaluation of one KMX III record ("i" telegram). Records are evaluated on
// every telegram that carries them; a repeated end report is dropped by the
// result capture's duplicate check.
class TKmx3Evaluator
{
public:
    explicit TKmx3Evaluator(TEvaluationContext &context);

    // False with error text when the record cannot be evaluated; the caller
    // then stops evaluating the rest of the telegram.
    bool EvaluateKmx3Record(QChar cAdresse, QChar cAbgabestelle, int bAbgabestatus, int bAdresse, int bAbgabestelle,
        const QString &sAuftragsnummer, const QString &sPosition, const QString &sMenge, const QString &sBediener,
        const QString &sDatum, const QString &sZeit, QString *error);

private:
    void ReleaseRequest(QChar a, QChar p, int adr, int point, const QString &order, const QString &position,
        double liter, double requestedSum, const QString &storedOrder);

    TEvaluationContext &FContext;
};
