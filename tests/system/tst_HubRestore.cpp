#include <QDir>
#include <QSignalSpy>
#include <QTest>

#include "DatabaseBackup.h"
#include "FreePort.h"
#include "HubRig.h"
#include "NetworkUnits.h"
#include "UnitEmulator.h"
#include "UnitLink.h"

// A restore replaces the database under the running program: every engine
// that keeps statements prepared on the old connection must follow, or the
// units' records can no longer be stored and their dispensings are never
// acknowledged.
class TestHubRestore : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void unitRecordIsStoredAndAcknowledgedAfterRestore();

private:
    bool Dispense(const QString &order);

    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TUnitEmulator> FUnit;
};

void TestHubRestore::init()
{
    FRig = std::make_unique<THubRig>();
    const quint16 port = FreePort();
    QVERIFY(port != 0);
    QVERIFY(FRig->Setup(QString(), port));
    FUnit = std::make_unique<TUnitEmulator>();
    FUnit->SetServerPort(port);
    QVERIFY(FUnit->Listen(port));
    THub &hub = FRig->Create();
    hub.Units().Link().SetBindAddress(QHostAddress::LocalHost);
    QVERIFY(FRig->Start());
    QTRY_COMPARE_WITH_TIMEOUT(hub.Units().Link().ServerIP(), QStringLiteral("127.0.0.1"), 5000);
    QVERIFY(FUnit->SendReport(QStringLiteral("W1")));
    QTRY_COMPARE_WITH_TIMEOUT(FUnit->Telegrams().size(), 1, 5000);
    FUnit->ClearTelegrams();
}

void TestHubRestore::cleanup()
{
    FUnit.reset();
    FRig.reset();
}

// A finished dispensing of the unit: true when telegram 9 with status 3 (stored) came back.
bool TestHubRestore::Dispense(const QString &order)
{
    FUnit->ClearTelegrams();
    if (!FUnit->SendOrder(QStringLiteral("W1"), 1, order, 1, 2500))
        return false;
    return QTest::qWaitFor(
        [this] {
            const QStringList telegrams = FUnit->Telegrams();
            return !telegrams.isEmpty() && telegrams.last().split(QLatin1Char(' ')).value(3) == QLatin1String("3");
        },
        10000);
}

void TestHubRestore::unitRecordIsStoredAndAcknowledgedAfterRestore()
{
    THub &hub = FRig->Hub();
    QVERIFY(Dispense(QStringLiteral("4711")));
    QCOMPARE(FRig->Folder().Rows().size(), 1);

    const QString file = FRig->Folder().Root() + QStringLiteral("/copy.bk");
    QSignalSpy backedUp(&hub.Backup(), &TDatabaseBackup::BackupFinished);
    QVERIFY(hub.Backup().DatabaseBackup(file, true));
    QVERIFY(backedUp.wait(30000));
    QCOMPARE(backedUp.first().first().toBool(), true);
    QSignalSpy restored(&hub.Backup(), &TDatabaseBackup::RestoreFinished);
    QVERIFY(hub.Backup().Restore(file));
    QVERIFY(restored.wait(30000));
    QCOMPARE(restored.first().first().toBool(), true);

    QVERIFY(Dispense(QStringLiteral("4712")));
    QStringList orders;
    for (const TStoredRow &row : FRig->Folder().Rows())
        orders << row.Ordernumber;
    orders.sort();
    QCOMPARE(orders, QStringList({ QStringLiteral("4711"), QStringLiteral("4712") }));
}

QTEST_GUILESS_MAIN(TestHubRestore)
#include "tst_HubRestore.moc"
