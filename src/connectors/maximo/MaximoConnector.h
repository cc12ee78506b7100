#pragma once

#include <functional>

#include <QObject>

#include "DmsConnector.h"
#include "ReleaseService.h"
#include "XmlConnection.h"

class TAppContext;
class TConnectorNetwork;
class TConnectorRouter;

// Maximo/SAP ERP as the main window holds it: every release question of the
// bus and of the units is checked against the work-order service first.
// Settings: the web-service access (URL, user, password), [Administration]
// SiteID and Receiver, [Maximo] Namespace.
class TMaximoConnector : public QObject, public TReleaseService, public TDmsConnector
{
    Q_OBJECT

public:
    using TConnectionSource = std::function<TXmlConnection()>;

    // network: a trust set-up shared with other connectors, configured by its
    // owner; without it the connector sets up its own from [TLS] CAFile.
    TMaximoConnector(TAppContext &context, TConnectionSource connection, QObject *parent = nullptr,
        TConnectorNetwork *network = nullptr);

    QList<TSoftware> Systems() const override { return { pQNT }; }

    void RegisterWith(TConnectorRouter &router) override;

    // "XML Test": the built-in answer instead of the service.
    void SetTest(bool on) override { FTest = on; }
    void SetTimeoutMs(int ms) { FTimeoutMs = ms; }
    TConnectorNetwork &Network() const { return *FNetwork; }

    QString SiteIdQNT() const;
    QString ReceiverQNT() const;
    QString MaximoNamespace() const;
    // "Speichern" of the receiver group: both texts trimmed and cut to 50
    // characters. False when the configuration cannot be written.
    bool SaveReceiver(const QString &receiver, const QString &siteId);

    // The "Maximo (Test)" button: a check of an order named after the time of
    // day at controller 1, point 1. Its verdict only goes to the monitors, so
    // a test never releases a real dispensing point. False without a URL.
    bool StartTest();

    QString OrderServiceUrl(TSoftware software) const override;
    void RequestRelease(const TReleaseRequest &request) override;

signals:
    void Decided(const TReleaseVerdict &verdict);
    void TestEnded(const QString &statusText);

private:
    class TMaximoOrderJob *NewJob();

    TAppContext &FContext;
    TConnectionSource FConnection;
    TConnectorNetwork *FNetwork = nullptr;
    bool FTest = false;
    int FTimeoutMs = 20000;
};
