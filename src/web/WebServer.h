#pragma once

#include <QAbstractHttpServer>
#include <QPointer>
#include <QTcpServer>

#include "WebConfig.h"

class THub;
class TWebApi;

// The web interface's HTTP(S) server in the hub's process, a view beside the
// window: it reads and changes the program only through the hub. It serves
// when [WEB] Enabled is set, on [WEB] Address and Port, over HTTPS when
// CertFile and KeyFile are set; plain HTTP only on a loopback address unless
// [WEB] AllowPlainOnNetwork says otherwise. Bodies over MAX_BODY are refused
// with 413, connections beyond MAX_CONNECTIONS with 503.
class TWebServer : public QAbstractHttpServer
{
    Q_OBJECT

public:
    static constexpr qsizetype MAX_BODY = 64 * 1024;
    // Fifty browsers of a workshop, each holding its live stream and making
    // a request beside it, with room to spare.
    static constexpr int MAX_CONNECTIONS = 128;

    explicit TWebServer(THub &hub, QObject *parent = nullptr);
    ~TWebServer() override;

    // Reads [WEB] and listens when it is enabled and allowed; logs the URL it
    // serves on, or why it does not serve. False when it does not serve.
    bool Start();
    bool Serving() const { return FServer != nullptr; }
    quint16 Port() const;
    QString Url() const { return FUrl; }
    // For the tests: the API behind the server.
    TWebApi *Api() const { return FApi; }

protected:
    bool handleRequest(const QHttpServerRequest &request, QTcpSocket *socket) override;
    void missingHandler(const QHttpServerRequest &request, QTcpSocket *socket) override;

private:
    QTcpServer *CreateListener(const TWebConfig &config, QString *error);

    THub &FHub;
    TWebApi *FApi = nullptr;
    QPointer<QTcpServer> FServer;
    QString FUrl;
};
