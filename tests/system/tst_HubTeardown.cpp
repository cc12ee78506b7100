/*
 * Builds a running hub for ec@ros with a stub web service, an emulated network unit and controller
 * '2' on the bus, and drives one dispensing until its record is in T_DISPENSING_DATA. It then
 * destroys the hub without stopping it. Each engine's destroyed signal notes whether the named
 * connection is still open at that moment. The test expects eight notes, with the database
 * module's last, none without the connection, and the connection gone afterwards.
 */
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>

#include "BusMaster.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "DispensingReporting.h"
#include "FreePort.h"
#include "HubRig.h"
#include "KmxBus.h"
#include "NetworkUnits.h"
#include "OrderFileImport.h"
#include "Reports.h"
#include "SettingStore.h"
#include "StubWebService.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "XmlConnection.h"
#include "XmlConnector.h"

// A hub deleted while it runs, without its Stop, takes its engines down
// before the database they hold statements on: every engine still finds the
// connection open when it goes, and the database module is the last to go.
class TestHubTeardown : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void enginesGoBeforeTheDatabase();

private:
    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TStubWebService> FStub;
};

namespace {

// Counts the stored records on the named connection, fetched with open set to false so nothing
// reopens it; -1 when the query fails or returns no row, which keeps the QTRY comparison with 1
// waiting.
int StoredRecords(const QString &connectionName)
{
    QSqlQuery q(QSqlDatabase::database(connectionName, false));
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM T_DISPENSING_DATA")) && q.next() ? q.value(0).toInt() : -1;
}

} // namespace

void TestHubTeardown::init()
{
    FRig = std::make_unique<THubRig>();
    FBus = std::make_unique<TKmxBus>();
    // The bus must be open before Setup, which takes its slave path.
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('2', kgKmx3);
    QVERIFY(FRig->Setup(FBus->SlavePath(), 0));
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    // Every request gets the same answer, order 4711, which matches the order 00000004711 set on
    // the bus point below.
    FStub->Responder = [](const TStubWebService::TRequest &) -> QByteArray {
        return "<MESSAGE><RESULT><RESPONSE><DATA><ORDER_ITEM ORDER_NO=\"4711\"/></DATA></RESPONSE></RESULT>"
               "</MESSAGE>";
    };
}

void TestHubTeardown::cleanup()
{
    // The rig goes first, so the hub is torn down while the stub and the bus it talks to still
    // exist.
    FRig.reset();
    FStub.reset();
    FBus.reset();
}

void TestHubTeardown::enginesGoBeforeTheDatabase()
{
    // ec@ros 2 with the transfer on and every order released: a bus record is
    // stored and reported, a unit is heard from.
    const quint16 port = FreePort();
    // FreePort gives 0 when it finds no port.
    QVERIFY(port != 0);
    const TIniFile ini = FRig->Ini();
    QVERIFY(ini.WriteString("Administration", "Software", QString::number(pEcaros)));
    QVERIFY(ini.WriteString("Administration", "Ordercheck", "1"));
    QVERIFY(ini.WriteString("Administration", "EDV", "1"));
    QVERIFY(ini.WriteString("COM", "Timeout", "30"));
    QVERIFY(ini.WriteString("COM", "Polling", "80"));
    // The same port is used for the hub's UDP key, the emulator's server port and its listening
    // socket.
    QVERIFY(ini.WriteString("NETWORK", "UDP", QString::number(port)));
    QVERIFY(ini.WriteString("NETWORK", "Connect", "-1"));
    THub &hub = FRig->Create();
    // The data module is connected only to store the XML connection row, and is disconnected again
    // before the start.
    QVERIFY(hub.DataModule().ConnectDatabase(FRig->Context().Paths().DirUserDataDatabase));
    const TXmlConnection connection { FStub->Url(), QStringLiteral("user"), QStringLiteral("pw"), QStringLiteral("Sub"),
        QString() };
    QString error;
    QVERIFY2(TSettingStore(hub.DataModule().ConnectionName())
                 .Update([&connection](TSettingRow &row) { connection.ToRow(row); }, &error),
        qPrintable(error));
    hub.DataModule().DisconnectDatabase();
    hub.Units().Link().SetBindAddress(QHostAddress::LocalHost);
    TUnitEmulator unit;
    unit.SetServerPort(port);
    QVERIFY(unit.Listen(port));
    QVERIFY(FRig->Start());
    QTRY_COMPARE_WITH_TIMEOUT(hub.Units().Link().ServerIP(), QStringLiteral("127.0.0.1"), 5000);
    QVERIFY(unit.SendReport(QStringLiteral("W1")));
    QTRY_COMPARE_WITH_TIMEOUT(unit.Telegrams().size(), 1, 5000);

    TKmxPoint point;
    point.State = 1;
    point.Order = QStringLiteral("00000004711");
    point.Quantity = 2000;
    point.Position = QStringLiteral("0002");
    FBus->SetPoint('2', 2, point);
    // Points is zero-based, so point 2 is Points[1]; state 2 is awaited after the request with
    // state 1.
    QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('2')->Points[1].State, 2, 20000);
    point.State = 3;
    point.Quantity = 1800;
    FBus->SetPoint('2', 2, point);
    // The end with 1800 counts only once a "2L" from address 2 arrives, and the record is then
    // awaited in the database.
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("2L")) >= 1, 20000);
    const QString name = hub.DataModule().ConnectionName();
    QTRY_COMPARE_WITH_TIMEOUT(StoredRecords(name), 1, 10000);

    // Each part notes, as it goes, whether the connection is still there.
    QStringList gone;
    const auto watch = [&gone, &name](QObject *part, const QString &label) {
        // No context object is given, so the slot runs during destruction itself. The name and
        // label are copied, and gone is captured by reference because it outlives the Destroy
        // call.
        QObject::connect(part, &QObject::destroyed, [&gone, name, label] {
            const bool open = QSqlDatabase::contains(name) && QSqlDatabase::database(name, false).isOpen();
            gone.append(label + (open ? QString() : QStringLiteral(" (no database)")));
        });
    };
    watch(&hub.Bus(), QStringLiteral("bus"));
    watch(&hub.Units(), QStringLiteral("units"));
    watch(&hub.Reporting(), QStringLiteral("reporting"));
    watch(&hub.Reports(), QStringLiteral("reports"));
    watch(&hub.Xml(), QStringLiteral("xml"));
    watch(&hub.OrderImport(), QStringLiteral("import"));
    watch(&hub.Backup(), QStringLiteral("backup"));
    // The module's own note has no open check; it must come last.
    QObject::connect(&hub.DataModule(), &QObject::destroyed, [&gone] { gone.append(QStringLiteral("database")); });

    FRig->Destroy();
    // Seven engines plus the database module make eight.
    QCOMPARE(gone.size(), 8);
    QCOMPARE(gone.constLast(), QStringLiteral("database"));
    for (const QString &part : std::as_const(gone))
        QVERIFY2(!part.endsWith(QStringLiteral("(no database)")), qPrintable(gone.join(QStringLiteral(", "))));
    // The connection ends with its module.
    QVERIFY(!QSqlDatabase::contains(name));
}

QTEST_GUILESS_MAIN(TestHubTeardown)
#include "tst_HubTeardown.moc"
