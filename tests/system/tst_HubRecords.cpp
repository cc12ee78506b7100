#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QSqlError>
#include <QSqlRecord>
#include <QTest>

#include "DataFileExport.h"
#include "DataFileOutbox.h"
#include "Database.h"
#include "DispensingReporting.h"
#include "FreePort.h"
#include "HubRig.h"
#include "KmxBus.h"
#include "NetworkUnits.h"
#include "OrderList.h"
#include "RecordDelivery.h"
#include "RecordWriter.h"
#include "SettingStore.h"
#include "StubWebService.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "UnitRegistry.h"
#include "VolvoConnector.h"
#include "VolvoData.h"
#include "WegosSettings.h"
#include "XmlConnection.h"

// What becomes of a finished dispensing in the composed program: its stored
// row, its data-file line and the order position, for a KMX II (address
// character '0'), a KMX III ('1') and a LAN unit, configured only through
// TarvexFile.ini and the hub's setters.
class TestHubRecords : public QObject
{
    Q_OBJECT

public:
    enum TKind
    {
        kKmx2,
        kKmx3,
        kUnit
    };
    Q_ENUM(TKind)

private slots:
    void cleanup();
    void unitRequestIsCheckedInMillilitres_data();
    void unitRequestIsCheckedInMillilitres();
    void lineWrittenLaterIsTheLineWrittenAtOnce_data();
    void lineWrittenLaterIsTheLineWrittenAtOnce();
    void keptLineWaitsForItsControllerAfterTheStart();
    void halfLitreThreshold_data();
    void halfLitreThreshold();
    void storedUnitNumberIsNotGivenAgain_data();
    void storedUnitNumberIsNotGivenAgain();
    void unitRecordTakesTheOrderUpdate_data();
    void unitRecordTakesTheOrderUpdate();
    void recordTakesItsWay_data();
    void recordTakesItsWay();
    void queuedBookingBooksOnce_data();
    void queuedBookingBooksOnce();
    void acknowledgementFollowsTheCommit_data();
    void acknowledgementFollowsTheCommit();
    void handEditOfReleaseModeTakesEffectAtNextRequest();

private:
    // A fresh data folder with both controllers on the bus and a unit's port;
    // the hub is created, not yet started.
    void Prepare(TSoftware software, bool tarvex1000);
    void StartHub();
    bool WriteOrderList(const QByteArray &entry) const;
    // The unit "W1" makes itself known; true once the server answered it.
    bool RegisterUnit();
    // The end of a dispensing at point 1 with this quantity (telegram units:
    // millilitres, a KMX II's by the Tarvex 1000 option); true once the end
    // was acknowledged.
    bool Dispense(TKind kind, int quantity);
    // The data file, or for Autoline XML the name and content of the one
    // document in the exchange folder.
    QByteArray DataFileText() const;
    QList<QSqlRecord> Rows() const;
    // The access values of a web-service system as its settings view stores
    // them, pointing at the stub; the hub is created, not started.
    void ConfigureService(TSoftware software);
    // Requests to the stub that book a finished dispensing of this order
    // (WEGOS: OIL_IMPORT_POS, Volvo GDS: the REC2 oil transaction).
    int Bookings(const QByteArray &order) const;
    // The end of a dispensing at point 1 is reported (the controller repeats
    // it by itself until acknowledged; the unit sends its packet now).
    void ReportEnd(TKind kind, int quantity);
    // How often the end was acknowledged so far.
    int Acknowledgements(TKind kind) const;
    // A finished dispensing of order 4711, then the same end report once
    // more (a repeat, acknowledged again), then one of order 4712 whose
    // booking shows that any second booking of the first would be in by now.
    void DispenseTwiceThenAnother(TKind kind);
    // How many rows of order 4711 there are (1, or 2 when the controller's
    // clock turned the minute between the end report and its repeat).
    int FirstOrderRows() const;

    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TUnitEmulator> FUnit;
    std::unique_ptr<TStubWebService> FStub;
    quint16 FPort = 0;
};

namespace {

const QString ORDER = QStringLiteral("00000004711");

// Hands each booking to the connector from the event loop, as a connector
// taking it through a queued connection would get it.
class TQueuedBooking : public TRecordBooking
{
public:
    explicit TQueuedBooking(TRecordBooking *inner)
        : FInner(inner)
    {
    }
    bool Book(const TDispensingRecord &stored) override
    {
        TRecordBooking *inner = FInner;
        QMetaObject::invokeMethod(
            qApp, [inner, stored] { inner->Book(stored); }, Qt::QueuedConnection);
        return true;
    }

private:
    TRecordBooking *FInner;
};

QString KindName(TestHubRecords::TKind kind)
{
    switch (kind) {
    case TestHubRecords::kKmx2:
        return QStringLiteral("KMX II");
    case TestHubRecords::kKmx3:
        return QStringLiteral("KMX III");
    case TestHubRecords::kUnit:
        return QStringLiteral("unit");
    }
    return {};
}

} // namespace

