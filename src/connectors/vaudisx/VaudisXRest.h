#pragma once

#include <functional>

#include <QObject>

#include "HttpJob.h"
#include "VaudisXRequest.h"

class TConnectorNetwork;

// One signed GET against the VaudisX REST interface, asynchronous on the
// main thread. A transport error or an HTTP error status arrives as a reply
// without Ok.
class TVaudisXRest : public QObject
{
    Q_OBJECT

public:
    using TDone = std::function<void(const THttpReply &reply)>;

    explicit TVaudisXRest(TConnectorNetwork &network, QObject *parent = nullptr);

    // Seconds since 1970 (UTC) and the nonce of the next request; fixed in tests.
    void SetClock(std::function<qint64()> clock) { FClock = std::move(clock); }
    void SetNonce(std::function<QString()> nonce) { FNonce = std::move(nonce); }
    void SetTimeoutMs(int ms) { FTimeoutMs = ms; }

    void Get(const TVaudisXLogin &login, const QString &object, const QString &data, TDone done);

signals:
    void Log(const QString &text);

private:
    TConnectorNetwork &FNetwork;
    std::function<qint64()> FClock;
    std::function<QString()> FNonce;
    int FTimeoutMs = 20000;
};
