/*
 * Provides local HTTP and HTTPS endpoints and the certificates for them in the connector tests.
 * Listen chooses between a plain QTcpServer, a QSslServer and TDelayedTlsServer, which delays the
 * handshake or demands a client certificate. Every server feeds Accept, which hands each socket to
 * Read. Read buffers bytes per socket until the headers and the Content-Length body have arrived,
 * records the request, signals it, then answers, stays silent or hangs up as the public fields
 * say. TTestPki makes the keys and certificates with the openssl command in its own temporary
 * folder. Create must run before CreateClients, because the client certificates are signed with
 * the CA keys that Create writes.
 */
#pragma once

#include <functional>

#include <QFile>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

// A TLS server whose handshake starts a while after the connection is
// accepted (a slow or far endpoint) and that may ask for a client
// certificate issued by a given CA.
class TDelayedTlsServer : public QTcpServer
{
public:
    using QTcpServer::QTcpServer;

    // Set by the owner before listening; each accepted socket gets a copy.
    QSslConfiguration Ssl;
    int HandshakeDelayMs = 0;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        // Parented to the server, so a socket whose handshake never finishes is still deleted with
        // it.
        auto *socket = new QSslSocket(this);
        // If the descriptor cannot be adopted, the connection is simply dropped.
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        socket->setSslConfiguration(Ssl);
        // Handed on only once encrypted: nobody may read the handshake's
        // bytes as plain data before it starts.
        connect(socket, &QSslSocket::encrypted, this, [this, socket] {
            // A socket is queued only after its handshake succeeds, so one rejected for lacking a
            // client certificate never reaches nextPendingConnection.
            addPendingConnection(socket);
            emit newConnection();
        });
        // Also covers sockets dropped during the handshake, which are never handed on.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        QPointer<QSslSocket> guarded(socket);
        // The socket may disconnect and delete itself during the delay, hence the QPointer. Even
        // with a delay of 0, the timer fires from the event loop after this method returns.
        QTimer::singleShot(HandshakeDelayMs, this, [guarded] {
            if (guarded && guarded->state() == QAbstractSocket::ConnectedState)
                guarded->startServerEncryption();
        });
    }
};

// A DMS web service on 127.0.0.1 for the connector tests: HTTP or HTTPS,
// records every request and answers with a fixed or computed document.
class TStubWebService : public QObject
{
    Q_OBJECT

public:
    struct TRequest
    {
        QByteArray Method;
        QByteArray Path;
        // Lower-cased so that lookups such as "content-length" ignore the client's casing; when a
        // name repeats, the last value stays.
        QHash<QByteArray, QByteArray> Headers; // names in lower case
        QByteArray Body;
    };

    // Plain HTTP when certFile is empty. With ClientCaFile or
    // HandshakeDelayMs set before, the TLS server asks for a client
    // certificate of that CA (a connection without one is dropped in the
    // handshake) or starts its handshake late.
    bool Listen(const QString &certFile = {}, const QString &keyFile = {},
        const QHostAddress &address = QHostAddress::LocalHost)
    {
        // ClientCaFile and HandshakeDelayMs are read only here, so they must be set before Listen.
        // Without a certificate the server is plain HTTP; with one but neither option it is a
        // QSslServer.
        if (!certFile.isEmpty() && (!ClientCaFile.isEmpty() || HandshakeDelayMs > 0)) {
            auto *server = new TDelayedTlsServer(this);
            QFile cert(certFile), key(keyFile), ca(ClientCaFile);
            if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
                return false;
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            ssl.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
            // Keys are read as RSA PEM, the kind TTestPki writes.
            ssl.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
            if (ClientCaFile.isEmpty()) {
                ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
            } else {
                if (!ca.open(QIODevice::ReadOnly))
                    return false;
                // The trusted list holds only that CA, so under VerifyPeer a client certificate
                // from any other issuer fails the handshake.
                ssl.setCaCertificates(QSslCertificate::fromData(ca.readAll(), QSsl::Pem));
                ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
            }
            server->Ssl = ssl;
            server->HandshakeDelayMs = HandshakeDelayMs;
            // TDelayedTlsServer emits newConnection itself, only once a socket is encrypted.
            connect(server, &QTcpServer::newConnection, this, &TStubWebService::Accept);
            FServer = server;
            FTls = true;
        } else if (certFile.isEmpty()) {
            FServer = new QTcpServer(this);
            connect(FServer, &QTcpServer::newConnection, this, &TStubWebService::Accept);
        } else {
            auto *server = new QSslServer(this);
            QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
            QFile cert(certFile), key(keyFile);
            if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
                return false;
            ssl.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
            ssl.setPrivateKey(QSslKey(key.readAll(), QSsl::Rsa, QSsl::Pem));
            ssl.setPeerVerifyMode(QSslSocket::VerifyNone);
            server->setSslConfiguration(ssl);
            server->setHandshakeTimeout(5000);
            // QSslServer reports a connection only after its handshake is done, and gives up on
            // handshakes after 5 s.
            connect(server, &QSslServer::pendingConnectionAvailable, this, &TStubWebService::Accept);
            FServer = server;
            FTls = true;
        }
        FHost = address.toString();
        // Port 0 lets the system pick a free port; Url reads the actual number back afterwards.
        return FServer->listen(address, 0);
    }

