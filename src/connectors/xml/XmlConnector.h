#pragma once

#include <QObject>

#include "DmsConnector.h"
#include "XmlConnection.h"
#include "XmlJobEnv.h"

class TAliveTestRunner;
class TAppContext;
class TConnectorRouter;
class TNetworkUnits;
class TBusMaster;
class TXmlOrderDispatcher;
class TXmlOrderReporter;

// The XML web-service DMS as the main window holds it: one trust set-up, the
// release dispatcher, the order reporter and the alive test, all working with
// the connection in effect.
class TXmlConnector : public QObject, public TDmsConnector
{
    Q_OBJECT

public:
    TXmlConnector(TAppContext &context, const QString &connectionName, QObject *parent = nullptr,
        TConnectorNetwork *network = nullptr);

    // ec@ros 2 and VaudisPro questions of the bus and the units come here.
    QList<TSoftware> Systems() const override { return { pEcaros, pVaudisPro }; }
    void RegisterWith(TConnectorRouter &router) override;
    // Finished dispensings of the bus and the units are stored by the order
    // update where the selected system takes one.
    void RegisterDelivery(TRecordDelivery &delivery) override;

    void SetConnection(const TXmlConnection &connection);
    const TXmlConnection &Connection() const { return FConnection; }
    void SetSoftware(TSoftware software) override;
    void SetTransferData(bool on) override;
    // XmlDebugTest of the configuration, read at start.
    void SetTest(bool on) override;

    // The "Alive Test" button: false (nothing started) without a URL.
    bool StartAliveTest(const TXmlConnection &entered);

    TXmlOrderDispatcher &Dispatcher() const { return *FDispatcher; }
    TXmlOrderReporter &Reporter() const { return *FReporter; }
    TAliveTestRunner &AliveTests() const { return *FAliveTests; }
    // The trust set-up, shared with the other web-service connectors.
    TConnectorNetwork &Network() const { return *FNetwork; }

signals:
    void ConnectionAccepted(const TXmlConnection &connection);
    void RecordsChanged();

private:
    TConnectorNetwork *FNetwork = nullptr;
    TXmlConnection FConnection;
    TXmlOrderDispatcher *FDispatcher = nullptr;
    TXmlOrderReporter *FReporter = nullptr;
    TAliveTestRunner *FAliveTests = nullptr;
    TAppContext &FContext;
    bool FTest = false;
};
