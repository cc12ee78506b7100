#pragma once

#include <QObject>
#include <QSet>

#include "DmsConnector.h"
#include "RamosSettings.h"
#include "ReleaseService.h"
#include "TransferTimer.h"

class QSqlRecord;
class TAppContext;
class TConnectorNetwork;
class TConnectorRouter;
class TBusMaster;
struct TDispensingRecord;

// RAMOS as the main window holds it: order checks of the bus and the units
// at the order URL, transmissions of waiting records at the transaction URL,
// the double-click resend. Settings: INI section "Ramos".
class TRamosConnector : public QObject, public TReleaseService, public TDmsConnector
{
    Q_OBJECT

public:
    // network: a trust set-up shared with other connectors, configured by its
    // owner; without it the connector sets up its own from [TLS] CAFile.
    TRamosConnector(TAppContext &context, const QString &connectionName, QObject *parent = nullptr,
        TConnectorNetwork *network = nullptr);

    QList<TSoftware> Systems() const override { return { pRamos }; }

    void RegisterWith(TConnectorRouter &router) override;
    // What it changes in stored rows (a transfer confirmed) shows in the views.
    void RegisterDelivery(TRecordDelivery &delivery) override;
    TTransferHandler TransferHandler() override;

    const TRamosSettings &RamosSettings() const { return FRamosDaten; }
    // "ButtonRamosSaveClick": trimmed, cut, in effect at once and stored.
    bool SaveRamosDaten(const TRamosSettings &entered);
    void SetTimeoutMs(int ms) { FTimeoutMs = ms; }
    TConnectorNetwork &Network() const { return *FNetwork; }

    bool TransferOrderData(int id, int counter);
    bool Resend(const QSqlRecord &row);

    QString OrderServiceUrl(TSoftware software) const override;
    void RequestRelease(const TReleaseRequest &request) override;

signals:
    void Decided(const TReleaseVerdict &verdict);
    void RecordsChanged();

private:
    TAppContext &FContext;
    QString FConnectionName;
    TConnectorNetwork *FNetwork = nullptr;
    TRamosSettings FRamosDaten;
    QSet<int> FInFlight;
    int FTimeoutMs = 20000;
};
