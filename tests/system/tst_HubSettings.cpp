#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "DatabaseBackup.h"
#include "DispensingReporting.h"
#include "DmsHealth.h"
#include "HubRig.h"
#include "KmxBus.h"
#include "OrderFileImport.h"
#include "OrderList.h"
#include "SettingsFacade.h"

// The composed program's settings as the user changes them through the hub,
// on a real data folder with a controller on the bus: each change takes effect
// at once in the engines that follow it.
class TestHubSettings : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void savedImportFolderIsImportedAtOnce();
    void importFollowsTheSystem();
    void coswareChecksAgainstTheOrderList_data();
    void coswareChecksAgainstTheOrderList();
    void failedBackupLeavesTheBusPolling();
    void pendingDataLineIsResentAndHealthFollowsTheFolder();
    void exportFileHealthFollowsTheFolder_data();
    void exportFileHealthFollowsTheFolder();

private:
    bool DropOrderFile(const QString &order) const;
    // One request of point 1; true when the controller got an answer.
    bool Request(const QString &order, bool *released);
    // A released request of point 1 that ends with 1.99 l; true once the
    // controller got its end acknowledgement.
    bool Dispense(const QString &order);

    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TKmxBus> FBus;
};

void TestHubSettings::init()
{
    FRig = std::make_unique<THubRig>();
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    QVERIFY(FRig->Setup(FBus->SlavePath(), 0));
    QVERIFY(FRig->SetPointQuality(1, 1, 41));
}

void TestHubSettings::cleanup()
{
    FRig.reset();
    FBus.reset();
}

bool TestHubSettings::DropOrderFile(const QString &order) const
{
    // Type 01, workshop 0042, order, position, quality 41, 5 l.
    QFile file(FRig->Folder().Exchange() + QStringLiteral("Orders.txt"));
    return file.open(QIODevice::WriteOnly)
        && file.write("010042" + order.toLatin1() + "0000" + "41" + "0005000\r\n") > 0;
}

bool TestHubSettings::Request(const QString &order, bool *released)
{
    const int before = FBus->CountReceived(QStringLiteral("0F"));
    TKmxPoint point;
    point.State = 1;
    point.Order = order;
    point.Quantity = 2000;
    FBus->SetPoint('0', 1, point);
    if (!QTest::qWaitFor([&] { return FBus->CountReceived(QStringLiteral("0F")) > before; }, 20000))
        return false;
    *released = FBus->Received().contains(QStringLiteral("0F") + order + QStringLiteral("10000"));
    return true;
}

bool TestHubSettings::Dispense(const QString &order)
{
    bool released = false;
    if (!Request(order, &released) || !released)
        return false;
    const int acks = FBus->CountReceived(QStringLiteral("0L"));
    TKmxPoint point;
    point.State = 3;
    point.Order = order;
    point.Quantity = 1990;
    FBus->SetPoint('0', 1, point);
    return QTest::qWaitFor([&] { return FBus->CountReceived(QStringLiteral("0L")) > acks; }, 20000);
}

void TestHubSettings::savedImportFolderIsImportedAtOnce()
{
    QVERIFY(FRig->Ini().WriteString("Administration", "Network", QString()));
    QVERIFY(FRig->Start());
    THub &hub = FRig->Hub();
    QVERIFY(DropOrderFile(QStringLiteral("00090000001")));
    QVERIFY(!hub.Settings().SetImportFolder(FRig->Folder().Root() + QStringLiteral("/no-such-folder")));
    QCOMPARE(FRig->Ini().ReadString("Administration", "Network"), QString());

    QVERIFY(hub.Settings().SetImportFolder(FRig->Folder().Exchange()));
    QCOMPARE(FRig->Ini().ReadString("Administration", "Network"), FRig->Folder().Exchange());
    QTRY_COMPARE_WITH_TIMEOUT(hub.Orders().Count(), 1, 10000);
    QVERIFY(!QFile::exists(FRig->Folder().Exchange() + QStringLiteral("Orders.txt")));
}

void TestHubSettings::importFollowsTheSystem()
{
    QVERIFY(FRig->Start());
    THub &hub = FRig->Hub();
    QVERIFY(hub.OrderImport().Running());
    // A web-service system takes no order files; switching back resumes.
    QCOMPARE(hub.Settings().SetSoftware(pEcaros), TSoftwareSelection::srChanged);
    QVERIFY(!hub.OrderImport().Running());
    QVERIFY(DropOrderFile(QStringLiteral("00090000002")));
    QCOMPARE(hub.Settings().SetSoftware(pFile), TSoftwareSelection::srChanged);
    QVERIFY(hub.OrderImport().Running());
    QTRY_COMPARE_WITH_TIMEOUT(hub.Orders().Count(), 1, 10000);
}

void TestHubSettings::coswareChecksAgainstTheOrderList_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<bool>("released");
    QTest::newRow("listed order") << "00090000003" << true;
    QTest::newRow("order not listed") << "00090000004" << false;
}

