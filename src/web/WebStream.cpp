#include "WebStream.h"

#include <QObject>
#include <QTcpSocket>

#include "ConnectionGuard.h"

namespace {

// Lives on the socket until the body is out or the socket is gone.
class TStreamWriter : public QObject
{
public:
    TStreamWriter(QTcpSocket *socket, QByteArray body, bool close)
        : QObject(socket)
        , FSocket(socket)
        , FBody(std::move(body))
        , FClose(close)
    {
        connect(socket, &QTcpSocket::bytesWritten, this, [this] { More(); });
        connect(socket, &QTcpSocket::disconnected, this, [this] { deleteLater(); });
    }

    void More()
    {
        while (FOffset < FBody.size() && FSocket->bytesToWrite() < TWebStream::PART_BYTES) {
            const qint64 part = std::min<qint64>(TWebStream::PART_BYTES, FBody.size() - FOffset);
            FSocket->write(FBody.constData() + FOffset, part);
            FOffset += part;
        }
        if (FOffset < FBody.size())
            return;
        if (FClose)
            FSocket->disconnectFromHost();
        deleteLater();
        // Nothing more to do when the last bytes drain.
        disconnect(FSocket, nullptr, this, nullptr);
    }

private:
    QTcpSocket *FSocket;
    QByteArray FBody;
    qint64 FOffset = 0;
    bool FClose;
};

} // namespace

void TWebStream::Write(QTcpSocket *socket, const TWebReply &reply)
{
    TWebReply head = reply;
    head.Body.clear();
    QByteArray text = SerializeReply(head);
    // The head states the length of the body that follows.
    const QByteArray empty = "Content-Length: 0\r\n";
    const qsizetype at = text.indexOf(empty);
    if (at >= 0)
        text.replace(at, empty.size(), "Content-Length: " + QByteArray::number(reply.Body.size()) + "\r\n");
    TConnectionGuard::MarkAnswered(socket);
    socket->write(text);
    auto *writer = new TStreamWriter(socket, reply.Body, reply.Close);
    writer->More();
}