void TestHubRecords::cleanup()
{
    FRig.reset();
    FUnit.reset();
    FBus.reset();
    FStub.reset();
}

void TestHubRecords::Prepare(TSoftware software, bool tarvex1000)
{
    FRig.reset();
    FUnit.reset();
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    FBus->AddController('1', kgKmx3);
    FPort = FreePort();
    QVERIFY(FPort != 0);
    FRig = std::make_unique<THubRig>();
    QVERIFY(FRig->Setup(FBus->SlavePath(), FPort));
    QVERIFY(FRig->SetPointQuality(1, 1, 41));
    QVERIFY(FRig->SetPointQuality(2, 1, 41));
    QVERIFY(FRig->SetQualityName(41, QStringLiteral("OIL41")));
    const TIniFile ini = FRig->Ini();
    QVERIFY(ini.WriteString("Administration", "Software", QString::number(software)));
    QVERIFY(ini.WriteString("Administration", "TVX1000", tarvex1000 ? "1" : "0"));
    QVERIFY(ini.WriteString("COM", "Timeout", "30"));
    QVERIFY(ini.WriteString("COM", "Polling", "60"));
    FRig->Create().Units().Link().SetBindAddress(QHostAddress::LocalHost);
    FUnit = std::make_unique<TUnitEmulator>();
    FUnit->SetServerPort(FPort);
    QVERIFY(FUnit->Listen(FPort));
}

void TestHubRecords::StartHub()
{
    QVERIFY(FRig->Start());
    // Lines that carry the time of writing show the same time at once and later.
    FRig->Hub().Reporting().DataFile().SetClock([] { return QDateTime(QDate(2024, 1, 2), QTime(10, 15, 30, 123)); });
}

bool TestHubRecords::WriteOrderList(const QByteArray &entry) const
{
    QFile list(FRig->Folder().ProgramData() + QStringLiteral("/settings/Ordernumber.txt"));
    return list.open(QIODevice::WriteOnly) && list.write(entry + "\r\n") > 0;
}

bool TestHubRecords::RegisterUnit()
{
    if (!QTest::qWaitFor([this] { return FRig->Hub().Units().Link().ServerIP() == QStringLiteral("127.0.0.1"); }, 5000))
        return false;
    const qsizetype before = FUnit->Telegrams().size();
    return FUnit->SendReport(QStringLiteral("W1"))
        && QTest::qWaitFor([&] { return FUnit->Telegrams().size() > before; }, 5000);
}

bool TestHubRecords::Dispense(TKind kind, int quantity)
{
    if (kind == kUnit) {
        if (!RegisterUnit())
            return false;
        FUnit->ClearTelegrams();
        // Dispensing point 3 of the unit: the line counts a unit as point 1.
        if (!FUnit->SendOrderWithProduct(QStringLiteral("W1"), 1, QStringLiteral("4711"), 0, quantity, 41, 3))
            return false;
        return QTest::qWaitFor(
            [this] {
                return !FUnit->Telegrams().isEmpty()
                    && FUnit->Telegrams().last().split(QLatin1Char(' ')).value(3) == "3";
            },
            10000);
    }
    // Every release is allowed: the controller reports the end of a
    // dispensing it released itself.
    const QChar address = kind == kKmx2 ? QLatin1Char('0') : QLatin1Char('1');
    const QString finish = address + QStringLiteral("L");
    const int acks = FBus->CountReceived(finish);
    TKmxPoint point;
    point.State = 3;
    point.Order = ORDER;
    point.Quantity = quantity;
    FBus->SetPoint(address, 1, point);
    return QTest::qWaitFor([&] { return FBus->CountReceived(finish) > acks; }, 20000);
}

