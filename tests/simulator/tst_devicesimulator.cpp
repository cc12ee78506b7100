/*
 * Drives TDeviceSimulator's KMX III, KMX II and LAN unit steps, its test-record generator and its
 * quality lookup against a fresh fixture per test. The tests check what each step leaves behind:
 * queued answers, rows in the dispensing table, telegrams on a local TCP peer and Status signals.
 * init builds the fixture and stops the test if the setup failed. Each test may write INI values
 * before calling the private Start, which starts the fixture and builds the simulator with the C
 * locale and the fixed clock FNow. cleanup destroys the simulator before the fixture because it
 * was built from the fixture's engines.
 */
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

#include "DeviceSimulator.h"
#include "MasterData.h"
#include "NetworkRelease.h"
#include "SimulatorFixture.h"
#include "UnitLink.h"
#include "UnitRegistry.h"

namespace {

// The order number used by every default order and every expected payload below.
const QString ORDER = QStringLiteral("1000000731");

// The "12" comes back as position "0012" in KMX III answers and as SequenceNumber "0012" in stored
// rows.
TSimOrder DefaultOrder() { return TSimOrder { ORDER, QStringLiteral("5.3"), QStringLiteral("12") }; }
// The fields are address character, point and user number, as the rows show: point "2" is stored
// as POINT 2 and user "1" as Usernumber "001".
TSimPoint Kmx3Point() { return TSimPoint { QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("1") }; }
TSimPoint Kmx2Point() { return TSimPoint { QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1") }; }
TSimUnit DefaultUnit()
{
    // The first value names the unit in telegram 9 and in the registry. The last, "11", comes back
    // as quality "011". The "20" is the position in the storing acknowledgement.
    return TSimUnit { QStringLiteral("12345678"), QStringLiteral("20"), QStringLiteral("127.0.0.1"),
        QStringLiteral("11") };
}

// A LAN unit's TCP side on 127.0.0.1: collects what the server sends it.
class TUnitPeer : public QObject
{
public:
    bool Listen()
    {
        // The handler is connected before listening so no early connection is missed. Each
        // accepted socket appends all its data to the single FReceived buffer.
        connect(&FServer, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = FServer.nextPendingConnection())
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { FReceived += socket->readAll(); });
        });
        // No port is given, so the server picks a free one, which Port reports for the link to
        // use.
        return FServer.listen(QHostAddress::LocalHost);
    }
    quint16 Port() const { return FServer.serverPort(); }
    const QByteArray &Received() const { return FReceived; }

private:
    QTcpServer FServer;
    QByteArray FReceived;
};

} // namespace

// The simulator window's steps against the real serial engine, network units
// and a database laid out by the setup: what each step leaves behind is the
// queued controller answer, the stored record or the unit's telegram.
class TestDeviceSimulator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void Kmx3FreigabeRunsReleaseDecision_data();
    void Kmx3FreigabeRunsReleaseDecision();
    void Kmx3SichernStoresRecord_data();
    void Kmx3SichernStoresRecord();
    void SerialStepsPadPosition_data();
    void SerialStepsPadPosition();
    void UnknownAddressIsRefused_data();
    void UnknownAddressIsRefused();
    void Kmx2SichernViaDataTelegram();
    void Kmx2SichernStoresTypedLitres_data();
    void Kmx2SichernStoresTypedLitres();
    void Kmx2ReleaseQueuesAnswer();
    void VtqFreigabeAnswersUnit();
    void VtqSichernStoresUnitRecord();
    void VtqAuftragCheckConsultsDms();
    void TestRecordTwice();
    void QualityInfoFromMasterData();

private:
    void Start();

    std::unique_ptr<TSimulatorFixture> FFixture;
    std::unique_ptr<TDeviceSimulator> FSim;
    // KMX rows store this time with the seconds dropped (13:45:00), while unit records keep them
    // (13:45:12).
    const QDateTime FNow { QDate(2024, 2, 29), QTime(13, 45, 12) };
};

