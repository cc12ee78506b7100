/*
 * Hands out a copied body once: FPos only moves forward, and after the last byte readData returns
 * -1 as end of data.
 */
#include "OneShotUpload.h"

#include <algorithm>
#include <cstring>

TOneShotUpload::TOneShotUpload(const QByteArray &body, QObject *parent)
    : QIODevice(parent)
    , FBody(body)
{
    open(QIODevice::ReadOnly);
}

// The base class's own buffered count is added to the bytes not yet read.
qint64 TOneShotUpload::bytesAvailable() const { return FBody.size() - FPos + QIODevice::bytesAvailable(); }

qint64 TOneShotUpload::readData(char *data, qint64 maxSize)
{
    const qint64 count = std::min<qint64>(maxSize, FBody.size() - FPos);
    if (count <= 0)
        return -1;
    std::memcpy(data, FBody.constData() + FPos, static_cast<size_t>(count));
    FPos += count;
    return count;
}
