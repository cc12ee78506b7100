#pragma once

#include <functional>
#include <optional>

#include <QDateTime>
#include <QObject>

#include "DeliveryCounts.h"
#include "ReportQuery.h"
#include "Software.h"
#include "StockStore.h"
#include "TodaySummary.h"

class QTimer;
class TReportWorker;

// How one change of the stock went, for the one who asked for it.
struct TStockOutcome
{
    QString Error; // empty: stored
    qint64 Id = 0; // a new delivery's number
    std::optional<TStockDelivery> Removed; // the deleted delivery; nullopt when there was none
    double PreviousLevel = 0.0; // the reorder level before (0: none)
};

// The reporting engine: consumption reports, delivery counts, today's
// summary and the hand-entered stock. Every database access runs on the
// report worker's thread; results come back as signals on the caller's
// thread, so neither the window nor the bus waits for an aggregation.
class TReports : public QObject
{
    Q_OBJECT

public:
    // Records stored in a burst lead to one refresh of the overview.
    static constexpr int REFRESH_DELAY_MS = 2000;
    // The delivery counts of all records need the whole table (a second at
    // a million rows): between full counts only today's records are read.
    static constexpr qint64 FULL_COUNT_INTERVAL_SECS = 300;

    explicit TReports(const QString &connectionName, QObject *parent = nullptr);
    ~TReports() override;

    // The connected system, fixed or asked at each refresh.
    void SetSoftware(TSoftware software);
    void SetSoftwareSource(std::function<TSoftware()> source) { FSoftwareSource = std::move(source); }
    TSoftware Software() const { return FSoftwareSource(); }
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    QDate Today() const { return FClock().date(); }

    // A new report; an older one still running delivers nothing.
    void RequestReport(const TReportRequest &request);
    // Delivery counts, today's summary and the stock, read anew; full also
    // recounts every record's delivery state.
    void RefreshOverview(bool full = true);
    // A record was stored or changed: refresh after REFRESH_DELAY_MS.
    void ScheduleRefresh();

    // Each change runs on the worker; StockError tells of a failure, the
    // stock read afterwards comes with StockReady; done (when given) hears
    // the outcome before that.
    using TStockDone = std::function<void(const TStockOutcome &outcome)>;
    void AddDelivery(const TStockDelivery &delivery, TStockDone done = {});
    void DeleteDelivery(qint64 id, TStockDone done = {});
    void SetReorderLevel(const QString &product, double litres, TStockDone done = {});

    // The main connection was closed or reopened.
    void DatabaseConnectionChanged();
    // Around a backup or restore: no connection of ours stays open on the
    // file while it is replaced (TReportWorker::Suspend).
    void SuspendDatabase();
    void ResumeDatabase();
    TReportWorker &Worker() const { return *FWorker; }

signals:
    void ReportReady(const TReportResult &result);
    void DeliveryCountsReady(const TDeliveryCounts &counts);
    void TodayReady(const TTodaySummary &summary);
    void StockReady(const TStockResult &stock);
    // A stock entry was refused or could not be stored.
    void StockError(const QString &text);

private:
    void LoadStock();
    void ChangeStock(std::function<bool(const QSqlDatabase &db, TStockOutcome &outcome)> change, TStockDone done);

    TReportWorker *FWorker = nullptr;
    QTimer *FRefreshTimer = nullptr;
    std::function<TSoftware()> FSoftwareSource = [] { return pFile; };
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
    quint64 FReportSerial = 0;
    TDeliveryCounts FCounts;
    QDateTime FFullCount;
};
