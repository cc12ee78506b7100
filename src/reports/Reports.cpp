/*
 * Turns reporting requests into jobs for one TReportWorker and turns their results into signals.
 * Each request keeps its result in a shared_ptr that the job fills on the worker thread and the
 * done part reads afterwards on this thread. A connection error from the worker marks or replaces
 * that result. Because the worker runs jobs in order, a stock change posted before LoadStock is
 * seen by that read, and the single-shot timer merges a burst of stored records into one refresh.
 */
#include "Reports.h"

#include <memory>

#include <QTimer>

#include "ReportWorker.h"

TReports::TReports(const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FWorker(new TReportWorker(connectionName, this))
    , FRefreshTimer(new QTimer(this))
{
    FRefreshTimer->setSingleShot(true);
    FRefreshTimer->setInterval(REFRESH_DELAY_MS);
    connect(FRefreshTimer, &QTimer::timeout, this, [this] { RefreshOverview(false); });
}

TReports::~TReports() = default;

void TReports::SetSoftware(TSoftware software)
{
    // A fixed system is wrapped as a source, so Software() always asks FSoftwareSource.
    FSoftwareSource = [software] { return software; };
}

void TReports::DatabaseConnectionChanged() { FWorker->Reset(); }

void TReports::SuspendDatabase() { FWorker->Suspend(); }

void TReports::ResumeDatabase() { FWorker->Resume(); }

void TReports::RequestReport(const TReportRequest &request)
{
    // Each request takes the next serial. A done part that sees a newer serial drops its result,
    // so only the last report asked for is emitted.
    const quint64 serial = ++FReportSerial;
    auto result = std::make_shared<TReportResult>();
    FWorker->Run([request, result](const QSqlDatabase &db, QString *) { *result = RunReport(db, request); },
        [this, serial, result, request](const QString &error) {
            if (serial != FReportSerial)
                return;
            // The job did not run when the connection failed, so the result is still default and
            // gets the request and the error here.
            if (!error.isEmpty()) {
                result->Request = request;
                result->Ok = false;
                result->Error = error;
            }
            emit ReportReady(*result);
        });
}

void TReports::ScheduleRefresh()
{
    // Started only when idle: the first record of a burst fixes the deadline, and later ones do
    // not push it back.
    if (!FRefreshTimer->isActive())
        FRefreshTimer->start();
}

void TReports::RefreshOverview(bool full)
{
    // A direct refresh cancels a pending timed one.
    FRefreshTimer->stop();
    const QDateTime now = FClock();
    const QDate today = now.date();
    // Full when there was never a full count, when FULL_COUNT_INTERVAL_SECS has passed, or when
    // the clock went back. With the last full count at 10:00:00, a call at 10:04:59 (299 s) stays
    // partial and one at 10:05:00 is full.
    if (!FFullCount.isValid() || FFullCount.secsTo(now) >= FULL_COUNT_INTERVAL_SECS || FFullCount > now)
        full = true;
    if (full)
        FFullCount = now;
    // Shared with the job: the earlier counts for a count of today's records only.
    auto earlier = full ? std::shared_ptr<TDeliveryCounts>() : std::make_shared<TDeliveryCounts>(FCounts);
    const TSoftware software = Software();
    auto counts = std::make_shared<TDeliveryCounts>();
    auto summary = std::make_shared<TTodaySummary>();
    FWorker->Run(
        [=](const QSqlDatabase &db, QString *) {
            *counts = CountDeliveries(db, software, today, earlier.get());
            *summary = LoadTodaySummary(db, today);
        },
        [this, counts, summary](const QString &error) {
            if (!error.isEmpty()) {
                counts->Ok = summary->Ok = false;
                counts->Error = summary->Error = error;
            }
            // FCounts changes only here, when a job is done, so a partial refresh posted before
            // the previous one finishes builds on the older counts.
            FCounts = *counts;
            emit DeliveryCountsReady(*counts);
            emit TodayReady(*summary);
        });
    LoadStock();
}

void TReports::LoadStock()
{
    auto stock = std::make_shared<TStockResult>();
    FWorker->Run([stock](const QSqlDatabase &db, QString *) { *stock = TStockStore::Load(db); },
        [this, stock](const QString &error) {
            if (!error.isEmpty())
                stock->Error = error;
            emit StockReady(*stock);
        });
}

void TReports::ChangeStock(std::function<bool(const QSqlDatabase &db, TStockOutcome &outcome)> change, TStockDone done)
{
    auto outcome = std::make_shared<TStockOutcome>();
    FWorker->Run([change, outcome](const QSqlDatabase &db, QString *) { change(db, *outcome); },
        [this, outcome, done](const QString &error) {
            if (!error.isEmpty())
                outcome->Error = error;
            // Failure is read from outcome.Error, which the store functions fill when they refuse
            // an entry or fail.
            if (!outcome->Error.isEmpty())
                emit StockError(outcome->Error);
            if (done)
                done(*outcome);
        });
    // Posted after the change, so the stock read sees the change and StockReady follows done.
    LoadStock();
}

void TReports::AddDelivery(const TStockDelivery &delivery, TStockDone done)
{
    ChangeStock(
        [delivery](const QSqlDatabase &db, TStockOutcome &outcome) {
            return TStockStore::AddDelivery(db, delivery, &outcome.Error, &outcome.Id);
        },
        std::move(done));
}

void TReports::DeleteDelivery(qint64 id, TStockDone done)
{
    ChangeStock(
        [id](const QSqlDatabase &db, TStockOutcome &outcome) {
            return TStockStore::DeleteDelivery(db, id, &outcome.Error, &outcome.Removed);
        },
        std::move(done));
}

void TReports::SetReorderLevel(const QString &product, double litres, TStockDone done)
{
    ChangeStock(
        [product, litres](const QSqlDatabase &db, TStockOutcome &outcome) {
            return TStockStore::SetReorderLevel(db, product, litres, &outcome.Error, &outcome.PreviousLevel);
        },
        std::move(done));
}
