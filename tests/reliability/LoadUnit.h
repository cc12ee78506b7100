#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTimer;
class TUnitEmulator;

// One LAN unit under load: asks for a release, reports the finished
// dispensing at once and, when the server acknowledges it with telegram 9
// status 3, starts the next one. Unanswered packets are repeated, as a real
// unit does, so a server that was away (killed, database locked) gets them
// again. Every loop is bounded: a unit stops after Dispensings() rounds or
// after MAX_REPEATS repetitions in all.
class TLoadUnit : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_REPEATS = 400;

    // index 0.. gives the unit the loopback address 127.0.1.<index + 1>.
    TLoadUnit(int index, quint16 serverPort, int dispensings, int repeatMs, QObject *parent = nullptr);

    bool Start();
    bool Done() const { return FRound >= FDispensings; }
    bool GaveUp() const { return FRepeats >= MAX_REPEATS; }
    int Dispensings() const { return FDispensings; }
    int Round() const { return FRound; }
    QString Werknummer() const;
    // Order number of a round, as sent and as it is stored.
    QString Order(int round) const;

    // Per order: finished packets sent and status-3 telegrams received.
    const QHash<QString, int> &FinishedSent() const { return FFinishedSent; }
    const QHash<QString, int> &Acknowledged() const { return FAcks; }
    int Repeats() const { return FRepeats; }

signals:
    void RoundDone();

private:
    enum TPhase
    {
        phRequest,
        phFinished
    };

    void SendCurrent();
    void OnTelegram(const QString &line);
    void Repeat();
    void Next();

    int FIndex;
    quint16 FServerPort;
    int FDispensings;
    TUnitEmulator *FEmulator = nullptr;
    QTimer *FRepeatTimer = nullptr;
    TPhase FPhase = phRequest;
    int FRound = 0;
    int FRepeats = 0;
    QHash<QString, int> FFinishedSent;
    QHash<QString, int> FAcks;
};
