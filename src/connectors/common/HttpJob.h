#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkReply;
class QTimer;
class TConnectorNetwork;

struct THttpRequest
{
    QByteArray Method = "POST"; // "POST" or "GET"
    QUrl Url;
    QByteArray Body;
    QList<QPair<QByteArray, QByteArray>> Headers;
    QString Username;
    QString Password;
    int TimeoutMs = 20000; // guard: the whole transfer must end within this time
    // The guard bounds each phase on its own instead: the connection with its
    // TLS handshake, the sending of the request and the answer (from the
    // request's last byte to the answer's last byte) each get TimeoutMs.
    bool TimeoutEachPhase = false;
};

struct THttpReply
{
    bool Ok = false; // the server answered (any HTTP status)
    int Status = 0;
    QByteArray Body;
    QString Error; // transport error text, free of credentials
};

Q_DECLARE_METATYPE(THttpReply)

// One asynchronous HTTP exchange. Finished is emitted exactly once, on the
// thread that started the job; the job deletes itself afterwards.
class THttpJob : public QObject
{
    Q_OBJECT

public:
    explicit THttpJob(QObject *parent = nullptr);

    void Start(TConnectorNetwork &network, const THttpRequest &request);

signals:
    void Finished(const THttpReply &reply);

private:
    void Finish(const THttpReply &reply);
    void OnReplyFinished();
    // Phase-bound guard: a new phase starts the guard again.
    void EnterPhase(int phase);

    QPointer<QNetworkReply> FReply;
    QString FSslErrors;
    QTimer *FGuard = nullptr;
    int FPhase = 0;
    bool FDone = false;
};
