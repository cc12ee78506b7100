#pragma once

#include <QString>

#include "DmsConnector.h"
#include "RecordDelivery.h"
#include "ReleaseService.h"

class QObject;
class TAppContext;
class TOrderCheckRelay;
struct TDispensingRecord;

// What the connectors that ask their DMS about every order before a release
// (VaudisX, WEGOS, Volvo GDS) share in how they are attached: the release
// questions of the bus and the units of their one system come through the
// router, the verdicts go back through the relay, and every finished
// dispensing of both is booked, once it is stored, while their system is the
// selected one.
class TOrderCheckConnector : public TReleaseService, public TDmsConnector, public TRecordBooking
{
public:
    // self is the connector as a QObject: it owns the relay and is the
    // receiver of the engines' signals. errorPrefix starts the error.ini line
    // of a failed xml.dat write ("WEGOS: ").
    TOrderCheckConnector(QObject &self, TAppContext &context, TSoftware system, const QString &errorPrefix);

    QList<TSoftware> Systems() const override { return { FSystem }; }
    void RegisterWith(TConnectorRouter &router) override;
    void RegisterDelivery(TRecordDelivery &delivery) override;
    bool Book(const TDispensingRecord &stored) override;
    void SetSoftware(TSoftware software) override { FSoftware = software; }

    TOrderCheckRelay &Relay() { return *FRelay; }

protected:
    // Books one finished dispensing with the DMS; called only while this
    // connector's system is selected.
    virtual void BookDispensing(const TDispensingRecord &record) = 0;

private:
    QObject &FSelf;
    TSoftware FSystem;
    TSoftware FSoftware = pFile;
    TOrderCheckRelay *FRelay = nullptr;
};
