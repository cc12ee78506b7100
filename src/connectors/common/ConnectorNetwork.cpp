#include "ConnectorNetwork.h"

#include <QFile>
#include <QNetworkReply>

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
