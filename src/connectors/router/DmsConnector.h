#pragma once

#include <QList>

#include "Software.h"
#include "TransferTimer.h"

class TConnectorRouter;
class TRecordDelivery;

// What a connector is attached to: the router that hands it the release
// questions and resends of its systems and takes its verdicts back, and the
// delivery that hands it the stored records it books or stores itself. A
// connector never sees the bus or the units.
struct TConnectorLinks
{
    TConnectorRouter &Router;
    TRecordDelivery &Delivery;
};

// One DMS connector as the hub holds it. Each declares the systems it speaks
// for and is attached through one call; everything else is optional.
class TDmsConnector
{
public:
    virtual ~TDmsConnector() = default;

    virtual QList<TSoftware> Systems() const = 0;
    // The one attach point: questions, verdicts and resends through the
    // router, the stored records from the delivery.
    void Attach(const TConnectorLinks &links)
    {
        RegisterWith(links.Router);
        RegisterDelivery(links.Delivery);
    }
    // The two parts of Attach, also for rigs that have only one of them.
    virtual void RegisterWith(TConnectorRouter &router) = 0;

    // The finished dispensings a connector books or stores itself are
    // registered with the delivery; none by default.
    virtual void RegisterDelivery(TRecordDelivery &) { }

    // The selected system (a connector takes records only for its own).
    virtual void SetSoftware(TSoftware) { }
    // [DEBUG] xmlTest: answers from the test files instead of the service.
    virtual void SetTest(bool) { }
    // The transfer switch of the selected system.
    virtual void SetTransferData(bool) { }
    // The records a transfer timer hands over (DRACAR+, RAMOS); none by default.
    virtual TTransferHandler TransferHandler() { return {}; }
    // The access values in T_SETTING were read or changed.
    virtual void ReadConfiguration() { }
};
