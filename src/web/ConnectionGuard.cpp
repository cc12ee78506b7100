#include "ConnectionGuard.h"

#include <QTcpSocket>

#include "WebHttp.h"

namespace {
const char *const RECEIVED = "tvxReceived";
const char *const REFUSED = "tvxRefused";
} // namespace

TConnectionGuard::TConnectionGuard(int maxConnections, bool plainRefusal)
    : FMax(maxConnections)
    , FPlainRefusal(plainRefusal)
{
}

bool TConnectionGuard::Admit(qintptr handle)
{
    if (FLive.size() < FMax)
        return true;
    auto *socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        socket->deleteLater();
        return false;
    }
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    if (!FPlainRefusal) {
        socket->abort();
        socket->deleteLater();
        return false;
    }
    TWebReply reply = TWebReply::Error(503, QStringLiteral("too many connections"));
    reply.Close = true;
    socket->write(SerializeReply(reply));
    socket->disconnectFromHost();
    return false;
}

QTcpSocket *TConnectionGuard::Track(QTcpSocket *socket)
{
    if (socket == nullptr)
        return nullptr;
    FLive.insert(socket);
    // Answers and live events are small and go out at once: without this, an
    // answer on a kept-alive connection waits for the acknowledgement of the
    // one before it, which the browser delays by up to 40 ms.
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const auto release = [this, socket] { FLive.remove(socket); };
    connect(socket, &QTcpSocket::disconnected, this, release);
    connect(socket, &QObject::destroyed, this, release);
    // Connected before the HTTP server connects its own reader, so this sees
    // each piece of data first.
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Measure(socket); });
    return socket;
}

void TConnectionGuard::MarkAnswered(QTcpSocket *socket) { socket->setProperty(RECEIVED, 0); }

void TConnectionGuard::Measure(QTcpSocket *socket)
{
    if (socket->property(REFUSED).toBool()) {
        socket->readAll();
        return;
    }
    const qint64 received = socket->property(RECEIVED).toLongLong() + socket->bytesAvailable();
    socket->setProperty(RECEIVED, received);
    if (received <= MAX_REQUEST_BYTES)
        return;
    // Nothing of it reaches the parser.
    socket->readAll();
    socket->setProperty(REFUSED, true);
    TWebReply reply = TWebReply::Error(413, QStringLiteral("the request is larger than 64 KB"));
    reply.Close = true;
    socket->write(SerializeReply(reply));
    socket->disconnectFromHost();
}