    QString Url(const QString &host = {}) const
    {
        return QStringLiteral("%1://%2:%3/dms")
            .arg(FTls ? "https" : "http", host.isEmpty() ? FHost : host)
            .arg(FServer->serverPort());
    }

    QByteArray Answer;
    int Status = 200;
    // Silent and HangUp are checked after the request is recorded, so Requests and RequestReceived
    // still see it.
    bool Silent = false; // never answer
    bool HangUp = false; // read the request whole, then close without a word
    int AnswerDelayMs = 0; // the answer leaves this long after the request is in
    QString ClientCaFile; // see Listen
    int HandshakeDelayMs = 0; // see Listen
    // When set, it takes precedence over Answer.
    std::function<QByteArray(const TRequest &)> Responder;
    // Complete requests, in the order they finished arriving.
    QList<TRequest> Requests;

signals:
    void RequestReceived();

private:
    void Accept()
    {
        // One signal may stand for several queued connections, so all of them are drained.
        while (QTcpSocket *socket = FServer->nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            // Bytes may already be buffered before readyRead was connected, so they are read at
            // once.
            Read(socket);
        }
    }

    void Read(QTcpSocket *socket)
    {
        // operator[] creates an empty buffer for a new socket; bytes collect across calls until a
        // request is whole.
        QByteArray &buffer = FBuffers[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        TRequest request;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        // A request line such as "POST /dms HTTP/1.1" gives Method "POST" and Path "/dms".
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.Method = first.value(0);
        request.Path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            // Lines are split on '\n', and trimmed drops the '\r'. A line without a colon, or one
            // starting with a colon, is skipped.
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.Headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // A missing or non-numeric Content-Length counts as 0, so the body is taken only by that
        // header.
        const int length = request.Headers.value("content-length").toInt();
        // With the header end at 100 and a length of 20, 124 bytes are needed; with fewer, the
        // headers are parsed again on the next readyRead.
        if (buffer.size() < end + 4 + length)
            return;
        request.Body = buffer.mid(end + 4, length);
        // The buffer is dropped before answering, so any bytes past the body are discarded along
        // with it.
        FBuffers.remove(socket);
        Requests.append(request);
        emit RequestReceived();
        if (Silent)
            return;
        if (HangUp) {
            // Closes only after the whole request has been read and recorded.
            socket->disconnectFromHost();
            return;
        }
        const QByteArray body = Responder ? Responder(request) : Answer;
        // The reason phrase is always "OK", whatever Status holds. Connection: close and the
        // disconnect in send limit each connection to one request.
        const QByteArray answer = "HTTP/1.1 " + QByteArray::number(Status)
            + " OK\r\nContent-Type: text/xml\r\nContent-Length: " + QByteArray::number(body.size())
            + "\r\nConnection: close\r\n\r\n" + body;
        // A delayed send may find the socket already deleted after the client hung up.
        QPointer<QTcpSocket> guarded(socket);
        const auto send = [guarded, answer] {
            if (!guarded)
                return;
            guarded->write(answer);
            // disconnectFromHost waits for the pending write to flush before closing.
            guarded->disconnectFromHost();
        };
        if (AnswerDelayMs > 0)
            QTimer::singleShot(AnswerDelayMs, this, send);
        else
            send();
    }

    QTcpServer *FServer = nullptr;
    bool FTls = false;
    QString FHost;
    QHash<QTcpSocket *, QByteArray> FBuffers;
};

// A test CA and a server certificate for 127.0.0.1 / localhost signed by it,
// plus a second, unrelated CA, made with the openssl command line.
class TTestPki
{
public:
    // Makes two self-signed CAs, then a server key and request, and signs the server certificate
    // with the first CA using the SAN extension file. The && chain stops at the first failing
    // openssl run. Everything is valid for two days.
    bool Create()
    {
        const QString d = FDir.path() + QLatin1Char('/');
        const QString ext = d + QStringLiteral("ext.cnf");
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n");
        f.close();
        return Run({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "ca.key", "-out", d + "ca.pem",
                   "-days", "2", "-subj", "/CN=Tarvex Test CA" })
            && Run({ "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "other.key", "-out",
                d + "other.pem", "-days", "2", "-subj", "/CN=Other CA" })
            && Run({ "req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + "server.key", "-out", d + "server.csr",
                "-subj", "/CN=127.0.0.1" })
            && Run({ "x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.pem", "-CAkey", d + "ca.key",
                "-CAcreateserial", "-out", d + "server.pem", "-days", "2", "-extfile", ext });
    }