QByteArray TestHubRecords::DataFileText() const
{
    const QDir exchange(FRig->Folder().Exchange());
    if (FRig->Hub().Software() != pADP) {
        QFile file(exchange.filePath(QStringLiteral("Transact.txt")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    const QStringList documents = exchange.entryList({ QStringLiteral("*.xml") }, QDir::Files);
    if (documents.size() != 1)
        return QByteArray();
    QFile file(exchange.filePath(documents.first()));
    return file.open(QIODevice::ReadOnly) ? documents.first().toUtf8() + '\n' + file.readAll() : QByteArray();
}

QList<QSqlRecord> TestHubRecords::Rows() const
{
    QList<QSqlRecord> rows;
    QSqlQuery q(FRig->Hub().DataModule().Database());
    q.exec(QStringLiteral("SELECT * FROM T_DISPENSING_DATA ORDER BY ID"));
    while (q.next())
        rows.append(q.record());
    return rows;
}

void TestHubRecords::unitRequestIsCheckedInMillilitres_data()
{
    QTest::addColumn<int>("ml");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("5 l of 10 l") << 5000 << "2";
    QTest::newRow("exactly the 10 l ordered") << 10000 << "2";
    QTest::newRow("1 ml more than ordered") << 10001 << "1";
}

// A unit asks in millilitres, also where the Tarvex 1000 option makes the
// KMX II count hundredths of a litre.
void TestHubRecords::unitRequestIsCheckedInMillilitres()
{
    QFETCH(int, ml);
    QFETCH(QString, verdict);
    Prepare(pFile, true);
    QVERIFY(FRig->Ini().WriteString("Administration", "Ordercheck", "0"));
    // Order 4711, position 1, quality 41, 10 l.
    QVERIFY(WriteOrderList("010042" + ORDER.toLatin1() + "0001" + "41" + "0010000"));
    StartHub();
    QVERIFY(RegisterUnit());
    FUnit->ClearTelegrams();
    QVERIFY(FUnit->SendOrderWithProduct(QStringLiteral("W1"), 0, QStringLiteral("4711"), 1, ml, 41, 1));
    QTRY_COMPARE_WITH_TIMEOUT(FUnit->Telegrams().size(), 1, 10000);
    QCOMPARE(FUnit->Telegrams().first().split(QLatin1Char(' ')).value(3), verdict);
}

void TestHubRecords::lineWrittenLaterIsTheLineWrittenAtOnce_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("tarvex1000");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("fileFields");
    // Every layout, every kind of record, both sides of the half litre, with
    // and without the option. File also shows status, quantity field and
    // point code of the line written at once.
    const QList<std::pair<TSoftware, QString>> systems { { pFile, QStringLiteral("File") },
        { pAutoline, QStringLiteral("Autoline CN") }, { pAutomaster, QStringLiteral("Automaster") },
        { pVisma, QStringLiteral("Visma") }, { pADP, QStringLiteral("Autoline XML") } };
    for (const auto &[software, name] : systems) {
        for (const bool tarvex1000 : { false, true }) {
            for (const TKind kind : { kKmx2, kKmx3, kUnit }) {
                // Quantity in the report's own unit; status, quantity and
                // point code of the File line.
                const bool centilitres = kind == kKmx2 && tarvex1000;
                const int below = centilitres ? 49 : 499;
                const int above = centilitres ? 321 : 3217;
                const QString point = kind == kKmx2 ? "001" : (kind == kKmx3 ? "002" : "101");
                const QString row = name + QStringLiteral(", ") + KindName(kind)
                    + (tarvex1000 ? QStringLiteral(", TVX1000") : QString());
                QTest::newRow(qPrintable(row + QStringLiteral(", below 0.5 l")))
                    << int(software) << int(kind) << tarvex1000 << below
                    << QStringLiteral("02|%1|%2").arg(QString::number(below).rightJustified(7, '0'), point);
                QTest::newRow(qPrintable(row + QStringLiteral(", above 0.5 l")))
                    << int(software) << int(kind) << tarvex1000 << above
                    << QStringLiteral("01|%1|%2").arg(QString::number(above).rightJustified(7, '0'), point);
            }
        }
    }
}

// The exchange folder is away when a dispensing ends: its line waits and is
// written once the folder is back ("Resend pending"). The system must get the
// very line it would have got at once, from controllers and units alike.
void TestHubRecords::lineWrittenLaterIsTheLineWrittenAtOnce()
{
    QFETCH(int, software);
    QFETCH(int, kind);
    QFETCH(bool, tarvex1000);
    QFETCH(int, quantity);
    QFETCH(QString, fileFields);

    Prepare(static_cast<TSoftware>(software), tarvex1000);
    StartHub();
    QVERIFY(Dispense(static_cast<TKind>(kind), quantity));
    QTRY_VERIFY_WITH_TIMEOUT(!DataFileText().isEmpty(), 10000);
    const QByteArray atOnce = DataFileText();
    if (software == pFile) {
        const QString line = QString::fromLatin1(atOnce).trimmed();
        QCOMPARE(line.left(2) + '|' + line.mid(23, 7) + '|' + line.mid(30, 3), fileFields);
    }

    Prepare(static_cast<TSoftware>(software), tarvex1000);
    StartHub();
    THub &hub = FRig->Hub();
    // Only the resend may write the line, not the outbox's own retry.
    hub.Reporting().Outbox().SetRetryInterval(std::chrono::minutes(10));
    const QString exchange = FRig->Folder().Exchange();
    QVERIFY(QDir(exchange).removeRecursively());
    QVERIFY(Dispense(static_cast<TKind>(kind), quantity));
    QTRY_COMPARE_WITH_TIMEOUT(hub.Reporting().Outbox().PendingCount(), 1, 10000);
    QVERIFY(QDir().mkpath(exchange));
    QCOMPARE(hub.ResendPending(), 1);
    QCOMPARE(hub.Reporting().Outbox().PendingCount(), 0);
    QCOMPARE(DataFileText(), atOnce);
}

// A line kept from the last run (a KMX III's 3.217 l, Tarvex 1000 option on)
// is written once its controller has answered and the quantity unit is
// known, not with the KMX II's unit at the start.
void TestHubRecords::keptLineWaitsForItsControllerAfterTheStart()
{
    Prepare(pFile, true);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("records-fixture"));
        db.setDatabaseName(FRig->Folder().DatabaseFile());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, "
                                       "POINT, SequenceNumber, Usernumber, Username, Volume, Status, DispensingDate, "
                                       "DispensingTime, Xml) VALUES ('4711', '041', 'OIL41', '1', 1, '0000', '000', "
                                       "'000', 3.217, 1, '2020-12-01', '11:30:00', 'p')")),
            qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("records-fixture"));
    FRig->Hub().Reporting().Outbox().SetRetryInterval(std::chrono::milliseconds(100));
    StartHub();
    QTRY_COMPARE_WITH_TIMEOUT(FRig->Hub().Reporting().Outbox().PendingCount(), 0, 20000);
    const QString line = QString::fromLatin1(DataFileText()).trimmed();
    QCOMPARE(line.left(2) + '|' + line.mid(23, 7) + '|' + line.mid(30, 3), QStringLiteral("01|0003217|002"));
}

