#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

class TConnectorNetwork;

// The exchange of the workshop-order XML protocol: POST of the document with
// the protocol's headers and credentials; the answer comes back trimmed and
// with umlauts spelled out. Emits exactly one of Answered or Failed.
class TXmlExchange : public QObject
{
    Q_OBJECT

public:
    explicit TXmlExchange(QObject *parent = nullptr);

    void Post(TConnectorNetwork &network, const QString &url, const QString &username, const QString &password,
        const QByteArray &document, int timeoutMs = 20000);

    // The answer text as the evaluation reads it.
    static QString PrepareAnswer(const QString &text);

signals:
    void Answered(const QString &text);
    void Failed(const QString &error);
};
