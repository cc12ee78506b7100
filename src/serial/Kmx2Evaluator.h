#pragma once

#include <QChar>
#include <QString>

struct TEvaluationContext;

// Evaluation of one KMX II point block ("t" telegram): release request,
// dispensing, end of dispensing. Called only when the point's state changed
// (or while it dispenses).
class TKmx2Evaluator
{
public:
    explicit TKmx2Evaluator(TEvaluationContext &context);

    // Telegramm: the 19 characters after the state digit. False with error
    // text when the block cannot be evaluated.
    bool EvaluateKmx2Point(const QString &Telegramm, const QString &Datum, const QString &Zeit, int Status, int Adresse,
        int Zapfstelle, QChar Geraetebuchstabe, QString *error);

private:
    void Idle(int adresse, int zapfstelle, QChar a);
    bool ReleaseRequest(
        const QString &order, const QString &quantity, int adresse, int zapfstelle, QChar a, QString *error);
    void Finish(const QString &order, const QString &quantity, const QString &op, const QString &datum,
        const QString &zeit, int status, int adresse, int zapfstelle, QChar a);
    // The record is stored: the end is acknowledged and the point takes it.
    void Acknowledge(QChar a, const QString &order, const QString &key, int status, int adresse, int zapfstelle);

    TEvaluationContext &FContext;
};