void TestHubRecords::halfLitreThreshold_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("ml");
    QTest::addColumn<int>("storedStatus");
    QTest::addColumn<bool>("positionKept");
    QTest::addColumn<QByteArray>("lineStatus");
    for (const TKind kind : { kKmx2, kKmx3, kUnit }) {
        // A unit's row keeps status 1; its line and the order list follow
        // the quantity as a controller's do.
        const int belowStored = kind == kUnit ? 1 : 2;
        QTest::newRow(qPrintable(KindName(kind) + QStringLiteral(" 0.499 l")))
            << int(kind) << 499 << belowStored << true << QByteArray("02");
        QTest::newRow(qPrintable(KindName(kind) + QStringLiteral(" 0.500 l")))
            << int(kind) << 500 << 1 << false << QByteArray("01");
        QTest::newRow(qPrintable(KindName(kind) + QStringLiteral(" 0.501 l")))
            << int(kind) << 501 << 1 << false << QByteArray("01");
    }
}

// Below 0.5 l a dispensing is a small one: status 2, and the order position
// stays for the real one.
void TestHubRecords::halfLitreThreshold()
{
    QFETCH(int, kind);
    QFETCH(int, ml);
    QFETCH(int, storedStatus);
    QFETCH(bool, positionKept);
    QFETCH(QByteArray, lineStatus);
    Prepare(pFile, false);
    QVERIFY(FRig->Ini().WriteString("Administration", "Delete", "1"));
    QVERIFY(WriteOrderList("010042" + ORDER.toLatin1() + "0000" + "41" + "0010000"));
    StartHub();
    QCOMPARE(FRig->Hub().Orders().Count(), 1);
    QVERIFY(Dispense(static_cast<TKind>(kind), ml));
    QTRY_COMPARE_WITH_TIMEOUT(Rows().size(), 1, 10000);
    QCOMPARE(Rows().first().value("Status").toInt(), storedStatus);
    QCOMPARE(Rows().first().value("Volume").toDouble(), ml / 1000.0);
    QTRY_VERIFY_WITH_TIMEOUT(!DataFileText().isEmpty(), 10000);
    QCOMPARE(DataFileText().left(2), lineStatus);
    QCOMPARE(FRig->Hub().Orders().Count(), positionKept ? 1 : 0);
}

void TestHubRecords::storedUnitNumberIsNotGivenAgain_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<int>("expected");
    QTest::newRow("a record of unit 5") << QStringLiteral(
        "INSERT INTO T_DISPENSING_DATA (Ordernumber, KMX, POINT, Volume, Status) VALUES ('4711', 'L5', 1, 2.0, 1)")
                                        << 6;
    QTest::newRow("dealer values of unit 7")
        << QStringLiteral("INSERT INTO T_KMX_XML (KMX, Country, Dealer) VALUES (107, 'DE', '1020')") << 8;
}

// The registry file lost a unit's line (Mobidos.stm holds only unit 1): the
// next new unit must not take a number that stored data still carries.
void TestHubRecords::storedUnitNumberIsNotGivenAgain()
{
    QFETCH(QString, statement);
    QFETCH(int, expected);
    Prepare(pFile, false);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("records-fixture"));
        db.setDatabaseName(FRig->Folder().DatabaseFile());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("records-fixture"));
    QFile registry(FRig->Folder().ProgramData() + QStringLiteral("/settings/Mobidos.stm"));
    QVERIFY(registry.open(QIODevice::WriteOnly));
    QVERIFY(registry.write("W0\tMobidos\t1\t011\t8696\t127.0.0.1\t17\t01.01.24 10:00:00\r\n") > 0);
    registry.close();
    StartHub();
    QCOMPARE(FRig->Hub().Units().Registry().rowCount(), 1);
    QVERIFY(RegisterUnit());
    const TUnitRegistry &units = FRig->Hub().Units().Registry();
    const int row = units.Find(QStringLiteral("W1"));
    QVERIFY(row >= 0);
    QCOMPARE(units.Cell(row, TUnitRegistry::colID).toInt(), expected);
}

