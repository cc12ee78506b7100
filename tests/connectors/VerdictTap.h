#pragma once

#include <QObject>

#include "ReleaseAnswer.h"
#include "ReleaseService.h"

// What the bus and a unit make of a connector's verdicts, as signals a test
// can spy on: the release telegram the bus answers with and its status text,
// and the order, position, serial number, status text and release a unit's
// telegram 9 is sent with.
class TVerdictTap : public QObject, public TVerdictSink
{
    Q_OBJECT

public:
    void ApplyVerdict(const TReleaseVerdict &verdict) override
    {
        if (verdict.IsForUnit()) {
            emit UnitAnswered(verdict.AnswerOrder(), verdict.AnswerPosition(), verdict.Request.Requester.Werknummer,
                verdict.StatusText, verdict.Released);
            return;
        }
        emit PointAnswered(ReleaseAnswer(verdict), verdict.StatusText);
    }

signals:
    void PointAnswered(const QString &SENDEN, const QString &Debuganzeige);
    void UnitAnswered(const QString &Auftrag, const QString &Position, const QString &Werknummer,
        const QString &StatusText, bool Freigabe);
};
