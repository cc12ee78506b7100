#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include "Database.h"
#include "DatabaseBackup.h"
#include "DbTestFolder.h"
#include "ReportFixture.h"
#include "ReportWorker.h"
#include "Reports.h"
#include "StockStore.h"

// The hand-entered stock: remaining litres are the deliveries minus what was
// dispensed since the first delivery, and the stock survives a backup and a
// restore through the database module, with the report worker running.
class TestStock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void remainingFollowsDeliveriesAndDispensings();
    void badEntriesAreRefused_data();
    void badEntriesAreRefused();
    void stockSurvivesBackupAndRestore();
    void backupFromBeforeTheStockRestoresToAnEmptyStock();

private:
    TStockResult LoadedStock();
    void Dispense(const QString &date, const QString &product, double litres);
    QSqlDatabase Db() const { return FModule->Database(); }

    std::unique_ptr<TDbTestFolder> FFolder;
    std::unique_ptr<TDatabase> FModule;
    std::unique_ptr<TDatabaseBackup> FBackup;
    std::unique_ptr<TReports> FReports;
};

void TestStock::init()
{
    FFolder = std::make_unique<TDbTestFolder>();
    QVERIFY(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript()));
    FModule = std::make_unique<TDatabase>(FFolder->Context());
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    FBackup = std::make_unique<TDatabaseBackup>(FFolder->Context(), *FModule);
    FReports = std::make_unique<TReports>(FModule->ConnectionName());
    // As the window wires them: no report connection stays open on a file
    // that a restore replaces.
    connect(FBackup.get(), &TDatabaseBackup::PollingPauseRequested, FReports.get(), &TReports::SuspendDatabase);
    connect(FBackup.get(), &TDatabaseBackup::BackupFinished, FReports.get(), &TReports::ResumeDatabase);
    connect(FBackup.get(), &TDatabaseBackup::RestoreFinished, FReports.get(), &TReports::ResumeDatabase);
    connect(FModule.get(), &TDatabase::ConnectionChanged, FReports.get(), &TReports::DatabaseConnectionChanged);
}

void TestStock::cleanup()
{
    FReports.reset();
    FBackup.reset();
    FModule.reset();
    FFolder.reset();
}

TStockResult TestStock::LoadedStock()
{
    // Entries made before queue loads of their own: the one that counts is
    // the last, once the worker has nothing left to do.
    QSignalSpy ready(FReports.get(), &TReports::StockReady);
    FReports->RefreshOverview();
    if (!QTest::qWaitFor([this] { return FReports->Worker().Pending() == 0; }, 10000) || ready.isEmpty())
        return {};
    return ready.takeLast().at(0).value<TStockResult>();
}

void TestStock::Dispense(const QString &date, const QString &product, double litres)
{
    TFixtureRecord r;
    r.Date = date;
    r.Product = product;
    r.Volume = litres;
    QString error;
    QVERIFY2(AddRecord(Db(), r, &error), qPrintable(error));
}

void TestStock::remainingFollowsDeliveriesAndDispensings()
{
    // Dispensed before the first delivery: not taken from the stock.
    Dispense(QStringLiteral("2025-01-09"), QStringLiteral("011"), 40.0);
    FReports->AddDelivery({ 0, QStringLiteral("11"), QDate(2025, 1, 10), 100.0, QStringLiteral("drum 1") });
    FReports->SetReorderLevel(QStringLiteral("011"), 60.0);
    TStockResult stock = LoadedStock();
    QVERIFY2(stock.Ok, qPrintable(stock.Error));
    QCOMPARE(stock.Levels.size(), 1);
    QCOMPARE(stock.Levels.at(0).Productnumber, QStringLiteral("011"));
    QCOMPARE(stock.Levels.at(0).Remaining(), 100.0);
    QVERIFY(!stock.Levels.at(0).BelowReorderLevel());

    // The day of the first delivery counts; other products do not.
    Dispense(QStringLiteral("2025-01-10"), QStringLiteral("011"), 5.0);
    Dispense(QStringLiteral("2025-02-01"), QStringLiteral("011"), 37.5);
    Dispense(QStringLiteral("2025-02-01"), QStringLiteral("021"), 9.0);
    stock = LoadedStock();
    QCOMPARE(stock.Levels.at(0).Dispensed, 42.5);
    QCOMPARE(stock.Levels.at(0).Remaining(), 57.5);
    QVERIFY(stock.Levels.at(0).BelowReorderLevel());

    // A second delivery adds up; the first delivery's date still counts.
    FReports->AddDelivery({ 0, QStringLiteral("011"), QDate(2025, 3, 1), 50.0, QString() });
    stock = LoadedStock();
    QCOMPARE(stock.Deliveries.size(), 2);
    QCOMPARE(stock.Deliveries.at(0).DeliveryDate, QDate(2025, 3, 1)); // newest first
    QCOMPARE(stock.Levels.at(0).Remaining(), 107.5);
    QVERIFY(!stock.Levels.at(0).BelowReorderLevel());

    // Deleting the first delivery moves the start to 1 March: nothing dispensed since.
    FReports->DeleteDelivery(stock.Deliveries.at(1).Id);
    stock = LoadedStock();
    QCOMPARE(stock.Levels.at(0).Delivered, 50.0);
    QCOMPARE(stock.Levels.at(0).Dispensed, 0.0);
    // A level of 0 removes the reorder level.
    FReports->SetReorderLevel(QStringLiteral("011"), 0.0);
    stock = LoadedStock();
    QCOMPARE(stock.Levels.at(0).ReorderLevel, 0.0);
}