void TestHubRecords::ConfigureService(TSoftware software)
{
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    FStub->Responder = [](const TStubWebService::TRequest &r) -> QByteArray {
        const auto wegos = [](const QByteArray &function, const QByteArray &content) {
            return "<soap-env:Envelope xmlns:soap-env=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap-env:Body><n0:"
                + function + ".Response xmlns:n0=\"urn:sap-com:document:sap:rfc:functions\">" + content
                + "</n0:" + function + ".Response></soap-env:Body></soap-env:Envelope>";
        };
        const QString path = QString::fromLatin1(r.Path);
        if (r.Body.contains("_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD"))
            return wegos("_-WEGOS_-RFC_OIL_CHECK_OPEN_ORD", "<EV_SUCCESS>True</EV_SUCCESS><EV_VBELN>4711</EV_VBELN>");
        if (r.Body.contains("_-WEGOS_-RFC_OIL_IMPORT_POS"))
            return wegos("_-WEGOS_-RFC_OIL_IMPORT_POS", "<EV_SUCCESS>true</EV_SUCCESS>");
        if (path.contains(QStringLiteral("/token")))
            return R"({"access_token":"tok-1","expires_in":60})";
        if (path.contains(QStringLiteral("/oilmonitoring")))
            return R"({"recordtype":"REC1","returncode":"00","ordernumber":4711})";
        if (path.contains(QStringLiteral("/service/order/")))
            return R"({"status":"success","message":{"messageType":"I","message":"ok"},"data":[{"orderNo":"4711",)"
                   R"("orderType":"normal","status":"open","orderPositions":{"sparepart":[{"sparepartNo":"1",)"
                   R"("sparepartDescription":"OIL41","sparepartQuantity":9}]}}]})";
        return "?";
    };
    const TIniFile ini = FRig->Ini();
    QVERIFY(ini.WriteString("Administration", "Software", QString::number(software)));
    QVERIFY(ini.WriteString("Administration", "Ordercheck", "0"));
    THub &hub = FRig->Hub();
    QVERIFY(hub.DataModule().ConnectDatabase(FRig->Context().Paths().DirUserDataDatabase));
    QString error;
    switch (software) {
    case pWegos: {
        TWEGOSSettings settings;
        settings.URL = FStub->Url();
        settings.User = QStringLiteral("client-id");
        settings.Pw = QStringLiteral("secret");
        settings.timeout = 5;
        const TWEGOSSettings packed = settings.Packed();
        QVERIFY2(TSettingStore(hub.DataModule().ConnectionName())
                     .Update([&packed](TSettingRow &row) { packed.ToRow(row); }, &error),
            qPrintable(error));
        break;
    }
    case pVolvo: {
        TVOLVO_Data s;
        s.URL = FStub->Url() + QStringLiteral("/api");
        s.TOKEN_URL = FStub->Url() + QStringLiteral("/token?grant=client/");
        s.Username = QStringLiteral("tarvex");
        s.Password = QStringLiteral("key");
        s.Market_Code = QStringLiteral("DE");
        s.DQP = QStringLiteral("P");
        s.dealer = QStringLiteral("1020");
        s.branch = QStringLiteral("3");
        s.Timeout = 5;
        QVERIFY(hub.Volvo().Protokoll_Volvo_Save(s));
        break;
    }
    default: {
        const TXmlConnection connection { FStub->Url(), QStringLiteral("user"), QStringLiteral("pw"),
            QStringLiteral("Sub"), QStringLiteral("vx") };
        QVERIFY2(TSettingStore(hub.DataModule().ConnectionName())
                     .Update([&connection](TSettingRow &row) { connection.ToRow(row); }, &error),
            qPrintable(error));
        break;
    }
    }
    hub.DataModule().DisconnectDatabase();
}

void TestHubRecords::unitRecordTakesTheOrderUpdate_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("mark");
    QTest::newRow("VaudisX") << int(pVaudisX) << "V";
    QTest::newRow("WEGOS") << int(pWegos) << "V";
    QTest::newRow("VOLVO GDS") << int(pVolvo) << "-";
}

