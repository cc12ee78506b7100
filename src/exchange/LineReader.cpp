#include "LineReader.h"

#include <algorithm>

#include <QIODevice>

TLineReader::TLineReader(QIODevice &device, qsizetype pieceSize, qsizetype maxLine)
    : FDevice(device)
    , FPieceSize(pieceSize)
    , FMaxLine(maxLine)
{
}

bool TLineReader::Fill()
{
    if (FAtEnd || FFailed)
        return false;
    // Keep the unread tail and append the next piece behind it.
    FBuffer.remove(0, FStart);
    FScan -= FStart;
    FStart = 0;
    const qsizetype old = FBuffer.size();
    FBuffer.resize(old + FPieceSize);
    const qint64 read = FDevice.read(FBuffer.data() + old, FPieceSize);
    if (read < 0) {
        FFailed = true;
        FBuffer.resize(old);
        return false;
    }
    FBuffer.resize(old + read);
    if (read == 0)
        FAtEnd = true;
    return read > 0;
}

bool TLineReader::Next(QByteArrayView *line)
{
    for (;;) {
        const qsizetype end = FBuffer.indexOf('\n', FScan);
        if (end >= 0) {
            qsizetype length = end - FStart;
            if (FDroppedOfLine == 0 && length > 0 && FBuffer.at(end - 1) == '\r')
                --length;
            *line = QByteArrayView(FBuffer.constData() + FStart, std::min(length, FMaxLine + 1));
            FConsumed += end + 1 - FStart + FDroppedOfLine;
            FDroppedOfLine = 0;
            FStart = end + 1;
            FScan = FStart;
            return true;
        }
        // A line beyond the maximum keeps only its head.
        if (FBuffer.size() - FStart > FMaxLine + 1) {
            const qsizetype keep = FStart + FMaxLine + 1;
            FDroppedOfLine += FBuffer.size() - keep;
            FBuffer.truncate(keep);
        }
        FScan = FBuffer.size();
        if (!Fill())
            return false;
    }
}

QByteArrayView TLineReader::TakeRest()
{
    // Next() returned false only at the end of the device: the buffer holds
    // what follows the last line end.
    QByteArrayView rest(FBuffer.constData() + FStart, std::min(FBuffer.size() - FStart, FMaxLine + 1));
    FConsumed += FBuffer.size() - FStart + FDroppedOfLine;
    FDroppedOfLine = 0;
    FStart = FBuffer.size();
    FScan = FStart;
    if (rest.endsWith('\r'))
        rest.chop(1);
    return rest;
}
