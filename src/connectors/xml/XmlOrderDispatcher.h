#pragma once

#include <QObject>

#include "NetworkRelease.h"
#include "OrderRequestDispatcher.h"
#include "XmlConnection.h"
#include "XmlJobEnv.h"

// Sends the release questions of ec@ros 2 and VaudisPro to the DMS's GetOrder
// service, for the controller bus and for the network units.
class TXmlOrderDispatcher : public QObject, public TOrderRequestDispatcher, public TUnitRequestDispatcher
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

    QString XmlUrl(TSoftware software) const override;
    void StartOrderRequest(const TOrderRequest &request) override;
    void StartUnitOrderRequest(const TUnitOrderRequest &request) override;

    // A release question of a network unit (KMX 0, point 1); the answer
    // arrives through XMLOrderRequestAnswerMobidos.
    void StartUnitOrderRequest(const QString &Werknummer, const QString &Auftrag, const QString &Position, int Quality,
        double Menge, bool Test);

signals:
    void XMLAuftragsFreigabeSenden(const QString &SENDEN, const QString &Debuganzeige);
    void XMLOrderRequestAnswerMobidos(const QString &Auftrag, const QString &Position, const QString &Werknummer,
        const QString &DebugStr, bool Freigabe);

private:
    TXmlJobEnv FEnv;
    TXmlConnection FConnection;
    bool FTest = false;
};