// A unit's finished dispensing under these systems is stored as a
// controller's record of the same system: by the order update, with its
// export mark, its record status (0.4 l: 2) and the order item the check
// left for it in xml.dat.
void TestHubRecords::unitRecordTakesTheOrderUpdate()
{
    QFETCH(int, software);
    QFETCH(QString, mark);
    Prepare(static_cast<TSoftware>(software), false);
    ConfigureService(static_cast<TSoftware>(software));
    StartHub();
    QVERIFY(RegisterUnit());
    FUnit->ClearTelegrams();
    QVERIFY(FUnit->SendOrderWithProduct(QStringLiteral("W1"), 0, QStringLiteral("4711"), 1, 2000, 41, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!FUnit->Telegrams().isEmpty(), 10000);
    QCOMPARE(FUnit->Telegrams().first().split(QLatin1Char(' ')).value(3), QStringLiteral("2"));
    const QString xmlDat = FRig->Context().Paths().DirUserData + QStringLiteral("xml.dat");
    QVERIFY(!ReadIniSectionKeys(xmlDat, QStringLiteral("W1")).isEmpty());

    FUnit->ClearTelegrams();
    QVERIFY(FUnit->SendOrderWithProduct(QStringLiteral("W1"), 1, QStringLiteral("4711"), 1, 400, 41, 1));
    QTRY_VERIFY_WITH_TIMEOUT(!FUnit->Telegrams().isEmpty(), 10000);
    QCOMPARE(FUnit->Telegrams().last().split(QLatin1Char(' ')).value(3), QStringLiteral("3"));
    const QList<QSqlRecord> rows = Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value("KMX").toString(), QStringLiteral("L1"));
    QCOMPARE(rows.first().value("Xml").toString(), mark);
    QCOMPARE(rows.first().value("Status").toInt(), 2);
    QCOMPARE(rows.first().value("Volume").toDouble(), 0.4);
    // The section was taken by the update.
    QVERIFY(ReadIniSectionKeys(xmlDat, QStringLiteral("W1")).isEmpty());
}

int TestHubRecords::Bookings(const QByteArray &order) const
{
    int count = 0;
    for (const TStubWebService::TRequest &r : std::as_const(FStub->Requests)) {
        const bool booking = r.Body.contains("_-WEGOS_-RFC_OIL_IMPORT_POS") || r.Body.contains("\"REC2\"");
        if (booking && r.Body.contains(order))
            ++count;
    }
    return count;
}

void TestHubRecords::DispenseTwiceThenAnother(TKind kind)
{
    if (kind == kUnit) {
        QVERIFY(RegisterUnit());
        for (int i = 0; i < 2; ++i) {
            FUnit->ClearTelegrams();
            QVERIFY(FUnit->SendOrderWithProduct(QStringLiteral("W1"), 1, QStringLiteral("4711"), 1, 2000, 41, 1));
            QTRY_VERIFY_WITH_TIMEOUT(!FUnit->Telegrams().isEmpty(), 10000);
            QCOMPARE(FUnit->Telegrams().last().split(QLatin1Char(' ')).value(3), QStringLiteral("3"));
        }
        FUnit->ClearTelegrams();
        QVERIFY(FUnit->SendOrderWithProduct(QStringLiteral("W1"), 1, QStringLiteral("4712"), 1, 3000, 41, 1));
        QTRY_VERIFY_WITH_TIMEOUT(!FUnit->Telegrams().isEmpty(), 10000);
        return;
    }
    QVERIFY(Dispense(kind, 2000));
    QVERIFY(Dispense(kind, 2000));
    const QChar address = kind == kKmx2 ? QLatin1Char('0') : QLatin1Char('1');
    const QString finish = address + QStringLiteral("L");
    const int acks = FBus->CountReceived(finish);
    TKmxPoint point;
    point.State = 3;
    point.Order = QStringLiteral("00000004712");
    point.Quantity = 3000;
    FBus->SetPoint(address, 1, point);
    QVERIFY(QTest::qWaitFor([&] { return FBus->CountReceived(finish) > acks; }, 20000));
}

void TestHubRecords::recordTakesItsWay_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("line");
    QTest::addColumn<bool>("booked");
    const QString null;
    QTest::newRow("File, controller") << int(pFile) << int(kKmx3) << null << true << false;
    QTest::newRow("File, unit") << int(pFile) << int(kUnit) << null << true << false;
    QTest::newRow("ec@ros 2, controller") << int(pEcaros) << int(kKmx3) << "-" << false << false;
    QTest::newRow("ec@ros 2, unit") << int(pEcaros) << int(kUnit) << "-" << false << false;
    QTest::newRow("VaudisX, controller") << int(pVaudisX) << int(kKmx3) << null << false << false;
    QTest::newRow("VaudisX, unit") << int(pVaudisX) << int(kUnit) << "V" << false << false;
    QTest::newRow("WEGOS, controller") << int(pWegos) << int(kKmx3) << null << false << true;
    QTest::newRow("WEGOS, unit") << int(pWegos) << int(kUnit) << "V" << false << true;
    QTest::newRow("VOLVO GDS, controller") << int(pVolvo) << int(kKmx3) << null << false << true;
    QTest::newRow("VOLVO GDS, unit") << int(pVolvo) << int(kUnit) << "-" << false << true;
}

