/*
 * A round-robin retry queue: each take re-appends the item until it has gone out MAX_TRIES times;
 * acknowledgements remove by address.
 */
#include "SendQueue.h"

QString TSendQueue::TakeNext()
{
    if (FItems.isEmpty())
        return QString();
    TSendItem item = FItems.takeFirst();
    if (item.Tries + 1 < MAX_TRIES)
        FItems.append(TSendItem { item.Payload, item.Tries + 1 });
    return item.Payload;
}

void TSendQueue::RemoveAddress(QChar address)
{
    FItems.removeIf(
        [address](const TSendItem &item) { return !item.Payload.isEmpty() && item.Payload.at(0) == address; });
}
