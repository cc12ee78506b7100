/*
 * Runs the web interface's listener and turns each HTTP request into the form TWebApi handles.
 * Start reads the config, asks DecideListen whether listening is allowed and builds a plain or TLS
 * listener bounded to MAX_CONNECTIONS. Only after listen succeeds does it create the API, bind the
 * listener and record the URL; once that has happened, a later Start returns true at once.
 * handleRequest refuses oversized bodies, copies the request and passes it on with a reply
 * function that writes only to a socket that is still connected.
 */
#include "WebServer.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QLoggingCategory>
#include <QPointer>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>

#include "AppContext.h"
#include "BoundedServer.h"
#include "ConnectionGuard.h"
#include "Hub.h"
#include "Logger.h"
#include "WebApi.h"
#include "WebHttp.h"

// The service's journal (and the window program's console) shows where the
// interface is, or why it is not there, even when the log file is off.
Q_LOGGING_CATEGORY(lcWeb, "tarvex.web")

// The pages live in a static library: their resources are registered by hand,
// or the linker leaves them out. Outside any namespace, as the macro needs.
static void InitPages() { Q_INIT_RESOURCE(web); }

namespace {

// Gives the request method as text for routing; any method not listed becomes "OTHER".
QByteArray MethodText(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    default:
        break;
    }
    return "OTHER";
}

// Marks the socket as answered for the connection guard before writing. With Close set,
// disconnectFromHost closes the connection after the written data has gone out.
void Write(QTcpSocket *socket, const TWebReply &reply)
{
    TConnectionGuard::MarkAnswered(socket);
    socket->write(SerializeReply(reply));
    if (reply.Close)
        socket->disconnectFromHost();
}

// A PEM key does not tell QSslKey its algorithm, so RSA, EC and DSA are tried in turn and the
// first non-null key is used. If none parses, the key is null and CreateListener refuses it.
QSslKey ReadKey(const QByteArray &pem)
{
    for (QSsl::KeyAlgorithm algorithm : { QSsl::Rsa, QSsl::Ec, QSsl::Dsa }) {
        const QSslKey key(pem, algorithm, QSsl::Pem);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

TWebServer::TWebServer(THub &hub, QObject *parent)
    : QAbstractHttpServer(parent)
    , FHub(hub)
{
    InitPages();
}

TWebServer::~TWebServer() = default;

// Returns 0 until Start succeeds; afterwards, the port actually bound, which differs from the
// configured one when that is 0.
quint16 TWebServer::Port() const { return FServer ? FServer->serverPort() : 0; }

QTcpServer *TWebServer::CreateListener(const TWebConfig &config, QString *error)
{
    if (!config.Https())
        return new TBoundedTcpServer(MAX_CONNECTIONS, this);
    QFile certFile(config.CertFile);
    QFile keyFile(config.KeyFile);
    if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("cannot read [WEB] CertFile or KeyFile");
        return nullptr;
    }
    const QList<QSslCertificate> chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey key = ReadKey(keyFile.readAll());
    if (chain.isEmpty() || key.isNull()) {
        *error = QStringLiteral("[WEB] CertFile or KeyFile holds no PEM certificate or key");
        return nullptr;
    }
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificateChain(chain);
    ssl.setPrivateKey(key);
    ssl.setProtocol(QSsl::SecureProtocols);
    auto *server = new TBoundedSslServer(MAX_CONNECTIONS, this);
    server->setSslConfiguration(ssl);
    return server;
}

bool TWebServer::Start()
{
    if (FServer)
        return true;
    TLogger &logger = FHub.Context().Logger();
    const auto refuse = [&logger](const QString &why) {
        const QString text = QStringLiteral("web interface not started: ") + why;
        logger.Warning(text);
        qCWarning(lcWeb).noquote() << text;
        return false;
    };
    // A disabled interface returns false without any warning, unlike the refusals below.
    const TWebConfig config = TWebConfig::Read(FHub.Context().Ini());
    if (!config.Enabled)
        return false;
    const TListenDecision decision = DecideListen(config);
    if (!decision.Allowed)
        return refuse(decision.Reason);
    QString error;
    QTcpServer *server = CreateListener(config, &error);
    if (server == nullptr)
        return refuse(error);
    const QHostAddress address(config.Address);
    // Connections accepted by the kernel but not yet taken over by the HTTP
    // server count as pending; beyond this number the listener stops
    // accepting, and a burst of browsers would wait instead of getting an
    // answer (or the 503 the guard gives beyond the bound).
    server->setMaxPendingConnections(MAX_CONNECTIONS + 1);
    server->setListenBacklogSize(MAX_CONNECTIONS + 1);
    if (!server->listen(address, config.Port)) {
        const QString why = QStringLiteral("cannot listen on %1:%2: %3")
                                .arg(config.Address)
                                .arg(config.Port)
                                .arg(server->errorString());
        // The listener is deleted and FServer stays null, so a later Start begins from scratch.
        delete server;
        return refuse(why);
    }
    // Made only once listening works, so a refused Start leaves no API behind.
    FApi = new TWebApi(FHub, config.Https(), this);
    bind(server);
    FServer = server;
    const QString host = address.protocol() == QAbstractSocket::IPv6Protocol
        ? QLatin1Char('[') + config.Address + QLatin1Char(']')
        : config.Address;
    FUrl = QStringLiteral("%1://%2:%3/")
               .arg(config.Https() ? QStringLiteral("https") : QStringLiteral("http"), host)
               .arg(server->serverPort());
    logger.Info(QStringLiteral("web interface serving on ") + FUrl);
    qCInfo(lcWeb).noquote() << "web interface serving on" << FUrl;
    return true;
}

bool TWebServer::handleRequest(const QHttpServerRequest &request, QTcpSocket *socket)
{
    // Checked before anything is copied; the 413 reply also closes the connection.
    if (request.body().size() > MAX_BODY) {
        TWebReply reply = TWebReply::Error(413, QStringLiteral("the body is larger than 64 KB"));
        reply.Close = true;
        Write(socket, reply);
        return true;
    }
    TWebRequest copy;
    copy.Method = MethodText(request.method());
    copy.Path = request.url().path();
    copy.Query = request.query();
    // Header names are lower-cased, so the API sees one spelling.
    for (const auto &[name, value] : request.headers())
        copy.Headers.append({ name.toLower(), value });
    copy.Body = request.body();
    copy.Peer = socket->peerAddress();
    const QPointer<QTcpSocket> guard(socket);
    FApi->Handle(copy, socket, [guard](const TWebReply &reply) {
        // A socket that closed meanwhile gets nothing.
        if (guard && guard->state() == QAbstractSocket::ConnectedState)
            Write(guard, reply);
    });
    // Tells the base server the request is taken, even when the API answers later through the
    // reply function.
    return true;
}

void TWebServer::missingHandler(const QHttpServerRequest &, QTcpSocket *socket)
{
    Write(socket, TWebReply::Error(404, QStringLiteral("not found")));
}