// A finished dispensing is stored once and goes its system's one way: the
// data-file line, the order update's mark, or one booking with the system,
// however often its end is reported.
void TestHubRecords::recordTakesItsWay()
{
    QFETCH(int, software);
    QFETCH(int, kind);
    QFETCH(QString, xml);
    QFETCH(bool, line);
    QFETCH(bool, booked);
    Prepare(static_cast<TSoftware>(software), false);
    ConfigureService(static_cast<TSoftware>(software));
    StartHub();
    DispenseTwiceThenAnother(static_cast<TKind>(kind));
    if (QTest::currentTestFailed())
        return;
    // Each end is acknowledged once its row is stored.
    const QList<QSqlRecord> rows = Rows();
    // The repeat of an end report in the same minute is the same record; a
    // controller's clock that turned the minute in between makes a second one.
    const int first = FirstOrderRows();
    QVERIFY(first == 1 || (first == 2 && kind != kUnit));
    QCOMPARE(rows.size(), first + 1);
    const QSqlRecord &row = rows.first();
    QCOMPARE(row.value("KMX").toString(), kind == kUnit ? QStringLiteral("L1") : QStringLiteral("1"));
    QCOMPARE(row.value("Xml").isNull(), xml.isNull());
    QCOMPARE(row.value("Xml").toString(), xml);
    QCOMPARE(row.value("Volume").toDouble(), 2.0);
    if (line) {
        QTRY_COMPARE_WITH_TIMEOUT(DataFileText().count('\n'), rows.size(), 10000);
    } else {
        QVERIFY(DataFileText().isEmpty());
    }
    if (booked) {
        QTRY_COMPARE_WITH_TIMEOUT(Bookings("4712"), 1, 10000);
        QCOMPARE(Bookings("4711"), kind == kUnit ? 1 : first);
    } else {
        QCOMPARE(Bookings("4711") + Bookings("4712"), 0);
    }
}

int TestHubRecords::FirstOrderRows() const
{
    int count = 0;
    for (const QSqlRecord &row : Rows()) {
        if (row.value("Ordernumber").toString().endsWith(QStringLiteral("4711")))
            ++count;
    }
    return count;
}

void TestHubRecords::queuedBookingBooksOnce_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<int>("kind");
    QTest::newRow("WEGOS, controller") << int(pWegos) << int(kKmx3);
    QTest::newRow("WEGOS, unit") << int(pWegos) << int(kUnit);
    QTest::newRow("VOLVO GDS, controller") << int(pVolvo) << int(kKmx3);
    QTest::newRow("VOLVO GDS, unit") << int(pVolvo) << int(kUnit);
}

// The booking reaches the connector only later, from the event loop: the
// record is still booked, and booked once, whatever the connector finds
// stored by then and however often the end is reported.
void TestHubRecords::queuedBookingBooksOnce()
{
    QFETCH(int, software);
    QFETCH(int, kind);
    const TSoftware system = static_cast<TSoftware>(software);
    Prepare(system, false);
    ConfigureService(system);
    StartHub();
    TRecordDelivery &delivery = FRig->Hub().Delivery();
    QVERIFY(delivery.Booking(system) != nullptr);
    TQueuedBooking queued(delivery.Booking(system));
    delivery.RegisterBooking(system, &queued);
    DispenseTwiceThenAnother(static_cast<TKind>(kind));
    if (QTest::currentTestFailed())
        return;
    QTRY_COMPARE_WITH_TIMEOUT(Bookings("4712"), 1, 10000);
    const int first = FirstOrderRows();
    QVERIFY(first == 1 || (first == 2 && kind != kUnit));
    QCOMPARE(Bookings("4711"), first);
}

void TestHubRecords::ReportEnd(TKind kind, int quantity)
{
    if (kind == kUnit) {
        QVERIFY(FUnit->SendOrderWithProduct(QStringLiteral("W1"), 1, QStringLiteral("4711"), 0, quantity, 41, 3));
        return;
    }
    TKmxPoint point;
    point.State = 3;
    point.Order = ORDER;
    point.Quantity = quantity;
    FBus->SetPoint(kind == kKmx2 ? QLatin1Char('0') : QLatin1Char('1'), 1, point);
}

int TestHubRecords::Acknowledgements(TKind kind) const
{
    if (kind != kUnit)
        return FBus->CountReceived(kind == kKmx2 ? QStringLiteral("0L") : QStringLiteral("1L"));
    int acks = 0;
    for (const QString &t : FUnit->Telegrams())
        acks += t.split(QLatin1Char(' ')).value(3) == QStringLiteral("3") ? 1 : 0;
    return acks;
}