    // A client certificate issued by the test CA, and one issued by the
    // unrelated CA.
    bool CreateClients()
    {
        // Needs ca.pem/ca.key and other.pem/other.key from Create.
        const QString d = FDir.path() + QLatin1Char('/');
        const QString ext = d + QStringLiteral("client.cnf");
        QFile f(ext);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        f.write("basicConstraints=CA:FALSE\nextendedKeyUsage=clientAuth\n");
        f.close();
        // The issuers "ca" and "other" give client-ca.* and client-other.*, the names
        // ClientCertFile and ClientKeyFile build from the same issuer text.
        for (const QString &issuer : { QStringLiteral("ca"), QStringLiteral("other") }) {
            const QString name = d + QStringLiteral("client-") + issuer;
            if (!Run({ "req", "-newkey", "rsa:2048", "-nodes", "-keyout", name + ".key", "-out", name + ".csr", "-subj",
                    "/CN=Tarvex workshop" })
                || !Run({ "x509", "-req", "-in", name + ".csr", "-CA", d + issuer + ".pem", "-CAkey",
                    d + issuer + ".key", "-CAcreateserial", "-out", name + ".pem", "-days", "2", "-extfile", ext }))
                return false;
        }
        return true;
    }

    QString CaFile() const { return FDir.path() + QStringLiteral("/ca.pem"); }
    QString ClientCertFile(const QString &issuer = QStringLiteral("ca")) const
    {
        return FDir.path() + QStringLiteral("/client-") + issuer + QStringLiteral(".pem");
    }
    QString ClientKeyFile(const QString &issuer = QStringLiteral("ca")) const
    {
        return FDir.path() + QStringLiteral("/client-") + issuer + QStringLiteral(".key");
    }
    QString OtherCaFile() const { return FDir.path() + QStringLiteral("/other.pem"); }
    QString CertFile() const { return FDir.path() + QStringLiteral("/server.pem"); }
    QString KeyFile() const { return FDir.path() + QStringLiteral("/server.key"); }

private:
    // Runs openssl found on PATH. Success means a normal exit with code 0 within 30 s; if openssl
    // cannot start or hangs, the wait fails, the process is killed and the result is false.
    static bool Run(const QStringList &args)
    {
        QProcess p;
        p.start(QStringLiteral("openssl"), args);
        if (!p.waitForFinished(30000)) {
            p.kill();
            p.waitForFinished(5000);
            return false;
        }
        return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // All generated files live here and are removed with the object, so the returned paths are
    // valid only while it exists.
    QTemporaryDir FDir;
};