void TestDeviceSimulator::init()
{
    FFixture = std::make_unique<TSimulatorFixture>();
    // QVERIFY2 in init ends the test with the setup error as the message.
    QVERIFY2(FFixture->SetupError().isEmpty(), qPrintable(FFixture->SetupError()));
}

void TestDeviceSimulator::cleanup()
{
    // The simulator goes first because it holds the fixture's engines and master data.
    FSim.reset();
    FFixture.reset();
}

void TestDeviceSimulator::Start()
{
    QVERIFY(FFixture->Start());
    FSim =
        std::make_unique<TDeviceSimulator>(FFixture->Serial(), FFixture->Units(), FFixture->DataModule().MasterData());
    // The C locale makes "5.3" parse with a dot as the decimal separator whatever the system
    // locale is.
    FSim->SetLocale(QLocale::c());
    FSim->SetClock([this] { return FNow; });
}

void TestDeviceSimulator::Kmx3FreigabeRunsReleaseDecision_data()
{
    QTest::addColumn<QString>("ordercheck");
    QTest::addColumn<int>("orderedMl");
    QTest::addColumn<QChar>("verdict");
    // Ordercheck "1" releases and "2" refuses regardless of orders. "0" checks the order list
    // against the typed 5.3 l: a line of 6000 ml releases, 5000 ml or no line refuses.
    QTest::newRow("allow all") << "1" << 0 << QChar('1');
    QTest::newRow("refuse all") << "2" << 0 << QChar('0');
    QTest::newRow("order list holds 6 l") << "0" << 6000 << QChar('1');
    QTest::newRow("order list holds 5 l") << "0" << 5000 << QChar('0');
    QTest::newRow("order not in list") << "0" << 0 << QChar('0');
}

void TestDeviceSimulator::Kmx3FreigabeRunsReleaseDecision()
{
    QFETCH(QString, ordercheck);
    QFETCH(int, orderedMl);
    QFETCH(QChar, verdict);
    FFixture->SetIni("Administration", "Ordercheck", ordercheck);
    Start();
    // The setup gives every point quality 1.
    if (orderedMl > 0)
        FFixture->Orders().Add(FixedLine(ORDER, "0012", 1, orderedMl));
    TSimOrder order = DefaultOrder();
    FSim->Kmx3Step(TDeviceSimulator::STATE_RELEASE, order, Kmx3Point());
    // Address character "0" (address 1), point 2, the order as typed, verdict, position.
    QCOMPARE(FFixture->Queued(), QStringList { QStringLiteral("0F") + ORDER + verdict + QStringLiteral("0012") });
    // A release request stores nothing.
    QCOMPARE(FFixture->Rows().size(), 0);
}

void TestDeviceSimulator::Kmx3SichernStoresRecord_data()
{
    QTest::addColumn<QString>("menge");
    QTest::addColumn<double>("liter");
    QTest::addColumn<int>("status");
    // Input that is not a number or is empty falls back to 3.33 l. 0.25 l, below half a litre,
    // gets status 2. 1.23456 is rounded to 1.235.
    QTest::newRow("5.3 l") << "5.3" << 5.3 << 1;
    QTest::newRow("no number: 3.33 l") << "x" << 3.33 << 1;
    QTest::newRow("empty: 3.33 l") << "" << 3.33 << 1;
    QTest::newRow("below half a litre") << "0.25" << 0.25 << 2;
    QTest::newRow("rounded to millilitres") << "1.23456" << 1.235 << 1;
}