void TestHubSettings::coswareChecksAgainstTheOrderList()
{
    // COSware has no order service: "check dispensing data" looks into the
    // order list like the file systems, never waits for an alive test.
    QFETCH(QString, order);
    QFETCH(bool, released);
    QVERIFY(FRig->Ini().WriteString("Administration", "Software", QString::number(pCOSware)));
    QVERIFY(FRig->Ini().WriteString("Administration", "Ordercheck", "0"));
    QFile list(FRig->Folder().ProgramData() + QStringLiteral("/settings/Ordernumber.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    QVERIFY(list.write("010042000900000030000410005000\r\n") > 0);
    list.close();
    QVERIFY(FRig->Start());
    bool answer = false;
    QVERIFY(Request(order, &answer));
    QCOMPARE(answer, released);
}

void TestHubSettings::failedBackupLeavesTheBusPolling()
{
    QVERIFY(FRig->Start());
    THub &hub = FRig->Hub();
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 1, 20000);
    // The target is taken by a folder of that name: the dump cannot be written.
    const QString target = FRig->Folder().Root() + QStringLiteral("/taken.bk");
    QVERIFY(QDir().mkpath(target));
    QSignalSpy finished(&hub.Backup(), &TDatabaseBackup::BackupFinished);
    QVERIFY(hub.Backup().DatabaseBackup(target, true));
    QVERIFY(finished.wait(30000));
    QCOMPARE(finished.first().first().toBool(), false);
    FBus->ClearReceived();
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 2, 10000);
    const QStringList errors = FRig->Folder().Errors();
    QVERIFY2(errors.join('\n').contains(QStringLiteral("BACKUP EXCEPTION")), qPrintable(errors.join('\n')));
    QVERIFY(FRig->Ini().ReadString("Backup", "message").endsWith(QStringLiteral("result: fail")));
}

// The File DMS's exchange folder is away when a dispensing ends: the overview's
// health shows the failure and the line waits; once the folder is back,
// "Resend pending" writes it at once and the health shows the success.
void TestHubSettings::pendingDataLineIsResentAndHealthFollowsTheFolder()
{
    QVERIFY(FRig->Start());
    THub &hub = FRig->Hub();
    TDataFileOutbox &outbox = hub.Reporting().Outbox();
    // Only the resend may write the line here, not the outbox's own retry.
    outbox.SetRetryInterval(std::chrono::minutes(10));
    const QString exchange = FRig->Folder().Exchange();
    QVERIFY(QDir(exchange).removeRecursively());

    QVERIFY(Dispense(QStringLiteral("00090000002")));
    QTRY_COMPARE_WITH_TIMEOUT(outbox.PendingCount(), 1, 10000);
    QVERIFY(!hub.DmsHealth().LastError().isEmpty());
    QVERIFY(!hub.DmsHealth().LastSuccess().isValid());

    QVERIFY(QDir().mkpath(exchange));
    QCOMPARE(hub.ResendPending(), 1);
    QCOMPARE(outbox.PendingCount(), 0);
    QFile data(exchange + QStringLiteral("Transact.txt"));
    QVERIFY(data.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = data.readAll().split('\n');
    QCOMPARE(lines.count() - 1, 1);
    QVERIFY(lines.first().contains("90000002"));
    QVERIFY(hub.DmsHealth().LastSuccess().isValid());
    QCOMPARE(hub.ResendPending(), 0);
}

void TestHubSettings::exportFileHealthFollowsTheFolder_data()
{
    QTest::addColumn<int>("software");
    QTest::newRow("Autoline CSV") << int(pAutolineCSV);
    QTest::newRow("COSware") << int(pCOSware);
    QTest::newRow("QNT") << int(pQNT);
}

// The systems that take an export file per dispensing: while their export
// folder is away the overview's health shows why, and once it is back
// "Resend pending" writes the file and the health shows the success.
void TestHubSettings::exportFileHealthFollowsTheFolder()
{
    QFETCH(int, software);
    QVERIFY(FRig->Start());
    THub &hub = FRig->Hub();
    QCOMPARE(hub.Settings().SetSoftware(static_cast<TSoftware>(software)), TSoftwareSelection::srChanged);
    QVERIFY(hub.Settings().SetReleaseMode(rmAllowAll));
    QVERIFY(hub.Settings().SetTransfer(true));
    const QString folder = FRig->Folder().Root() + QStringLiteral("/export/");
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(hub.Reporting().ExportDirectory().SaveExportDirectory(folder));
    QVERIFY(QDir(folder).removeRecursively());

    QVERIFY(Dispense(QStringLiteral("00090000003")));
    QTRY_VERIFY_WITH_TIMEOUT(hub.DmsHealth().LastError().contains(QStringLiteral("Export folder missing")), 10000);
    QVERIFY(!hub.DmsHealth().LastSuccess().isValid());

    QVERIFY(QDir().mkpath(folder));
    QVERIFY(hub.ResendPending() >= 1);
    QTRY_VERIFY_WITH_TIMEOUT(hub.DmsHealth().LastSuccess().isValid(), 10000);
    QCOMPARE(QDir(folder).entryList(QDir::Files).size(), 1);
}

QTEST_GUILESS_MAIN(TestHubSettings)
#include "tst_HubSettings.moc"
