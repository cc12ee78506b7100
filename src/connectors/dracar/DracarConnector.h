#pragma once

#include <functional>

#include <QObject>
#include <QSet>

#include "DmsConnector.h"
#include "ReleaseService.h"
#include "TransferTimer.h"
#include "XmlConnection.h"

class QSqlRecord;
class TAppContext;
class TConnectorNetwork;
class TConnectorRouter;
class TBusMaster;
struct TDispensingRecord;

// DRACAR+ as the main window holds it: order checks of the bus and the
// units, the transmission of waiting records for the transfer timer and the
// double-click resend. Settings: the web-service access, [Dracar] MechanicNo
// and Namespace.
class TDracarConnector : public QObject, public TReleaseService, public TDmsConnector
{
    Q_OBJECT

public:
    using TConnectionSource = std::function<TXmlConnection()>;

    TDracarConnector(TAppContext &context, const QString &connectionName, TConnectionSource connection,
        QObject *parent = nullptr, TConnectorNetwork *network = nullptr);

    QList<TSoftware> Systems() const override { return { pDracar }; }

    void RegisterWith(TConnectorRouter &router) override;
    // What it changes in stored rows (a transfer confirmed) shows in the views.
    void RegisterDelivery(TRecordDelivery &delivery) override;
    // For the transfer timer of the dispensing reporting.
    TTransferHandler TransferHandler() override;

    void SetTest(bool on) override { FTest = on; }
    void SetTimeoutMs(int ms) { FTimeoutMs = ms; }
    TConnectorNetwork &Network() const { return *FNetwork; }

    // "<MechanicNo> übertragen".
    bool DracarMechanicNo() const;
    bool SetDracarMechanicNo(bool on);
    QString ServiceNamespace() const;

    // One waiting record (transfer timer, counter from Region) or a resend;
    // false when that record is still being transmitted.
    bool TransferOrderData(const TDispensingRecord &record, int counter);
    bool Resend(const QSqlRecord &row);
    // The "DRACAR+ (Test)" button; its verdict goes only to the monitors.
    bool StartTest();

    QString OrderServiceUrl(TSoftware software) const override;
    void RequestRelease(const TReleaseRequest &request) override;

signals:
    void Decided(const TReleaseVerdict &verdict);
    void RecordsChanged();
    void TestEnded(const QString &statusText);

private:
    class TDracarJob *NewJob();

    TAppContext &FContext;
    QString FConnectionName;
    TConnectionSource FConnection;
    TConnectorNetwork *FNetwork = nullptr;
    QSet<int> FInFlight;
    bool FTest = false;
    int FTimeoutMs = 20000;
};
