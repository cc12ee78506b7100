#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTcpServer;
class QTcpSocket;

// A DMS web service on 127.0.0.1 that misbehaves on purpose. Each request is
// read completely; what follows depends on the mode. Every timer it starts is
// bounded and ends with the connection.
class THostileDms : public QObject
{
    Q_OBJECT

public:
    enum TMode
    {
        hmAnswer, // a well-formed HTTP answer with Body
        hmHang, // reads the request and never answers
        hmReset, // drops the connection as soon as the request is in
        hmSlow, // answers Body, but only after SlowMs
        hmTrickle, // sends the headers, then the body one byte per TrickleMs
        hmTruncated, // announces more body than it sends, then closes
        hmGarbage // answers bytes that are no HTTP at all
    };

    explicit THostileDms(QObject *parent = nullptr);

    bool Listen();
    QString Url() const;

    void SetMode(TMode mode) { FMode = mode; }
    void SetBody(const QByteArray &body) { FBody = body; }
    int Status = 200; // of the answers that have a status line
    int SlowMs = 1000;
    int TrickleMs = 100;
    int Requests() const { return FRequests; }

signals:
    void RequestReceived();

private:
    void Accept();
    void Read(QTcpSocket *socket);
    void Respond(QTcpSocket *socket);
    void Trickle(QTcpSocket *socket, qsizetype from);
    QByteArray Header(qsizetype length) const;

    QTcpServer *FServer = nullptr;
    TMode FMode = hmAnswer;
    QByteArray FBody;
    int FRequests = 0;
};