void TestDeviceSimulator::Kmx3SichernStoresRecord()
{
    QFETCH(QString, menge);
    QFETCH(double, liter);
    QFETCH(int, status);
    Start();
    TSimOrder order = DefaultOrder();
    order.Menge = menge;
    FSim->Kmx3Step(TDeviceSimulator::STATE_FINISHED, order, Kmx3Point());
    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Ordernumber").toString(), ORDER);
    // QCOMPARE on doubles uses Qt's fuzzy comparison, so 1.235 matches the stored value without
    // exact binary equality.
    QCOMPARE(rows[0].value("Volume").toDouble(), liter);
    QCOMPARE(rows[0].value("Status").toInt(), status);
    QCOMPARE(rows[0].value("KMX").toString(), QString("0"));
    QCOMPARE(rows[0].value("POINT").toInt(), 2);
    QCOMPARE(rows[0].value("Usernumber").toString(), QString("001"));
    QCOMPARE(rows[0].value("SequenceNumber").toString(), QString("0012"));
    QCOMPARE(rows[0].value("DispensingDate").toString(), QString("2024-02-29"));
    QCOMPARE(rows[0].value("DispensingTime").toString(), QString("13:45:00"));
    // Stored, so the end is acknowledged.
    QCOMPARE(FFixture->Queued(), QStringList { QStringLiteral("0L") + ORDER + QStringLiteral("00012") });
}

void TestDeviceSimulator::SerialStepsPadPosition_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("pos");
    QTest::addColumn<QString>("padded");
    // Two kinds times two states times three positions give twelve rows.
    for (int kind : { 3, 2 })
        for (int state : { 1, 3 }) {
            const char *name = kind == 3 ? "KMX III" : "KMX II";
            QTest::addRow("%s state %d: 7", name, state) << kind << state << "7"
                                                         << "0007";
            QTest::addRow("%s state %d: empty", name, state) << kind << state << ""
                                                             << "0000";
            QTest::addRow("%s state %d: four digits kept", name, state) << kind << state << "1234"
                                                                        << "1234";
        }
}

void TestDeviceSimulator::SerialStepsPadPosition()
{
    QFETCH(int, kind);
    QFETCH(int, state);
    QFETCH(QString, pos);
    QFETCH(QString, padded);
    Start();
    TSimOrder order = DefaultOrder();
    order.Pos = pos;
    if (kind == 3)
        FSim->Kmx3Step(state, order, Kmx3Point());
    else
        FSim->Kmx2Step(state, order, Kmx2Point(), false);
    // The order is passed by reference, and the step pads Pos in place with leading zeros to four
    // characters; an empty position becomes "0000" and four digits stay as they are.
    QCOMPARE(order.Pos, padded);
}

void TestDeviceSimulator::UnknownAddressIsRefused_data()
{
    QTest::addColumn<QString>("geraet");
    QTest::addColumn<QString>("zapfstelle");
    // "#" is not an address and "B" is not a point known to the table; the empty rows check the
    // blank cases.
    QTest::newRow("address not in table") << "#"
                                          << "2";
    QTest::newRow("empty address") << ""
                                   << "2";
    QTest::newRow("point not in table") << "0"
                                        << "B";
    QTest::newRow("empty point") << "0"
                                 << "";
}

void TestDeviceSimulator::UnknownAddressIsRefused()
{
    QFETCH(QString, geraet);
    QFETCH(QString, zapfstelle);
    FFixture->SetIni("Administration", "Ordercheck", "1");
    Start();
    QSignalSpy status(FSim.get(), &TDeviceSimulator::Status);
    const TSimPoint point { geraet, zapfstelle, "1" };
    // Two states through both step kinds make four refused calls. Each emits one Status signal and
    // neither queues an answer nor stores a row.
    for (int state : { 1, 3 }) {
        TSimOrder order = DefaultOrder();
        FSim->Kmx3Step(state, order, point);
        FSim->Kmx2Step(state, order, point, false);
    }
    QVERIFY(FFixture->Queued().isEmpty());
    QCOMPARE(FFixture->Rows().size(), 0);
    QCOMPARE(status.count(), 4);
}

