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
    FSoftwareSource = [software] { return software; };
}

void TReports::DatabaseConnectionChanged() { FWorker->Reset(); }

void TReports::SuspendDatabase() { FWorker->Suspend(); }

void TReports::ResumeDatabase() { FWorker->Resume(); }

void TReports::RequestReport(const TReportRequest &request)
{
    const quint64 serial = ++FReportSerial;
    auto result = std::make_shared<TReportResult>();
    FWorker->Run([request, result](const QSqlDatabase &db, QString *) { *result = RunReport(db, request); },
        [this, serial, result, request](const QString &error) {
            if (serial != FReportSerial)
                return;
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
    if (!FRefreshTimer->isActive())
        FRefreshTimer->start();
}

void TReports::RefreshOverview(bool full)
{
    FRefreshTimer->stop();
    const QDateTime now = FClock();
    const QDate today = now.date();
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

void TReports::AddDelivery(const TStockDelivery &delivery)
{
    auto failure = std::make_shared<QString>();
    FWorker->Run([delivery, failure](
                     const QSqlDatabase &db, QString *) { TStockStore::AddDelivery(db, delivery, failure.get()); },
        [this, failure](const QString &error) {
            if (!error.isEmpty() || !failure->isEmpty())
                emit StockError(error.isEmpty() ? *failure : error);
        });
    LoadStock();
}

void TReports::DeleteDelivery(qint64 id)
{
    auto failure = std::make_shared<QString>();
    FWorker->Run(
        [id, failure](const QSqlDatabase &db, QString *) { TStockStore::DeleteDelivery(db, id, failure.get()); },
        [this, failure](const QString &error) {
            if (!error.isEmpty() || !failure->isEmpty())
                emit StockError(error.isEmpty() ? *failure : error);
        });
    LoadStock();
}

void TReports::SetReorderLevel(const QString &product, double litres)
{
    auto failure = std::make_shared<QString>();
    FWorker->Run([product, litres, failure](const QSqlDatabase &db,
                     QString *) { TStockStore::SetReorderLevel(db, product, litres, failure.get()); },
        [this, failure](const QString &error) {
            if (!error.isEmpty() || !failure->isEmpty())
                emit StockError(error.isEmpty() ? *failure : error);
        });
    LoadStock();
}
