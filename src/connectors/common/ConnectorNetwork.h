#pragma once

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslCertificate>
#include <QSslConfiguration>

class TAppContext;
class QNetworkReply;
class TIniFile;

// One trust set-up for the web-service connectors: the system's CAs plus the
// PEM file of [TLS] CAFile, TLS 1.2 or newer, peer certificate and host name
// always verified. All requests of that trust set-up share one manager.
class TConnectorNetwork : public QObject
{
    Q_OBJECT

public:
    explicit TConnectorNetwork(QObject *parent = nullptr);

    // [TLS] CAFile of the configuration; empty when not set.
    static QString CaFileFromIni(const TIniFile &ini);
    // The trust set-up of the configuration: the system's CAs plus [TLS]
    // CAFile; a file that cannot be used is recorded and the system's CAs
    // stay in force.
    static TConnectorNetwork *FromIni(const TAppContext &context, QObject *parent);

    // Adds the CAs of a PEM file to the system's; an empty path means the
    // system's alone. A file that cannot be read or holds no certificate is
    // refused with a message and leaves the trust as it was.
    bool SetCaFile(const QString &path, QString *error = nullptr);
    const QString &CaFile() const { return FCaFile; }
    // The certificate and private key (PEM files, the key unencrypted) this
    // side shows when a server asks for one (mutual TLS). Empty paths: none.
    // A file that cannot be read or holds no certificate or key is refused
    // with a message and leaves the set-up as it was (a key that does not
    // belong to the certificate fails the handshake: a transport error).
    bool SetClientCertificate(const QString &certFile, const QString &keyFile, QString *error = nullptr);

    // A set-up of its own (own connections, so its own client certificate)
    // with this one's trust; its exchanges are reported as this one's.
    TConnectorNetwork *CreateSibling(QObject *parent);

    QSslConfiguration SslConfiguration() const { return FSsl; }
    QNetworkAccessManager &Manager() { return *FManager; }

signals:
    // Every finished request of the connectors: the transport and the HTTP
    // status, not what the service said in its body.
    void ExchangeSucceeded();
    void ExchangeFailed(const QString &error);

private:
    void ReplyFinished(QNetworkReply *reply);

    QNetworkAccessManager *FManager = nullptr;
    QSslConfiguration FSsl;
    QString FCaFile;
};
