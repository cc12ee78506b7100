/*
 * Wires an order-check connector into the router and the record delivery. The relay is created as
 * a child of self, xml.dat failures become error.ini lines, and relay verdicts go to the router.
 * Book passes stored records to BookDispensing only while this connector's system is the selected
 * one.
 */
#include "OrderCheckConnector.h"

#include "AppContext.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "OrderCheckVerdict.h"

TOrderCheckConnector::TOrderCheckConnector(
    QObject &self, TAppContext &context, TSoftware system, const QString &errorPrefix)
    : FSelf(self)
    , FSystem(system)
    , FRelay(new TOrderCheckRelay(context.Paths().DirUserData, &self))
{
    // context is captured by reference and must outlive self, which owns the relay; the prefix is
    // copied.
    QObject::connect(FRelay, &TOrderCheckRelay::XmlDatFailed, &self,
        [&context, errorPrefix](const QString &error) { context.WriteErrorMessageToIniFile(errorPrefix + error); });
}

void TOrderCheckConnector::RegisterWith(TConnectorRouter &router)
{
    router.Register(FSystem, this);
    // The router is captured by reference, so it must outlive the relay's connection to self.
    QObject::connect(FRelay, &TOrderCheckRelay::Decided, &FSelf,
        [&router](const TReleaseVerdict &verdict) { router.Answer(verdict); });
}


void TOrderCheckConnector::RegisterDelivery(TRecordDelivery &delivery) { delivery.RegisterBooking(FSystem, this); }

bool TOrderCheckConnector::Book(const TDispensingRecord &stored)
{
    // FSoftware starts as pFile, so nothing is booked until SetSoftware selects this system.
    if (FSoftware != FSystem)
        return false;
    BookDispensing(stored);
    return true;
}
