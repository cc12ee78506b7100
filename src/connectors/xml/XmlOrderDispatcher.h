#pragma once

#include <QObject>

#include "ReleaseService.h"
#include "XmlConnection.h"
#include "XmlJobEnv.h"

// Sends the release questions of ec@ros 2 and VaudisPro to the DMS's GetOrder
// service, for the controller bus and for the network units.
class TXmlOrderDispatcher : public QObject, public TReleaseService
{
    Q_OBJECT

public:
    TXmlOrderDispatcher(const TXmlJobEnv &env, QObject *parent = nullptr);

    void SetConnection(const TXmlConnection &connection) { FConnection = connection; }
    const TXmlConnection &Connection() const { return FConnection; }
    void SetSoftware(TSoftware software) { FEnv.Software = software; }
    // Serial requests in test mode take the built-in answer.
    void SetTest(bool on) { FTest = on; }

    static bool IsXmlOrderSoftware(TSoftware software) { return software == pEcaros || software == pVaudisPro; }

    QString OrderServiceUrl(TSoftware software) const override;
    // A point's question is asked as its system, a unit's as the selected one.
    void RequestRelease(const TReleaseRequest &request) override;

signals:
    void Decided(const TReleaseVerdict &verdict);

private:
    TXmlJobEnv FEnv;
    TXmlConnection FConnection;
    bool FTest = false;
};