void TestDeviceSimulator::Kmx2SichernViaDataTelegram()
{
    Start();
    TSimOrder order = DefaultOrder();
    // The last argument true sends the end as a full data telegram, whose date and time fields are
    // parsed.
    FSim->Kmx2Step(TDeviceSimulator::STATE_FINISHED, order, Kmx2Point(), true);
    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 1);
    // Date and time were read at characters 84 and 90 of the telegram; a
    // shifted field would not parse and the record would take the current time.
    QCOMPARE(rows[0].value("DispensingDate").toString(), QString("2024-02-29"));
    QCOMPARE(rows[0].value("DispensingTime").toString(), QString("13:45:00"));
    QCOMPARE(rows[0].value("Ordernumber").toString(), ORDER);
    QCOMPARE(rows[0].value("Volume").toDouble(), 5.3);
    // The telegram puts the block in the slot of point 1.
    QCOMPARE(rows[0].value("POINT").toInt(), 1);
    // The blank after "L" and the zero position follow the KMX II answer form described in
    // Kmx2ReleaseQueuesAnswer.
    QCOMPARE(FFixture->Queued(), QStringList { QStringLiteral("0L ") + ORDER + QStringLiteral("00000") });
}

void TestDeviceSimulator::Kmx2SichernStoresTypedLitres_data()
{
    QTest::addColumn<QString>("tvx1000");
    QTest::newRow("thousandths") << "0";
    // Both rows expect 5.3 l in the table, so the setting changes how the amount is carried but
    // not the stored volume.
    QTest::newRow("hundredths (Tarvex 1000)") << "1";
}

void TestDeviceSimulator::Kmx2SichernStoresTypedLitres()
{
    QFETCH(QString, tvx1000);
    FFixture->SetIni("Administration", "TVX1000", tvx1000);
    Start();
    TSimOrder order = DefaultOrder();
    // Point 3 with user 7 is stored as POINT 3 and Usernumber "007".
    const TSimPoint point { "0", "3", "7" };
    FSim->Kmx2Step(TDeviceSimulator::STATE_FINISHED, order, point, false);
    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Volume").toDouble(), 5.3);
    QCOMPARE(rows[0].value("POINT").toInt(), 3);
    QCOMPARE(rows[0].value("Usernumber").toString(), QString("007"));
    QCOMPARE(rows[0].value("DispensingDate").toString(), QString("2024-02-29"));
}

void TestDeviceSimulator::Kmx2ReleaseQueuesAnswer()
{
    FFixture->SetIni("Administration", "Ordercheck", "1");
    Start();
    TSimOrder order = DefaultOrder();
    FSim->Kmx2Step(TDeviceSimulator::STATE_RELEASE, order, Kmx2Point(), true);
    // KMX II answers carry the order as the controller sent it (blank-padded)
    // and no position.
    QCOMPARE(FFixture->Queued(), QStringList { QStringLiteral("0F ") + ORDER + QStringLiteral("10000") });
    QCOMPARE(FFixture->Serial().State().KMX[0][0], 1);
}

void TestDeviceSimulator::VtqFreigabeAnswersUnit()
{
    FFixture->SetIni("Administration", "Ordercheck", "1");
    Start();
    // The unit listens for the server's telegrams on the link port.
    TUnitPeer unit;
    QVERIFY(unit.Listen());
    // The link is pointed at the local peer before the step, so the server's telegram arrives at
    // TUnitPeer.
    FFixture->Units().Link().SetPort(unit.Port());
    QSignalSpy status(FSim.get(), &TDeviceSimulator::Status);
    FSim->VtqFreigabe(DefaultOrder(), DefaultUnit());
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Simulation:GetOrderDataFromThread:Freigabe:") + ORDER);
    // Telegram 9 status 2 (released) for position 12 of the order.
    const QString expected = BuildTelegram9(FFixture->Units().Link().ServerIP(), "12345678", 2, ORDER, 12);
    // The telegram arrives asynchronously, so QTRY keeps processing events for up to 10 s until
    // the peer holds the telegram plus CRLF.
    QTRY_COMPARE_WITH_TIMEOUT(unit.Received(), QByteArray(expected.toLatin1() + "\r\n"), 10000);
    // The unit is registered with the quality it reported.
    TUnitRegistry &registry = FFixture->Units().Registry();
    const int row = registry.Find("12345678");
    QVERIFY(row >= 0);
    // The unit's "11" is registered zero-padded to three digits.
    QCOMPARE(registry.Cell(row, TUnitRegistry::colQuality), QString("011"));
}