void TestStock::badEntriesAreRefused_data()
{
    QTest::addColumn<QString>("product");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<double>("litres");
    QTest::newRow("product 0") << "0" << QDate(2025, 1, 1) << 10.0;
    QTest::newRow("product not a number") << "1; DROP TABLE T_STOCK_DELIVERY" << QDate(2025, 1, 1) << 10.0;
    QTest::newRow("product above 999") << "1000" << QDate(2025, 1, 1) << 10.0;
    QTest::newRow("no litres") << "011" << QDate(2025, 1, 1) << 0.0;
    QTest::newRow("negative litres") << "011" << QDate(2025, 1, 1) << -5.0;
    QTest::newRow("not a number") << "011" << QDate(2025, 1, 1) << std::numeric_limits<double>::quiet_NaN();
    QTest::newRow("infinite") << "011" << QDate(2025, 1, 1) << std::numeric_limits<double>::infinity();
    QTest::newRow("no date") << "011" << QDate() << 10.0;
}

void TestStock::badEntriesAreRefused()
{
    QFETCH(QString, product);
    QFETCH(QDate, date);
    QFETCH(double, litres);
    QSignalSpy refused(FReports.get(), &TReports::StockError);
    FReports->AddDelivery({ 0, product, date, litres, QString() });
    const TStockResult stock = LoadedStock();
    QVERIFY(stock.Ok);
    QCOMPARE(refused.size(), 1);
    QVERIFY(stock.Deliveries.isEmpty());
    QVERIFY(stock.Levels.isEmpty());
}

void TestStock::stockSurvivesBackupAndRestore()
{
    Dispense(QStringLiteral("2025-04-02"), QStringLiteral("011"), 12.0);
    FReports->AddDelivery({ 0, QStringLiteral("011"), QDate(2025, 4, 1), 200.0, QStringLiteral("Tank 1") });
    FReports->SetReorderLevel(QStringLiteral("011"), 50.0);
    const TStockResult before = LoadedStock();
    QCOMPARE(before.Levels.size(), 1);
    QCOMPARE(before.Levels.at(0).Remaining(), 188.0);

    const QString file = FFolder->Path(QStringLiteral("backup/stock.bk"));
    QSignalSpy backupDone(FBackup.get(), &TDatabaseBackup::BackupFinished);
    QVERIFY(FBackup->DatabaseBackup(file, true));
    QVERIFY(backupDone.wait(15000));
    QCOMPARE(backupDone.at(0).at(0).toBool(), true);

    // Changed after the backup: the restore must bring back the state above.
    FReports->AddDelivery({ 0, QStringLiteral("021"), QDate(2025, 4, 3), 30.0, QString() });
    FReports->SetReorderLevel(QStringLiteral("011"), 500.0);
    Dispense(QStringLiteral("2025-04-04"), QStringLiteral("011"), 100.0);
    QCOMPARE(LoadedStock().Levels.size(), 2);
    // A report job in flight when the restore starts must not keep the old file open.
    FReports->RefreshOverview();

    QSignalSpy restoreDone(FBackup.get(), &TDatabaseBackup::RestoreFinished);
    QVERIFY(FBackup->Restore(file));
    QVERIFY(restoreDone.wait(15000));
    QCOMPARE(restoreDone.at(0).at(0).toBool(), true);
    QVERIFY(!FReports->Worker().Suspended());

    const TStockResult after = LoadedStock();
    QVERIFY2(after.Ok, qPrintable(after.Error));
    QCOMPARE(after.Levels.size(), 1);
    QCOMPARE(after.Levels.at(0).Delivered, 200.0);
    QCOMPARE(after.Levels.at(0).Dispensed, 12.0);
    QCOMPARE(after.Levels.at(0).ReorderLevel, 50.0);
    QCOMPARE(after.Deliveries.size(), 1);
    QCOMPARE(after.Deliveries.at(0).Note, QStringLiteral("Tank 1"));
    // The program's own connection sees the same file as the report worker.
    QSqlQuery q(Db());
    QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM T_STOCK_DELIVERY")) && q.next());
    QCOMPARE(q.value(0).toInt(), 1);
    QVERIFY(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
    QCOMPARE(q.value(0).toString(), QStringLiteral("ok"));
}

void TestStock::backupFromBeforeTheStockRestoresToAnEmptyStock()
{
    // A backup of a program version without the stock tables.
    const QString file = FFolder->Path(QStringLiteral("backup/old.bk"));
    QSignalSpy backupDone(FBackup.get(), &TDatabaseBackup::BackupFinished);
    QVERIFY(FBackup->DatabaseBackup(file, true));
    QVERIFY(backupDone.wait(15000));
    FReports->AddDelivery({ 0, QStringLiteral("011"), QDate(2025, 4, 1), 10.0, QString() });
    QCOMPARE(LoadedStock().Levels.size(), 1);

    QSignalSpy restoreDone(FBackup.get(), &TDatabaseBackup::RestoreFinished);
    QVERIFY(FBackup->Restore(file));
    QVERIFY(restoreDone.wait(15000));
    QCOMPARE(restoreDone.at(0).at(0).toBool(), true);
    const TStockResult after = LoadedStock();
    QVERIFY2(after.Ok, qPrintable(after.Error));
    QVERIFY(after.Levels.isEmpty());
    // The tables are made again on first use and take new entries.
    FReports->AddDelivery({ 0, QStringLiteral("011"), QDate(2025, 4, 5), 20.0, QString() });
    QCOMPARE(LoadedStock().Levels.value(0).Delivered, 20.0);
}

QTEST_GUILESS_MAIN(TestStock)
#include "tst_Stock.moc"
