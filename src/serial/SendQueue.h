#pragma once

#include <QList>
#include <QString>

// One answer telegram waiting for the bus: the payload between the frame
// characters, and how often it has gone out.
struct TSendItem
{
    QString Payload;
    int Tries = 0;

    bool operator==(const TSendItem &other) const = default;
};

// The answers to the controllers ("SENDELISTE"). An answer goes out at most
// MAX_TRIES times, interleaved with the others, until the controller
// acknowledges it: a controller that missed one frame gets it again on the
// next pass, and one that is gone does not block the queue for good.
class TSendQueue
{
public:
    static constexpr int MAX_TRIES = 3;

    void Queue(const QString &payload) { FItems.append(TSendItem { payload, 0 }); }
    bool IsEmpty() const { return FItems.isEmpty(); }
    qsizetype Size() const { return FItems.size(); }
    const QList<TSendItem> &Items() const { return FItems; }

    // Takes the first item and returns its payload; the item goes back to
    // the end of the queue with one more try unless that was its last.
    QString TakeNext();
    // The controller acknowledged ("f" or "l"): every answer to that
    // address is done.
    void RemoveAddress(QChar address);

private:
    QList<TSendItem> FItems;
};
