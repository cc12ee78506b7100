#pragma once

#include <QByteArray>
#include <QByteArrayView>

class QIODevice;

// Reads a text file line by line in pieces of a fixed size, so that a file of
// hundreds of megabytes never has to be in memory at once. Lines end at "\n";
// a "\r" before it is dropped. A last line without its line end is only
// handed out by TakeRest(). A line longer than the maximum is handed out cut
// to the maximum plus one character, so the caller still sees it is too long,
// and its rest is never held in memory.
class TLineReader
{
public:
    static constexpr qsizetype PIECE_SIZE = 1 << 20;
    static constexpr qsizetype MAX_LINE = 1 << 16;

    explicit TLineReader(QIODevice &device, qsizetype pieceSize = PIECE_SIZE, qsizetype maxLine = MAX_LINE);

    // The next complete line (valid until the next call). False at the end of
    // the device and after a read error.
    bool Next(QByteArrayView *line);
    // Once Next() returned false: what follows the last line end (empty when
    // the file ended with one). Valid until the next call.
    QByteArrayView TakeRest();
    bool Failed() const { return FFailed; }
    // Bytes of the device consumed so far.
    qint64 Position() const { return FConsumed; }

private:
    bool Fill();

    QIODevice &FDevice;
    qsizetype FPieceSize;
    qsizetype FMaxLine;
    QByteArray FBuffer;
    qsizetype FStart = 0;
    // Where the search for the next line end goes on.
    qsizetype FScan = 0;
    // Bytes of the current line dropped because it was too long.
    qint64 FDroppedOfLine = 0;
    qint64 FConsumed = 0;
    bool FAtEnd = false;
    bool FFailed = false;
};
