#pragma once

#include <QObject>

#include "DoppelOrderList.h"
#include "HttpJob.h"
#include "OrderCheckConnector.h"
#include "OrderCheckVerdict.h"
#include "VaudisXAnswer.h"
#include "VaudisXRequest.h"
#include "XmlConnection.h"

class TAppContext;
class TConnectorNetwork;
class TConnectorRouter;
class TVaudisXRest;
class TXmlConnector;
struct TDispensingRecord;

// One release question for VaudisX.
struct TVaudisXCheck
{
    TReleaseRequest Requester; // as checked (see CheckRequest)
    QString Qualityname; // quality name of the requested product
    double Quantity = 0.0; // litres
    QString VehicleNr; // order item id, empty from the bus and the units
};

// The VaudisX DMS: each release question fetches the service order over the
// signed REST interface and releases when it is open, of normal type and
// large enough. Questions for an order already being checked are dropped.
class TVaudisXConnector : public QObject, public TOrderCheckConnector
{
    Q_OBJECT

public:
    TVaudisXConnector(TAppContext &context, const QString &connectionName, QObject *parent = nullptr,
        TConnectorNetwork *network = nullptr);

    // The alive test of the web-service settings runs the diagnostic.
    void AttachAliveTest(TXmlConnector &xml);

    void SetConnection(const TXmlConnection &connection) { FConnection = connection.Trimmed(); }
    const TXmlConnection &Connection() const { return FConnection; }
    // The login of the connection with the dealer values of one controller.
    TVaudisXLogin Login(int kmx) const { return LoginFor(FConnection, kmx); }
    TVaudisXLogin LoginFor(const TXmlConnection &connection, int kmx) const;
    // The same for a unit of the registry.
    TVaudisXLogin UnitLogin(int unitNumber) const;
    static constexpr int UNIT_DEALER_OFFSET = 100;

    QString OrderServiceUrl(TSoftware software) const override;
    void RequestRelease(const TReleaseRequest &request) override;

    // Drops a duplicate; otherwise fetches and answers.
    void CheckOrder(const TVaudisXCheck &check, const TVaudisXLogin &login);
    // A dispensing of a VaudisX order was stored: its order may be asked again.
    void TransferOrderData(const QString &order);

    // The order-list query with the given access values (the alive test's
    // entered ones, or the connection in effect); the verdict arrives once
    // through done, bounded by the transfer guard.
    void Diagnostic(const TXmlConnection &connection, std::function<void(bool ok)> done);

    // Administration window switches.
    void SetWindowVisible(bool on) { FWindowVisible = on; }
    void SetImmerFreigabe(bool on) { FImmerFreigabe = on; }
    void SetSimulation(const TVaudisXSimulation &simulation) { FSimulation = simulation; }
    void SetShowJson(bool on) { FShowJson = on; }

    TDoppelOrderList &DoppelOrders() { return FDoppelOrders; }
    TVaudisXRest &Rest() { return *FRest; }
    TConnectorNetwork &Network() { return *FNetwork; }

signals:
    // A line for the administration window's log.
    void AddStatus(const QString &text);
    // The answer of the most recent order fetch.
    void OrderShown(const QString &orderNr, double quantity, bool ok);

protected:
    void BookDispensing(const TDispensingRecord &record) override;

private:
    void Evaluate(const TVaudisXCheck &check, const TVaudisXLogin &login, const THttpReply &reply);
    void LogRequest(const TVaudisXCheck &check, const TVaudisXLogin &login, bool released);

    TAppContext &FContext;
    QString FConnectionName;
    TConnectorNetwork *FNetwork = nullptr;
    TVaudisXRest *FRest = nullptr;
    TDoppelOrderList FDoppelOrders;
    TXmlConnection FConnection;
    TVaudisXSimulation FSimulation;
    bool FWindowVisible = false;
    bool FImmerFreigabe = false;
    bool FShowJson = false;
};
