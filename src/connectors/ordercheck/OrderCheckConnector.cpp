#include "OrderCheckConnector.h"

#include "AppContext.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "FrmVerbindung.h"
#include "NetworkRecords.h"
#include "NetworkUnits.h"
#include "OrderCheckVerdict.h"
#include "ResultCapture.h"

TOrderCheckConnector::TOrderCheckConnector(
    QObject &self, TAppContext &context, TSoftware system, const QString &errorPrefix)
    : FSelf(self)
    , FSystem(system)
    , FRelay(new TOrderCheckRelay(context.Paths().DirUserData, &self))
{
    QObject::connect(FRelay, &TOrderCheckRelay::XmlDatFailed, &self,
        [&context, errorPrefix](const QString &error) { context.WriteErrorMessageToIniFile(errorPrefix + error); });
}

void TOrderCheckConnector::RegisterWith(TConnectorRouter &router)
{
    router.Register(FSystem, this);
    QObject::connect(FRelay, &TOrderCheckRelay::Decided, &FSelf,
        [&router](const TReleaseVerdict &verdict) { router.Answer(verdict); });
}

void TOrderCheckConnector::AttachSerialLink(TFormVerbindung &link)
{
    QObject::connect(&link.Capture(), &TResultCapture::TransferOrderData, &FSelf,
        [this](const TDispensingRecord &record) { DispensingFinished(record); });
}

void TOrderCheckConnector::AttachNetworkUnits(TNetworkUnits &units)
{
    QObject::connect(&units.Records(), &TNetworkRecords::TransferOrderData, &FSelf,
        [this](const TDispensingRecord &record) { DispensingFinished(record); });
}

void TOrderCheckConnector::DispensingFinished(const TDispensingRecord &record)
{
    if (FSoftware == FSystem)
        BookDispensing(record);
}
