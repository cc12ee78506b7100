#pragma once

#include <functional>

#include <QObject>

#include "DoppelOrderList.h"
#include "HttpJob.h"
#include "OrderCheckConnector.h"
#include "OrderCheckVerdict.h"
#include "WegosSettings.h"
#include "WegosSoap.h"

class TAppContext;
class TConnectorNetwork;
class TConnectorRouter;
struct TDispensingRecord;

// One WEGOS release question.
struct TWegosCheck
{
    TReleaseRequest Requester; // as checked (see CheckRequest)
    QString Quality; // quality number as decimal text (the job)
    QString Qualityname;
    double Quantity = 0.0; // litres
};

// The WEGOS DMS (SAP RFC functions as SOAP services): the open-order check
// before each release and the booking of each dispensed quantity. Calls run
// asynchronously on the main thread, each limited by the configured time-out.
class TWegosConnector : public QObject, public TOrderCheckConnector
{
    Q_OBJECT

public:
    using TBoolDone = std::function<void(bool)>;
    using TListDone = std::function<void(const QList<QPair<QString, QString>> &orders)>;

    TWegosConnector(TAppContext &context, const QString &connectionName, QObject *parent = nullptr,
        TConnectorNetwork *network = nullptr);

    // Reads the settings row; on an error the previous values stay.
    bool ReadWegosConfiguration();
    void ReadConfiguration() override { ReadWegosConfiguration(); }
    bool SaveWEGOStoDB(const TWEGOSSettings &entered);
    const TWEGOSSettings &WEGOSSettings() const { return FSettings; }

    QString OrderServiceUrl(TSoftware software) const override;
    void RequestRelease(const TReleaseRequest &request) override;

    void CheckOrder(const TWegosCheck &check);
    // A finished dispensing of a WEGOS order: forget its check, book it.
    void TransferOrderData(const QString &Ordernumber, const QString &Quality, const QString &Position,
        const QString &Produktname, const QString &UserId, double Amount, const QDate &Datum, const QTime &Uhrzeit);

    void OIL_CHECK_OPEN_ORD(const QString &Auftrag, const QString &JOB, TBoolDone done);
    void OIL_IMPORT_POS(const TWEGOS_Data &data, TBoolDone done);
    void OIL_OPEN_ORDERS(TListDone done);

    // Debug window switches (never stored).
    void SetDebugWindowVisible(bool on) { FDebugVisible = on; }
    void SetOnlineCheckOpenOrders(bool on) { FOnlineCheck = on; }
    void SetCheckOpenOrdersResult(bool on) { FOfflineCheckResult = on; }
    void SetOnlineImportPos(bool on) { FOnlineImportPos = on; }
    void SetImmerFreigabe(bool on) { FImmerFreigabe = on; }

    TDoppelOrderList &DoppelOrders() { return FDoppelOrders; }
    TConnectorNetwork &Network() { return *FNetwork; }

signals:
    void PrintStatus(const QString &text);
    void StatusLabel(const QString &text);
    void OnlineAktiv(bool active);
    void SettingsRead(const TWEGOSSettings &settings);

protected:
    void BookDispensing(const TDispensingRecord &record) override;

private:
    void Call(const QString &function, const QByteArray &envelope, std::function<void(const THttpReply &)> done);
    // The set-up of the next call: the shared one, or, with a client
    // certificate in [WEGOS] CertFile and KeyFile, one of its own; nothing
    // (and the reason) when the certificate cannot be used.
    TConnectorNetwork *CallNetwork(QString *error);
    void Status(const QString &text);

    TAppContext &FContext;
    QString FConnectionName;
    TConnectorNetwork *FNetwork = nullptr;
    // The set-up with the client certificate, the files it was made from
    // (names and times, so a renewed file is taken at the next call) and why
    // they could not be used.
    TConnectorNetwork *FClientNetwork = nullptr;
    QString FClientIdentity;
    QString FClientError;
    TDoppelOrderList FDoppelOrders;
    TWEGOSSettings FSettings;
    bool FDebugVisible = false;
    bool FOnlineCheck = true;
    bool FOfflineCheckResult = false;
    bool FOnlineImportPos = true;
    bool FImmerFreigabe = false;
};
