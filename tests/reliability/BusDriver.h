#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QTimer;
class TKmxBus;

// Drives point 1 of every emulated controller through dispensing rounds: a
// release request with a new order, the dispensing the controller starts on
// the "F" telegram, its end report, and the next round once the engine has
// acknowledged the end with "L". Bounded by the number of rounds.
class TBusDriver : public QObject
{
    Q_OBJECT

public:
    static constexpr int ADDRESS_COUNT = 36;

    TBusDriver(TKmxBus &bus, int controllers, int rounds, QObject *parent = nullptr);

    void Start();
    bool Done() const;
    int Controllers() const { return FControllers; }
    int Rounds() const { return FRounds; }
    // Order number of a round at an address index, 11 characters as sent;
    // without its leading zeros as stored.
    static QString Order(int addressIndex, int round);
    static QString StoredOrder(int addressIndex, int round);

    // Per stored order number: "L" telegrams the engine sent.
    const QHash<QString, int> &Acknowledged() const { return FAcks; }
    // End reports that were acknowledged (one per completed round).
    int Completed() const;

private:
    void Step();
    void OnTelegram(const QString &payload);

    TKmxBus &FBus;
    int FControllers;
    int FRounds;
    QTimer *FTimer = nullptr;
    QHash<QChar, int> FRoundOf;
    QHash<QString, int> FAcks;
};