void TestHubRecords::acknowledgementFollowsTheCommit_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<bool>("commitFails");
    for (const TKind kind : { kKmx2, kKmx3, kUnit }) {
        QTest::newRow(qPrintable(KindName(kind) + QStringLiteral(", slow commit"))) << int(kind) << false;
        QTest::newRow(qPrintable(KindName(kind) + QStringLiteral(", failing commit"))) << int(kind) << true;
    }
}

// The rows are committed off the event loop. While the commit of a record
// waits for the disk, the bus goes on polling and the units are served, but
// the end is not acknowledged, nothing of it is visible and nothing goes to
// the DMS; a commit that fails is not acknowledged at all, and the repeated
// report is stored once and acknowledged.
void TestHubRecords::acknowledgementFollowsTheCommit()
{
    QFETCH(int, kind);
    QFETCH(bool, commitFails);
    const auto source = static_cast<TKind>(kind);
    Prepare(pFile, false);
    StartHub();
    if (source == kUnit) {
        QVERIFY(RegisterUnit());
        FUnit->ClearTelegrams();
    }
    TRecordWriter &writer = FRig->Hub().RecordWriter();
    // The writer stops before each commit until the test lets it go; the
    // first commit fails on demand.
    QSemaphore reached;
    QSemaphore go;
    QAtomicInt commits;
    // Whatever the outcome, the writer goes on and forgets the hook before
    // what it holds goes out of scope.
    struct TLetGo
    {
        TRecordWriter &Writer;
        QSemaphore &Go;
        ~TLetGo()
        {
            Go.release(1000);
            Writer.SetBeforeCommit({});
        }
    } letGo { writer, go };
    writer.SetBeforeCommit([&reached, &go, &commits, commitFails] {
        reached.release();
        go.tryAcquire(1, 60000);
        return !(commitFails && commits.fetchAndAddOrdered(1) == 0);
    });

    ReportEnd(source, 3217);
    QTRY_VERIFY_WITH_TIMEOUT(reached.available() >= 1, 20000);
    reached.acquire();
    // The event loop runs on: the controller is polled and repeats its end
    // report, the unit's repeated packet is taken, and both wait for the
    // writer.
    if (source == kUnit) {
        ReportEnd(source, 3217);
        QTRY_COMPARE_WITH_TIMEOUT(writer.Waiting(), 2, 10000);
    } else {
        const QString poll = QString(source == kKmx2 ? QLatin1Char('0') : QLatin1Char('1')) + QLatin1Char('T');
        const int polls = FBus->CountReceived(poll);
        QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(poll) >= polls + 3, 10000);
    }
    QCOMPARE(Acknowledgements(source), 0);
    QVERIFY(Rows().isEmpty());
    QVERIFY(DataFileText().isEmpty());

    go.release();
    if (commitFails) {
        QTRY_VERIFY_WITH_TIMEOUT(FRig->Folder().Errors().join('\n').contains("SQL EXCEPTION: commit refused"), 10000);
        // What waited with it failed with it; the next report is the next
        // commit's.
        QCOMPARE(Acknowledgements(source), 0);
        QVERIFY(Rows().isEmpty());
        if (source == kUnit)
            ReportEnd(source, 3217);
        QTRY_VERIFY_WITH_TIMEOUT(reached.available() >= 1, 20000);
        QCOMPARE(Acknowledgements(source), 0);
    }
    go.release(1000);
    QTRY_VERIFY_WITH_TIMEOUT(Acknowledgements(source) >= 1, 20000);
    QCOMPARE(Rows().size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(DataFileText().count('\n'), 1, 10000);
}

// The release mode is read from TarvexFile.ini at every request, from a copy
// kept while the file stays as it is. An edit by hand that leaves the file's
// size as it was takes effect at the next request all the same.
void TestHubRecords::handEditOfReleaseModeTakesEffectAtNextRequest()
{
    Prepare(pFile, false);
    QVERIFY(FRig->Ini().WriteString("Administration", "Ordercheck", "0"));
    StartHub();
    QVERIFY(RegisterUnit());
    const auto ask = [this] {
        FUnit->ClearTelegrams();
        // Order 4711 is not in the order list.
        if (!FUnit->SendOrderWithProduct(QStringLiteral("W1"), 0, QStringLiteral("4711"), 1, 1000, 41, 1)
            || !QTest::qWaitFor([this] { return !FUnit->Telegrams().isEmpty(); }, 10000))
            return QString();
        return FUnit->Telegrams().first().split(QLatin1Char(' ')).value(3);
    };
    QCOMPARE(ask(), QStringLiteral("1"));

    const QString path = FRig->Ini().FileName();
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    file.close();
    const qsizetype at = text.indexOf("Ordercheck=0");
    QVERIFY(at >= 0);
    text[at + qsizetype(strlen("Ordercheck="))] = '1';
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(text), text.size());
    file.close();
    QCOMPARE(ask(), QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TestHubRecords)
#include "tst_HubRecords.moc"