void TestDeviceSimulator::VtqSichernStoresUnitRecord()
{
    Start();
    TUnitPeer unit;
    QVERIFY(unit.Listen());
    FFixture->Units().Link().SetPort(unit.Port());
    TSimOrder order = DefaultOrder();
    order.Menge = "2.5";
    FSim->VtqSichern(order, DefaultUnit());
    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].value("Ordernumber").toString(), ORDER);
    QCOMPARE(rows[0].value("Volume").toDouble(), 2.5);
    // Unit records have a KMX value starting with 'L' instead of a controller address character.
    QVERIFY(rows[0].value("KMX").toString().startsWith('L'));
    QCOMPARE(rows[0].value("Productnumber").toString(), QString("011"));
    QCOMPARE(rows[0].value("DispensingDate").toString(), QString("2024-02-29"));
    QCOMPARE(rows[0].value("DispensingTime").toString(), QString("13:45:12"));
    // Stored: acknowledged with telegram 9 status 3.
    const QString expected = BuildTelegram9(FFixture->Units().Link().ServerIP(), "12345678", 3, ORDER, 20);
    QTRY_COMPARE_WITH_TIMEOUT(unit.Received(), QByteArray(expected.toLatin1() + "\r\n"), 10000);
}

void TestDeviceSimulator::VtqAuftragCheckConsultsDms()
{
    // A web-service DMS without a connector: the consultation is counted and
    // shown, nothing is answered.
    FFixture->SetIni("Administration", "Software", QString::number(pEcaros));
    Start();
    FFixture->Units().SetSoftware(pEcaros);
    QSignalSpy status(FSim.get(), &TDeviceSimulator::Status);
    FSim->VtqAuftragCheck(DefaultOrder(), DefaultUnit());
    // One consultation is counted although nothing is answered.
    QCOMPARE(FFixture->Units().Release().Consultations(), 1);
    QCOMPARE(status.count(), 1);
    QCOMPARE(status.at(0).at(0).toString(), QStringLiteral("Simulation:AuftragsFreigabeCheck:") + ORDER);
    QVERIFY(FFixture->Units().Release().LastStatusText().startsWith("ADR [12345678][1] = "));
}

void TestDeviceSimulator::TestRecordTwice()
{
    Start();
    QSignalSpy status(FSim.get(), &TDeviceSimulator::Status);
    // Generated records do not use FNow: both carry the fixed date 2021-01-01, 12:00:00, 1 l and
    // sequence 1234.
    FSim->GenerateDispensingData();
    FSim->GenerateDispensingData();
    // The Status signals may arrive through the event loop, so QTRY waits until both are there.
    QTRY_COMPARE(status.count(), 2);
    for (const QList<QVariant> &line : std::as_const(status)) {
        QVERIFY(line.at(0).toString().startsWith("Simulation:SaveResultData:1"));
        QVERIFY(!line.at(0).toString().endsWith(" failed"));
    }
    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 2);
    // The two records must get distinct ten-digit order numbers starting with '1'.
    QVERIFY(rows[0].value("Ordernumber").toString() != rows[1].value("Ordernumber").toString());
    for (const QSqlRecord &row : rows) {
        const QString order = row.value("Ordernumber").toString();
        QCOMPARE(order.size(), 10);
        QVERIFY(order.startsWith('1'));
        QCOMPARE(row.value("DispensingDate").toString(), QString("2021-01-01"));
        QCOMPARE(row.value("DispensingTime").toString(), QString("12:00:00"));
        QCOMPARE(row.value("Volume").toDouble(), 1.0);
        QCOMPARE(row.value("Status").toInt(), 1);
        QCOMPARE(row.value("SequenceNumber").toString(), QString("1234"));
    }
}

void TestDeviceSimulator::QualityInfoFromMasterData()
{
    Start();
    // The number "11" is looked up in the master data and returned with the quality name padded to
    // "011".
    const TQualityName name = FSim->QualityInfo("11");
    QCOMPARE(name.Qualityname, QString("011"));
    QCOMPARE(name.Designation, QString("Motor oil 1"));
}

QTEST_GUILESS_MAIN(TestDeviceSimulator)
#include "tst_devicesimulator.moc"
