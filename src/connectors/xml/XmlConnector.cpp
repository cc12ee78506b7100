/*
 * Builds the dispatcher, reporter and alive-test runner on one shared job environment. Reporter
 * record changes and accepted alive-test connections are re-emitted by the connector, and the
 * setters fan out to the parts. A passed alive test becomes the connection in effect for
 * dispatcher and reporter.
 */
#include "XmlConnector.h"

#include <QSqlRecord>

#include "AliveTestRunner.h"
#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "MonitorOutput.h"
#include "RecordDelivery.h"
#include "XmlOrderDispatcher.h"
#include "XmlOrderReporter.h"

TXmlConnector::TXmlConnector(
    TAppContext &context, const QString &connectionName, QObject *parent, TConnectorNetwork *network)
    : QObject(parent)
    , FNetwork(network ? network : TConnectorNetwork::FromIni(context, this))
    , FContext(context)
{
    // The alive-test runner keeps its own copy of env, which is why SetSoftware must reach it
    // separately.
    const TXmlJobEnv env { context, *FNetwork, connectionName };
    FDispatcher = new TXmlOrderDispatcher(env, this);
    FReporter = new TXmlOrderReporter(env, this);
    FAliveTests = new TAliveTestRunner(env, this);
    connect(FReporter, &TXmlOrderReporter::RecordsChanged, this, &TXmlConnector::RecordsChanged);
    connect(FAliveTests, &TAliveTestRunner::ConnectionAccepted, this, [this](const TXmlConnection &connection) {
        SetConnection(connection);
        emit ConnectionAccepted(connection);
    });
}

void TXmlConnector::RegisterWith(TConnectorRouter &router)
{
    for (TSoftware software : { pEcaros, pVaudisPro }) {
        router.Register(software, FDispatcher);
        // Double-click in the data view: a row not yet confirmed is sent again.
        router.RegisterResend(software, [this](const QSqlRecord &row) {
            // The ID stays a QVariant as read; the other columns go as text, and the stocks as a
            // number.
            FReporter->RetryRow(row.value(QStringLiteral("ID")), row.value(QStringLiteral("Ordernumber")).toString(),
                row.value(QStringLiteral("Sparepart")).toString(), row.value(QStringLiteral("Country")).toString(),
                row.value(QStringLiteral("Region")).toString(), row.value(QStringLiteral("Dealer")).toString(),
                row.value(QStringLiteral("OrderItemID")).toString(),
                row.value(QStringLiteral("OrderStocks")).toDouble());
        });
    }
    // The router is captured by reference, so it must outlive this connection to the dispatcher.
    connect(FDispatcher, &TXmlOrderDispatcher::Decided, this,
        [&router](const TReleaseVerdict &verdict) { router.Answer(verdict); });
}

void TXmlConnector::RegisterDelivery(TRecordDelivery &delivery)
{
    delivery.SetOrderUpdate(FReporter);
    // A row stored, confirmed ("T") or retried shows in the data view at once:
    // a view still showing "-" would offer the confirmed report again.
    connect(this, &TXmlConnector::RecordsChanged, &delivery, &TRecordDelivery::RecordsChanged);
}

void TXmlConnector::SetConnection(const TXmlConnection &connection)
{
    FConnection = connection;
    FDispatcher->SetConnection(connection);
    FReporter->SetConnection(connection);
}

void TXmlConnector::SetSoftware(TSoftware software)
{
    FDispatcher->SetSoftware(software);
    FReporter->SetSoftware(software);
    FAliveTests->SetSoftware(software);
}

bool TXmlConnector::StartAliveTest(const TXmlConnection &entered)
{
    // The debug flag is read afresh at each start; the test flag is the one last given to SetTest.
    return FAliveTests->Start(entered, FContext.Output().DebugMode(), FTest);
}

void TXmlConnector::SetTransferData(bool on) { FReporter->SetTransferData(on); }

void TXmlConnector::SetTest(bool on)
{
    FTest = on;
    FDispatcher->SetTest(on);
    FReporter->SetTest(on);
}
