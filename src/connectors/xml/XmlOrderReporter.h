#pragma once

#include <QObject>
#include <QSet>
#include <QVariant>

#include "RecordDelivery.h"
#include "XmlConnection.h"
#include "XmlJobEnv.h"

struct TDispensingRecord;

// Starts the order updates of finished dispensings and the retries of
// unconfirmed rows with the connection in effect.
class TXmlOrderReporter : public QObject, public TOrderUpdateWriter
{
    Q_OBJECT

public:
    TXmlOrderReporter(const TXmlJobEnv &env, QObject *parent = nullptr);

    void SetConnection(const TXmlConnection &connection) { FConnection = connection; }
    void SetSoftware(TSoftware software) { FEnv.Software = software; }
    void SetTransferData(bool on) { FTransferData = on; }
    // XmlDebugTest: the update, retry and alive jobs take their test answers.
    void SetTest(bool on) { FTest = on; }

    // A finished dispensing of the controller bus or of a network unit: the
    // row is written at once, the report to the DMS follows.
    TStoreResult StoreAndReport(const TDispensingRecord &record) override;
    // The data view's double-click on a row, or "Resend pending"; false when
    // the row may not be retried: its stored state (not the caller's copy,
    // which may be older) allows no retry, or a report of it is under way.
    bool RetryRow(const QVariant &id, const QString &ordernumber, const QString &sparepart, const QString &country,
        const QString &region, const QString &dealer, const QString &orderItemId, double orderStocks);

signals:
    void RecordsChanged();

private:
    TXmlJobEnv FEnv;
    TXmlConnection FConnection;
    // Rows whose report or retry is under way: sending one again before its
    // answer is in could book it twice.
    template <typename TJob> void Track(qlonglong id, TJob *job);

    bool FTransferData = true;
    bool FTest = false;
    QSet<qlonglong> FUnderWay;
};
