#pragma once

#include <QObject>

#include "DoppelOrderList.h"
#include "HttpJob.h"
#include "NetworkRelease.h"
#include "OrderCheckVerdict.h"
#include "OrderRequestDispatcher.h"
#include "VaudisXAnswer.h"
#include "VaudisXRequest.h"
#include "XmlConnection.h"

class TAppContext;
class TConnectorNetwork;
class TConnectorRouter;
class TFormVerbindung;
class TNetworkUnits;
class TVaudisXRest;
class TXmlConnector;
struct TCapturedDispensing;
struct TUnitDispensing;

// One release question for VaudisX.
struct TVaudisXCheck
{
    TCheckRequester Requester;
    QString Qualityname; // quality name of the requested product
    double Quantity = 0.0; // litres
    QString VehicleNr; // order item id, empty from the bus and the units
};

// The VaudisX DMS: each release question fetches the service order over the
// signed REST interface and releases when it is open, of normal type and
// large enough. Questions for an order already being checked are dropped.
class TVaudisXConnector : public QObject, public TOrderRequestDispatcher, public TUnitRequestDispatcher
{
    Q_OBJECT

public:
    TVaudisXConnector(TAppContext &context, const QString &connectionName, QObject *parent = nullptr);

    void RegisterWith(TConnectorRouter &router);
    void AttachSerialLink(TFormVerbindung &link);
    void AttachNetworkUnits(TNetworkUnits &units);
    // The alive test of the web-service settings runs the diagnostic.
    void AttachAliveTest(TXmlConnector &xml);

    // Finished dispensings are taken only while VaudisX is the selected system.
    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetConnection(const TXmlConnection &connection) { FConnection = connection.Trimmed(); }
    const TXmlConnection &Connection() const { return FConnection; }
    // The login of the connection with the dealer values of one controller.
    TVaudisXLogin Login(int kmx) const;

    QString XmlUrl(TSoftware software) const override;
    void StartOrderRequest(const TOrderRequest &request) override;
    void StartUnitOrderRequest(const TUnitOrderRequest &request) override;

    // Drops a duplicate; otherwise fetches and answers.
    void CheckOrder(const TVaudisXCheck &check, const TVaudisXLogin &login);
    // A dispensing of a VaudisX order was stored: its order may be asked again.
    void TransferOrderData(const QString &order);

    // The order-list query with the current login; blocks (bounded by the
    // transfer guard) because the alive test asks synchronously.
    bool Diagnostic();

    // Administration window switches.
    void SetWindowVisible(bool on) { FWindowVisible = on; }
    void SetImmerFreigabe(bool on) { FImmerFreigabe = on; }
    void SetSimulation(const TVaudisXSimulation &simulation) { FSimulation = simulation; }
    void SetShowJson(bool on) { FShowJson = on; }

    TDoppelOrderList &DoppelOrders() { return FDoppelOrders; }
    TOrderCheckRelay &Relay() { return *FRelay; }
    TVaudisXRest &Rest() { return *FRest; }
    TConnectorNetwork &Network() { return *FNetwork; }

signals:
    // A line for the administration window's log.
    void AddStatus(const QString &text);
    // The answer of the most recent order fetch.
    void OrderShown(const QString &orderNr, double quantity, bool ok);

private:
    void Evaluate(const TVaudisXCheck &check, const TVaudisXLogin &login, const THttpReply &reply);
    void LogRequest(const TVaudisXCheck &check, const TVaudisXLogin &login, bool released);

    TAppContext &FContext;
    QString FConnectionName;
    TConnectorNetwork *FNetwork;
    TVaudisXRest *FRest;
    TOrderCheckRelay *FRelay;
    TDoppelOrderList FDoppelOrders;
    TXmlConnection FConnection;
    TSoftware FSoftware = pFile;
    TVaudisXSimulation FSimulation;
    bool FWindowVisible = false;
    bool FImmerFreigabe = false;
    bool FShowJson = false;
};
