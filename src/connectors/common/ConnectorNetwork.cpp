#include "ConnectorNetwork.h"

#include <QFile>
#include <QNetworkReply>
#include <QSslKey>

#include "AppContext.h"
#include "IniFile.h"

namespace {

// The system CA store is read from disk once per process: reading it costs
// tens of milliseconds per call and every connector's network would repeat it
// at start-up. The store does not change while the program runs.
const QList<QSslCertificate> &SystemCaCertificates()
{
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

bool ReadPem(const QString &path, const QString &what, QByteArray &content, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = what + QStringLiteral(" cannot be read: ") + file.errorString();
        return false;
    }
    content = file.readAll();
    return true;
}

// The private key of a PEM file, whichever of the usual algorithms it uses.
QSslKey PrivateKey(const QByteArray &pem)
{
    for (QSsl::KeyAlgorithm algorithm : { QSsl::Rsa, QSsl::Ec, QSsl::Dsa }) {
        const QSslKey key(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
        if (!key.isNull())
            return key;
    }
    return {};
}

} // namespace

TConnectorNetwork::TConnectorNetwork(QObject *parent)
    : QObject(parent)
    , FManager(new QNetworkAccessManager(this))
    , FSsl(QSslConfiguration::defaultConfiguration())
{
    FSsl.setProtocol(QSsl::TlsV1_2OrLater);
    FSsl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    FSsl.setCaCertificates(SystemCaCertificates());
    connect(FManager, &QNetworkAccessManager::finished, this, &TConnectorNetwork::ReplyFinished);
}

void TConnectorNetwork::ReplyFinished(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // An HTTP error status says more than the text Qt makes of it.
    if (status >= 400)
        emit ExchangeFailed(QStringLiteral("HTTP %1").arg(status));
    else if (reply->error() != QNetworkReply::NoError)
        emit ExchangeFailed(reply->errorString());
    else
        emit ExchangeSucceeded();
}

QString TConnectorNetwork::CaFileFromIni(const TIniFile &ini)
{
    return ini.ReadString(QStringLiteral("TLS"), QStringLiteral("CAFile")).trimmed();
}

TConnectorNetwork *TConnectorNetwork::FromIni(const TAppContext &context, QObject *parent)
{
    auto *network = new TConnectorNetwork(parent);
    QString error;
    const QString caFile = CaFileFromIni(context.Ini());
    if (!caFile.isEmpty() && !network->SetCaFile(caFile, &error))
        context.WriteErrorMessageToIniFile(QStringLiteral("[TLS] CAFile: ") + error);
    return network;
}

bool TConnectorNetwork::SetCaFile(const QString &path, QString *error)
{
    QList<QSslCertificate> extra;
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("CA file cannot be read: ") + file.errorString();
            return false;
        }
        extra = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
        if (extra.isEmpty()) {
            if (error)
                *error = QStringLiteral("CA file holds no PEM certificate");
            return false;
        }
    }
    QSslConfiguration ssl = FSsl;
    ssl.setCaCertificates(SystemCaCertificates());
    ssl.addCaCertificates(extra);
    FSsl = ssl;
    FCaFile = path;
    // Kept connections were verified against the old set.
    FManager->clearConnectionCache();
    return true;
}

bool TConnectorNetwork::SetClientCertificate(const QString &certFile, const QString &keyFile, QString *error)
{
    QSslConfiguration ssl = FSsl;
    if (certFile.isEmpty() && keyFile.isEmpty()) {
        ssl.setLocalCertificateChain({});
        ssl.setPrivateKey(QSslKey());
    } else {
        if (certFile.isEmpty() || keyFile.isEmpty()) {
            if (error)
                *error = QStringLiteral("client certificate and key are needed together");
            return false;
        }
        QByteArray certPem;
        QByteArray keyPem;
        if (!ReadPem(certFile, QStringLiteral("client certificate"), certPem, error)
            || !ReadPem(keyFile, QStringLiteral("client key"), keyPem, error))
            return false;
        const QList<QSslCertificate> chain = QSslCertificate::fromData(certPem, QSsl::Pem);
        if (chain.isEmpty()) {
            if (error)
                *error = QStringLiteral("client certificate file holds no PEM certificate");
            return false;
        }
        const QSslKey key = PrivateKey(keyPem);
        if (key.isNull()) {
            if (error)
                *error = QStringLiteral("client key file holds no unencrypted PEM private key");
            return false;
        }
        // The first certificate is this side's; any further ones are the
        // intermediate CAs the server needs to build the chain.
        ssl.setLocalCertificateChain(chain);
        ssl.setPrivateKey(key);
    }
    FSsl = ssl;
    // A kept connection would go on with the identity it was opened with.
    FManager->clearConnectionCache();
    return true;
}

TConnectorNetwork *TConnectorNetwork::CreateSibling(QObject *parent)
{
    auto *sibling = new TConnectorNetwork(parent);
    sibling->FSsl.setCaCertificates(FSsl.caCertificates());
    sibling->FCaFile = FCaFile;
    connect(sibling, &TConnectorNetwork::ExchangeSucceeded, this, &TConnectorNetwork::ExchangeSucceeded);
    connect(sibling, &TConnectorNetwork::ExchangeFailed, this, &TConnectorNetwork::ExchangeFailed);
    return sibling;
}
