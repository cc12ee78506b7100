#pragma once

#include <functional>

#include <QObject>
#include <QQueue>

#include "DoppelOrderList.h"
#include "HttpJob.h"
#include "OrderCheckConnector.h"
#include "OrderCheckVerdict.h"
#include "VolvoData.h"

class TAppContext;
class TConnectorNetwork;
class TConnectorRouter;
struct TDispensingRecord;

// The Volvo GDS DMS: a fresh access token (obtained with a self-signed JWT)
// before every request, REC1 validates the repair order before a release,
// REC2 books the dispensed oil. Requests run one at a time, in order.
class TVolvoConnector : public QObject, public TOrderCheckConnector
{
    Q_OBJECT

public:
    using TBoolDone = std::function<void(bool)>;
    using TTokenDone = std::function<void(const QString &token)>;

    TVolvoConnector(TAppContext &context, const QString &connectionName, QObject *parent = nullptr,
        TConnectorNetwork *network = nullptr);

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // Settings: read from T_SETTING row 1 when the program starts (also
    // without a window); a failed read keeps the values in force.
    bool DisplayAliveTestData();
    void ReadConfiguration() override { DisplayAliveTestData(); }
    bool Protokoll_Volvo_Save(const TVOLVO_Data &entered);
    const TVOLVO_Data &Settings() const { return FSettings; }

    QString OrderServiceUrl(TSoftware software) const override;
    void RequestRelease(const TReleaseRequest &request) override;

    // Drops a duplicate; otherwise queues the validation and answers.
    void CheckOrder_Thread_Start(const TReleaseRequest &requester, const QString &qualityname, double litres);
    // Books a dispensing unless it is stored already.
    void TransferOrderData_Thread_Start(const QString &Ordernumber, const QString &Produktname, double Amount,
        const QDate &Datum, const QTime &Uhrzeit);
    // Books a dispensing: the oil transaction of the order.
    void BookOilTransaction(const QString &Ordernumber, const QString &Produktname, double Amount, const QDate &Datum,
        const QTime &Uhrzeit);

    // The two requests, queued behind the running one.
    void Validate_Repair_Order(const TVOLVO_Data &data, TBoolDone done);
    void Add_Oil_Transaction(const TVOLVO_Data &data, TBoolDone done);
    void MakeToken(const TVOLVO_Data &data, TTokenDone done);

    // Diagnosis window switches (never stored).
    void SetWindowVisible(bool on) { FWindowVisible = on; }
    void SetImmerFreigabe(bool on) { FImmerFreigabe = on; }
    void SetDebug(bool on) { FDebug = on; }

    TDoppelOrderList &DoppelOrders() { return FDoppelOrders; }
    TConnectorNetwork &Network() { return *FNetwork; }
    int QueuedRequests() const { return int(FQueue.size()) + (FBusy ? 1 : 0); }

signals:
    void MemoContentAdd(const QString &text);
    void StatusChanged(const QString &text);
    void TokenShown(const QString &token);
    void RequestShown(TValidate_Add_Oil_Type kind, const QString &url, const QByteArray &body);
    void ResponseShown(const QString &text);
    void Active(bool active);

protected:
    void BookDispensing(const TDispensingRecord &record) override;

private:
    using TStep = std::function<void(std::function<void()> finished)>;

    void Enqueue(TStep step);
    void RunNext();
    void Log(const QString &text) { emit MemoContentAdd(text); }
    void LogDebug(const QString &text);
    void ExecuteAsync(const QByteArray &json, TValidate_Add_Oil_Type kind, const TVOLVO_Data &data, TBoolDone done);
    void Post(const QString &url, const QByteArray &body, const QByteArray &bearer, int timeoutS,
        std::function<void(const THttpReply &)> done);

    TAppContext &FContext;
    QString FConnectionName;
    TConnectorNetwork *FNetwork = nullptr;
    TDoppelOrderList FDoppelOrders;
    TVOLVO_Data FSettings;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTimeUtc(); };
    QQueue<TStep> FQueue;
    bool FBusy = false;
    bool FWindowVisible = false;
    bool FImmerFreigabe = false;
    bool FDebug = false;
};
