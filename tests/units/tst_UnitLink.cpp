/*
 * Drives the network-unit side over UDP on localhost, with an emulator playing the units. init
 * creates user and KMX_XML tables, one quality and the NETWORK INI keys, then builds
 * TNetworkUnits, which shares one test order list with the release decision. It turns UDP on and
 * waits until the server's own alive packet sets its address. Tests send reports and order packets
 * through the emulator and check the answering telegrams, the unit registry and its file, the
 * stored rows and exports, and the list of pending DMS requests. Flood instead calls
 * HandleDatagram directly and watches thread count and memory through /proc.
 */
#include <QDir>
#include <QLocale>
#include <QNetworkInterface>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QUdpSocket>

#include "../serial/SerialTestEnv.h"
#include "FreePort.h"
#include "KmxCodec.h"
#include "MonitorOutput.h"
#include "NetworkRelease.h"
#include "NetworkUnits.h"
#include "PendingRequests.h"
#include "RecordDelivery.h"
#include "ReleaseDecision.h"
#include "ReportingSpy.h"
#include "SanitizerBuild.h"
#include "UnitEmulator.h"
#include "UnitLink.h"
#include "UnitRecordCapture.h"
#include "UnitRegistry.h"

namespace {

// Counts the entries of /proc/self/task, one for each thread of the process, so it only works on
// Linux.
long ThreadCount()
{
    return static_cast<long>(
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Takes the first token after "VmRSS:", in kB; for "VmRSS:   12345 kB" it returns 12345. It
// returns 0 if the file cannot be read or has no such line.
long RssKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return 0;
}

// A connector that records the requests and answers when told to.
class TFakeDispatcher : public TReleaseService
{
public:
    // Returns the same Url for every system; blanking it is how a test makes the release find no
    // URL.
    QString OrderServiceUrl(TSoftware) const override { return Url; }
    // Only records the request and never answers it; tests play the DMS by calling ApplyVerdict
    // themselves.
    void RequestRelease(const TReleaseRequest &request) override { Requests.append(request); }
    QString Url = QStringLiteral("http://127.0.0.1:1/order");
    QList<TReleaseRequest> Requests;
};

} // namespace

// Takes what the delivery hands to the data file and the export timers.
class TestUnitLink : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FEnv = std::make_unique<TSerialTestEnv>();
        QSqlQuery q(FEnv->Db());
        // User 5 "Meier" is what the finished-packet test expects as "005" and "Meier".
        q.exec(QStringLiteral("CREATE TABLE T_USER (Usernumber INTEGER, Username VARCHAR(30))"));
        q.exec(QStringLiteral("INSERT INTO T_USER VALUES (5, 'Meier')"));
        q.exec(QStringLiteral("CREATE TABLE T_KMX_XML (ID INTEGER PRIMARY KEY AUTOINCREMENT, KMX INTEGER, "
                              "Country VARCHAR(10), Region VARCHAR(10), Dealer VARCHAR(10), Brand VARCHAR(10))"));
        FEnv->AddQuality(1, 1, 11, QStringLiteral("Oil"));
        // One free port serves as the server's UDP port and as the emulator's target.
        FPort = FreePort();
        QVERIFY(FPort != 0);
        const TIniFile ini = FEnv->Ini();
        ini.WriteString(QStringLiteral("NETWORK"), QStringLiteral("UDP"), QString::number(FPort));
        ini.WriteString(QStringLiteral("NETWORK"), QStringLiteral("Broadcast"), QStringLiteral("127.0.0.1"));
        FUnits = std::make_unique<TNetworkUnits>(FEnv->Context(), FEnv->Connection());
        FUnits->Link().SetBindAddress(QHostAddress::LocalHost);
        // Reads the INI values written just above, so it must come after them.
        FUnits->ReadConfiguration();
        FUnits->SetReleaseDecision(&FDecision);
        FDecision.SetOrderLookup(&FOrders);
        FUnits->SetOrderLookup(&FOrders);
        FEmu = std::make_unique<TUnitEmulator>();
        FEmu->SetServerPort(FPort);
        QVERIFY(FEmu->Listen(FPort));
        // Switched on last, once the release decision, the order lookup and the listening emulator
        // are all in place.
        FUnits->SetUdpActive(true);
        // The own alive packet comes back and tells the server its address.
        QTRY_COMPARE_WITH_TIMEOUT(FUnits->Link().ServerIP(), QStringLiteral("127.0.0.1"), 5000);
    }

    // The emulator goes before the units, and the units before the environment they use; FOrders
    // is reset so its lines and Deleted list do not carry into the next test.
    void cleanup()
    {
        FEmu.reset();
        FUnits.reset();
        FEnv.reset();
        FOrders = TTestOrderList();
    }

    // Once the alive packet is seen, the server-IP timer stops, the delete timer runs, and Connect
    // is stored as true. Switching UDP off stops the link and the delete timer but keeps the
    // learned address.
    void AliveStopsTimerAndSwitchIsStored()
    {
        QTRY_VERIFY_WITH_TIMEOUT(!FUnits->Link().ServerIpTimerActive(), 5000);
        QVERIFY(FUnits->DeleteTimerActive());
        QVERIFY(FEnv->Ini().ReadBool(QStringLiteral("NETWORK"), QStringLiteral("Connect"), false));
        FUnits->SetUdpActive(false);
        QVERIFY(!FUnits->DeleteTimerActive());
        QVERIFY(!FUnits->Link().IsActive());
        QCOMPARE(FUnits->Link().ServerIP(), QStringLiteral("127.0.0.1")); // kept
    }

    void ForeignAliveDoesNotSetServer()
    {
        FUnits->Link().SetServerIP(QString());
        FUnits->Link().HandleDatagram(AlivePacket().toLatin1(), QHostAddress(QStringLiteral("192.0.2.7")));
        QVERIFY(FUnits->Link().ServerIP().isEmpty());
    }

    // A report is answered with one telegram of type 1 for the unit, carries a valid CRC, and adds
    // one registry row that a fresh registry reads back unchanged from Mobidos.stm.
    void ReportRegistersAndAnswersTelegram1()
    {
        QVERIFY(FEmu->SendReport(QStringLiteral("7002525")));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 1, 5000);
        const QString t = FEmu->Telegrams().first();
        QVERIFY2(t.startsWith(QStringLiteral("1 127.0.0.1 7002525 ")), qPrintable(t));
        QVERIFY(t.contains(QStringLiteral(" 0 ")));
        QVERIFY(CheckCrc(t));
        TUnitRegistry &reg = FUnits->Registry();
        QCOMPARE(reg.rowCount(), 1);
        QCOMPARE(reg.Row(0).mid(0, 5), (QStringList { "7002525", "Mobidos", "1", "011", "8696" }));
        QCOMPARE(reg.Cell(0, TUnitRegistry::colWLAN), QStringLiteral("17"));
        // The file keeps the eight columns across a restart.
        TUnitRegistry loaded;
        QVERIFY(loaded.LoadFromFile(FEnv->Context().Paths().DirUserData + QStringLiteral("Mobidos.stm")));
        QCOMPARE(loaded.Row(0), reg.Row(0));
    }

    // A known unit's changes reach "Mobidos.stm" a little later, never lost:
    // by the save timer while running, or when the units are shut down.
    void KnownUnitChangesReachTheFile_data()
    {
        QTest::addColumn<bool>("shutdown");
        QTest::newRow("save timer") << false;
        QTest::newRow("shutdown") << true;
    }

    // The first order packet registers the unit and writes the file at once. The second changes
    // the unit's quality to product 21, shown as "021", and this only reaches the file later,
    // through the save timer or through destroying FUnits.
    void KnownUnitChangesReachTheFile()
    {
        QFETCH(bool, shutdown);
        const QString file = FEnv->Context().Paths().DirUserData + QStringLiteral("Mobidos.stm");
        QVERIFY(FEmu->SendOrder(QStringLiteral("7001"), 0, QStringLiteral("4711"), 1, 2000));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 1, 5000);
        TUnitRegistry loaded;
        // A new unit is written at once.
        QVERIFY(loaded.LoadFromFile(file));
        QCOMPARE(loaded.rowCount(), 1);
        QVERIFY(FEmu->SendOrderWithProduct(QStringLiteral("7001"), 0, QStringLiteral("4711"), 1, 2000, 21, 1));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 2, 5000);
        QCOMPARE(FUnits->Registry().Cell(0, TUnitRegistry::colQuality), QStringLiteral("021"));
        if (shutdown)
            FUnits.reset();
        else
            QTRY_VERIFY_WITH_TIMEOUT(!FUnits->RegistrySavePending(), 10000);
        QVERIFY(loaded.LoadFromFile(file));
        QCOMPARE(loaded.rowCount(), 1);
        QCOMPARE(loaded.Cell(0, TUnitRegistry::colQuality), QStringLiteral("021"));
    }

    // c's ID is raised to 5, so d gets the highest ID plus one, 6, at row index 3. Once d is
    // removed, the highest ID is 5 again, so e also gets 6. UnitName prefixes "L" to the ID, and
    // an unknown unit gives a bare "L".
    void Numbering()
    {
        TUnitRegistry reg;
        for (const char *n : { "a", "b", "c" })
            reg.Append(QString::fromLatin1(n), 3, {}, {}, {}, {});
        reg.SetCell(reg.Find("c"), TUnitRegistry::colID, QStringLiteral("5"));
        QCOMPARE(reg.Append(QStringLiteral("d"), 4, {}, {}, {}, {}), 3);
        QCOMPARE(reg.Cell(reg.Find("d"), TUnitRegistry::colID), QStringLiteral("6"));
        reg.Remove(reg.Find("d"));
        reg.Append(QStringLiteral("e"), 4, {}, {}, {}, {});
        QCOMPARE(reg.Cell(reg.Find("e"), TUnitRegistry::colID), QStringLiteral("6"));
        QCOMPARE(reg.UnitName(QStringLiteral("e")), QStringLiteral("L6"));
        QCOMPARE(reg.UnitName(QStringLiteral("zz")), QStringLiteral("L"));
    }

    // Field four of the answering telegram is "2" for a release and "1" for a refusal. Refuse-all
    // refuses even an order on the list, and allow-all releases one that is not on it.
    void ReleaseByMode_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("onList");
        QTest::addColumn<QString>("status");
        QTest::newRow("allow all") << int(rmAllowAll) << false << QStringLiteral("2");
        QTest::newRow("refuse all") << int(rmRefuseAll) << true << QStringLiteral("1");
        QTest::newRow("check, on list") << int(rmCheck) << true << QStringLiteral("2");
        QTest::newRow("check, not on list") << int(rmCheck) << false << QStringLiteral("1");
    }
    void ReleaseByMode()
    {
        QFETCH(int, mode);
        QFETCH(bool, onList);
        QFETCH(QString, status);
        FEnv->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Ordercheck"), QString::number(mode));
        if (onList)
            FOrders.Add(FixedLine(QStringLiteral("4711"), QStringLiteral("0001"), 11, 5000));
        QVERIFY(FEmu->SendOrder(QStringLiteral("77"), 0, QStringLiteral("4711"), 1, 2500));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 1, 5000);
        const QStringList f = FEmu->Telegrams().first().split(QLatin1Char(' '));
        QCOMPARE(f.mid(0, 6), (QStringList { "9", "127.0.0.1", "77", status, "4711", "1" }));
        if (mode == rmAllowAll)
            QVERIFY(FUnits->Release().LastStatusText().endsWith(QStringLiteral("][1] = Allow all (Admin)")));
        if (mode == rmRefuseAll)
            QCOMPARE(FUnits->Release().LastStatusText(), QStringLiteral("ADR [77][1] = Deny all (Admin)"));
    }

    void FinishedPacketStoresOnceAndAcknowledgesTwice()
    {
        FEnv->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Delete"), QStringLiteral("1"));
        FUnits->SetTransmitToEDP(true);
        TReportingSpy reports;
        FUnits->Records().Delivery().SetReporting(&reports);
        QSignalSpy exports(&reports, &TReportingSpy::LineWritten);
        QVERIFY(FEmu->SendReport(QStringLiteral("A1")));
        QVERIFY(FEmu->SendReport(QStringLiteral("B2")));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 2, 5000);
        FEmu->ClearTelegrams();
        for (int i = 0; i < 2; ++i)
            QVERIFY(FEmu->SendOrder(QStringLiteral("B2"), 1, QStringLiteral("4711"), 2, 500, 5));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 2, 5000);
        for (const QString &t : FEmu->Telegrams())
            QCOMPARE(t.split(QLatin1Char(' ')).mid(0, 6), (QStringList { "9", "127.0.0.1", "B2", "3", "4711", "2" }));
        const QList<QSqlRecord> rows = FEnv->Rows();
        QCOMPARE(rows.size(), 1);
        const QSqlRecord &r = rows.first();
        QCOMPARE(r.value("KMX").toString(), QStringLiteral("L2"));
        QCOMPARE(r.value("POINT").toInt(), -1);
        QCOMPARE(r.value("SequenceNumber").toString(), QStringLiteral("0002"));
        QCOMPARE(r.value("Usernumber").toString(), QStringLiteral("005"));
        QCOMPARE(r.value("Username").toString(), QStringLiteral("Meier"));
        QCOMPARE(r.value("Productnumber").toString(), QStringLiteral("011"));
        QCOMPARE(r.value("Productname").toString(), QStringLiteral("Oil long"));
        // The packet's quantity 500 is stored as 0.5.
        QCOMPARE(r.value("Volume").toDouble(), 0.5);
        QCOMPARE(r.value("DispensingDate").toString(), QStringLiteral("2024-01-01"));
        QCOMPARE(r.value("DispensingTime").toString(), QStringLiteral("10:15:00"));
        QCOMPARE(exports.size(), 1);
        // The data file gets the unit as a controller's end report: point 1,
        // address number unit + 100, the record status, the order filled to
        // eleven characters, the packet's date and its time cut to minutes.
        const TDispensingRecord e = exports.first().first().value<TDispensingRecord>();
        QCOMPARE(e.Id, r.value("ID").toLongLong());
        QCOMPARE(e.KMX, QStringLiteral("L2"));
        QCOMPARE(e.POINT, 1);
        QCOMPARE(e.ADR, 102);
        QCOMPARE(e.Status, 1);
        QCOMPARE(e.Ordernumber, QStringLiteral("4711"));
        QCOMPARE(e.Auftrag, QStringLiteral("00000004711"));
        QCOMPARE(e.Abgabemenge, QStringLiteral("500"));
        QCOMPARE(e.Datum, QStringLiteral("010124"));
        QCOMPARE(e.Uhrzeit, QStringLiteral("1015"));
        QCOMPARE(e.SequenceNumber, QStringLiteral("0002"));
        QCOMPARE(e.Usernumber, QStringLiteral("005"));
        QCOMPARE(e.Username, QStringLiteral("Meier"));
        QCOMPARE(e.Productname, QStringLiteral("Oil long"));
        QVERIFY(e.MobidosUnit);
        QCOMPARE(e.Werknummer, QStringLiteral("B2"));
        QCOMPARE(e.UnitNumber, 2);
        QCOMPARE(e.Position, QStringLiteral("2"));
        QCOMPARE(FOrders.Deleted, QStringList { QStringLiteral("4711/0002") });
    }

    // Under this system a finished packet of 499 is stored as 0.499 with status 1, point 3 and
    // product 041, with Xml "+" and Region "0". Although Delete is on, no order line is deleted,
    // and the unit's device column reads "VTQ".
    void SmallDispensingKeepsPositionAndDracarMarks()
    {
        FEnv->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Delete"), QStringLiteral("1"));
        FUnits->SetSoftware(pRamos);
        QVERIFY(FEmu->SendOrderWithProduct(QStringLiteral("V9"), 1, QStringLiteral("99"), 1, 499, 41, 3));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 1, 5000);
        const QSqlRecord r = FEnv->Rows().value(0);
        QCOMPARE(r.value("Volume").toDouble(), 0.499);
        QCOMPARE(r.value("Status").toInt(), 1);
        QCOMPARE(r.value("POINT").toInt(), 3);
        QCOMPARE(r.value("Productnumber").toString(), QStringLiteral("041"));
        QCOMPARE(r.value("Xml").toString(), QStringLiteral("+"));
        QCOMPARE(r.value("Region").toString(), QStringLiteral("0"));
        QVERIFY(FOrders.Deleted.isEmpty());
        QCOMPARE(FUnits->Registry().Cell(0, TUnitRegistry::colGeraet), QStringLiteral("VTQ"));
    }

    // A packet whose insert the database refuses gets no telegram. The error INI keeps the
    // database's message, and no row is stored.
    void FailedInsertIsNotAcknowledged()
    {
        // The table stays as it is, so the duplicate check before the insert
        // works; only the INSERT itself is refused by the database.
        QVERIFY(QSqlQuery(FEnv->Db())
                    .exec(QStringLiteral("CREATE TRIGGER refuse_insert BEFORE INSERT ON T_DISPENSING_DATA "
                                         "BEGIN SELECT RAISE(ABORT, 'disk refuses the record'); END")));
        QVERIFY(FEmu->SendOrder(QStringLiteral("X1"), 1, QStringLiteral("1"), 1, 1000));
        // An allow-all release afterwards shows the link is still alive and
        // that no status 3 came before it.
        FEnv->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Ordercheck"), QStringLiteral("1"));
        // Ordercheck 1 releases the second order, so its status 2 is the only telegram and proves
        // that none came for the refused insert.
        QVERIFY(FEmu->SendOrder(QStringLiteral("X1"), 0, QStringLiteral("2"), 1, 1000));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 1, 5000);
        QCOMPARE(FEmu->Telegrams().first().split(QLatin1Char(' ')).value(3), QStringLiteral("2"));
        QVERIFY(QFile::exists(FEnv->Context().Paths().ErrorIniFile()));
        QFile errors(FEnv->Context().Paths().ErrorIniFile());
        QVERIFY(errors.open(QIODevice::ReadOnly));
        QVERIFY(errors.readAll().contains("disk refuses the record"));
        QCOMPARE(FEnv->RowCount(), 0);
    }

    void BadPacketsChangeNothing_data()
    {
        QTest::addColumn<QByteArray>("datagram");
        QString good;
        // Seeks a sealed packet whose last four characters change under toLower, so the
        // "lowercase" row really differs from the valid one; at most 1000 unit names are tried.
        for (int n = 0; n < 1000 && good.isEmpty(); ++n) {
            const QString p = SealUnitPacket(QStringLiteral("KMXNG 2 3 U%1 1 4711 1 1000 1 010124 101500").arg(n));
            if (p.right(4) != p.right(4).toLower())
                good = p;
        }
        QString wrong = good;
        // Flips the second-to-last character to '0', or to '1' if it already was '0', so the seal
        // no longer matches.
        wrong[wrong.size() - 2] = wrong.at(wrong.size() - 2) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QTest::newRow("wrong crc") << wrong.toLatin1();
        QTest::newRow("lowercase") << (good.left(good.size() - 4) + good.right(4).toLower()).toLatin1();
        QTest::newRow("text before") << ("x " + good.toLatin1());
        QTest::newRow("kind 5")
            << SealUnitPacket(QStringLiteral("KMXNG 2 5 U 1 4711 1 1000 1 010124 101500")).toLatin1();
        QTest::newRow("too few tokens") << SealUnitPacket(QStringLiteral("KMXNG 2 3 U 1 4711 1 1000 1")).toLatin1();
        // The explicit length 9 keeps the embedded NUL and the bytes after it.
        QTest::newRow("binary") << QByteArray("\x00\xff KMXNG\x01", 9);
    }
    // Only the probe report may register a unit, and no row may be stored.
    void BadPacketsChangeNothing()
    {
        QFETCH(QByteArray, datagram);
        QVERIFY(FEmu->SendRaw(datagram));
        // A valid report afterwards proves the bad one was read and dropped.
        QVERIFY(FEmu->SendReport(QStringLiteral("probe")));
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 1, 5000);
        QCOMPARE(FUnits->Registry().rowCount(), 1);
        QCOMPARE(FUnits->Registry().Cell(0, 0), QStringLiteral("probe"));
        QCOMPARE(FEnv->RowCount(), 0);
    }

    // The first ask dispatches; asks 2 to 4 only raise the count, and the fifth dispatches again
    // with count 5. A released verdict sends a telegram and sets status A. A repeat ask is then
    // answered from the list with status 2 and no dispatch. A new order dispatches again and
    // returns to R, and MarkRequestDone sets F.
    void WebServicePendingRequests()
    {
        TFakeDispatcher dms;
        FUnits->SetDispatcher(&dms);
        FUnits->SetSoftware(pEcaros);
        // Request always uses unit W1, so every ask shares the one pending row.
        auto ask = [this](const QString &order) {
            FUnits->GetOrderDataFromThread(Request(order), QStringLiteral("127.0.0.1"));
        };
        ask(QStringLiteral("4711"));
        QCOMPARE(dms.Requests.size(), 1);
        for (int i = 2; i <= 4; ++i)
            ask(QStringLiteral("4711"));
        QCOMPARE(dms.Requests.size(), 1);
        ask(QStringLiteral("4711")); // fifth
        QCOMPARE(dms.Requests.size(), 2);
        TPendingRequests &p = FUnits->Pending();
        QCOMPARE(p.Cell(0, TPendingRequests::colCount), QStringLiteral("5"));
        QCOMPARE(p.Cell(0, TPendingRequests::colStatus), QStringLiteral("R"));
        TReleaseVerdict verdict;
        verdict.Request = TReleaseRequest::ForUnit(
            pEcaros, QStringLiteral("W1"), QStringLiteral("4711"), QStringLiteral("1"), 0.0, QStringLiteral("011"));
        verdict.StatusText = QStringLiteral("ok");
        verdict.Released = true;
        FUnits->Release().ApplyVerdict(verdict);
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 1, 5000);
        QCOMPARE(p.Cell(0, TPendingRequests::colStatus), QStringLiteral("A"));
        ask(QStringLiteral("4711")); // answered from the list
        QTRY_COMPARE_WITH_TIMEOUT(FEmu->Telegrams().size(), 2, 5000);
        QCOMPARE(dms.Requests.size(), 2);
        QCOMPARE(FEmu->Telegrams().at(1).split(QLatin1Char(' ')).value(3), QStringLiteral("2"));
        ask(QStringLiteral("4712")); // another order restarts
        QCOMPARE(dms.Requests.size(), 3);
        QCOMPARE(p.Cell(0, TPendingRequests::colStatus), QStringLiteral("R"));
        FUnits->Release().MarkRequestDone(QStringLiteral("W1"));
        QCOMPARE(p.Cell(0, TPendingRequests::colStatus), QStringLiteral("F"));
        // Stale F entries go after 3 minutes.
        QDateTime now = QDateTime::currentDateTime();
        // A fixed clock: MarkRequestDone stamps the row at now, so 170 s later it is kept and 190
        // s later, past three minutes, it is removed.
        p.SetClock([&now] { return now; });
        FUnits->Release().MarkRequestDone(QStringLiteral("W1"));
        now = now.addSecs(170);
        FUnits->Release().RemoveStaleRequests();
        QCOMPARE(p.rowCount(), 1);
        now = now.addSecs(20);
        FUnits->Release().RemoveStaleRequests();
        QCOMPARE(p.rowCount(), 0);
    }

    // What the list of waiting requests shows, column by column, after the
    // steps of a unit's request: "ask <order>" (a request of position 1, 1 l),
    // "yes"/"no" (the DMS verdict), "done" (its dispensing data arrived).
    void PendingRequestTexts_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("texts");
        // The columns in order: unit, address, order, position, product, quantity, the status
        // letter (index 6), the verdict's telegram status (7) and the ask count (8).
        const QStringList asked { "W1", "127.0.0.1", "4711", "1", "011", "1000", "R", "", "1" };
        QStringList fifth = asked;
        fifth[8] = QStringLiteral("5");
        QStringList released = asked;
        released[6] = QStringLiteral("A");
        released[7] = QStringLiteral("2");
        QStringList refused = released;
        refused[7] = QStringLiteral("1");
        QStringList askedAgain = released;
        askedAgain[8] = QStringLiteral("2");
        QStringList done = askedAgain;
        done[6] = QStringLiteral("F");
        QStringList otherOrder = asked;
        otherOrder[2] = QStringLiteral("4712");
        QTest::newRow("asked") << QStringList { "ask 4711" } << asked;
        QTest::newRow("asked five times") << QStringList(5, QStringLiteral("ask 4711")) << fifth;
        QTest::newRow("released") << QStringList { "ask 4711", "yes" } << released;
        QTest::newRow("refused") << QStringList { "ask 4711", "no" } << refused;
        QTest::newRow("answered, asked again") << QStringList { "ask 4711", "yes", "ask 4711" } << askedAgain;
        QTest::newRow("dispensed") << QStringList { "ask 4711", "yes", "done" } << done;
        QTest::newRow("another order starts over") << QStringList { "ask 4711", "yes", "ask 4712" } << otherOrder;
    }

    void PendingRequestTexts()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, texts);
        TFakeDispatcher dms;
        FUnits->SetDispatcher(&dms);
        FUnits->SetSoftware(pEcaros);
        TPendingRequests &pending = FUnits->Pending();
        const QDateTime when(QDate(2024, 3, 5), QTime(10, 20, 30, 400));
        pending.SetClock([when] { return when; });
        for (const QString &step : std::as_const(steps)) {
            if (step.startsWith(QStringLiteral("ask ")))
                FUnits->GetOrderDataFromThread(Request(step.mid(4)), QStringLiteral("127.0.0.1"));
            else if (step == QStringLiteral("done"))
                FUnits->Release().MarkRequestDone(QStringLiteral("W1"));
            else {
                TReleaseVerdict verdict;
                // The verdict names unit W1 and order 4711, the same as the asked request.
                verdict.Request = TReleaseRequest::ForUnit(pFile, QStringLiteral("W1"), QStringLiteral("4711"),
                    QStringLiteral("1"), 2.0, QStringLiteral("1"), 0);
                verdict.Released = step == QStringLiteral("yes");
                verdict.StatusText = QStringLiteral("ok");
                FUnits->Release().ApplyVerdict(verdict);
            }
        }
        // The day number since 30.12.1899 with ten decimals, written as the
        // system writes numbers.
        texts.append(QLocale::system().toString(45356.4309074074, 'f', 10));
        QCOMPARE(pending.rowCount(), 1);
        QCOMPARE(pending.columnCount(), texts.size());
        QStringList shown;
        for (int column = 0; column < pending.columnCount(); ++column)
            shown.append(pending.data(pending.index(0, column)).toString());
        QCOMPARE(shown, texts);
        QCOMPARE(pending.Stamp(0), when);
    }

    // A blank URL ends the request with "No URL" in the status text: nothing is dispatched and no
    // telegram is sent.
    void NoUrlGivesReasonAndNoTelegram()
    {
        TFakeDispatcher dms;
        dms.Url = QStringLiteral("  ");
        FUnits->SetDispatcher(&dms);
        FUnits->SetSoftware(pDracar);
        TUnitPacket p = Request(QStringLiteral("1"));
        p.Werknummer = QStringLiteral("4711");
        FUnits->GetOrderDataFromThread(p, QStringLiteral("127.0.0.1"));
        QCOMPARE(FUnits->Release().LastStatusText(), QStringLiteral("ADR [4711][1] = No URL"));
        QVERIFY(dms.Requests.isEmpty());
        QTest::qWait(300); // nothing may arrive; a short look is all there is
        QVERIFY(FEmu->Telegrams().isEmpty());
    }

    void Flood()
    {
        const long threadsBefore = ThreadCount();
        const long rssBefore = RssKb();
        const quint64 seenBefore = FUnits->Link().DatagramCount();
        const quint64 acceptedBefore = FUnits->Link().AcceptedCount();
        // The one valid packet is sent again and again, so the registry must end with a single
        // row.
        const QByteArray valid = SealUnitPacket(QStringLiteral("KMXNG 2 3 F 7 4711 1 1000 1 010124 101500")).toLatin1();
        QByteArray noise(200, 'x');
        for (int i = 0; i < 10000; ++i) {
            // Changes one byte on each pass, so successive noise datagrams differ.
            noise[i % noise.size()] = char(i);
            // The pattern repeats every three datagrams: the valid packet, noise, and the valid
            // packet with its last character replaced by "Z". In 0 to 9999 there are 3334
            // multiples of three, which is exactly the accepted count checked below.
            const QByteArray d = i % 3 == 0 ? valid : i % 3 == 1 ? noise : valid.left(valid.size() - 1) + "Z";
            FUnits->Link().HandleDatagram(d, QHostAddress::LocalHost);
        }
        QCOMPARE(FUnits->Link().DatagramCount() - seenBefore, quint64(10000));
        QCOMPARE(FUnits->Link().AcceptedCount() - acceptedBefore, quint64(3334));
        QCOMPARE(FUnits->Registry().rowCount(), 1);
        QVERIFY2(ThreadCount() <= threadsBefore + 1, qPrintable(QString::number(ThreadCount())));
        // The 20000 kB growth limit is skipped in sanitizer builds.
        if (!ADDRESS_SANITIZER_BUILD)
            QVERIFY2(RssKb() - rssBefore < 20000, qPrintable(QString::number(RssKb() - rssBefore)));
        // Through the socket as well: garbage in bursts, then a report. UDP
        // may drop under a burst, so the report is repeated a bounded number
        // of times.
        for (int i = 0; i < 1000; ++i)
            FEmu->SendRaw(i % 2 ? noise : QByteArray("KMXNG 1 3"));
        bool seen = false;
        // Each report gets up to 500 ms to show up in the registry, and it is sent again at most
        // 20 times.
        for (int attempt = 0; attempt < 20 && !seen; ++attempt) {
            QVERIFY(FEmu->SendReport(QStringLiteral("after")));
            seen = QTest::qWaitFor([this] { return FUnits->Registry().Find(QStringLiteral("after")) >= 0; }, 500);
        }
        QVERIFY(seen);
        QVERIFY(ThreadCount() <= threadsBefore + 1);
    }

private:
    // A type 2, kind 3 packet for unit W1, position 1, quantity 1000; the pending list shows this
    // quantity as "1000".
    static TUnitPacket Request(const QString &order)
    {
        TUnitPacket p;
        p.Type = 2;
        p.Kind = 3;
        p.Werknummer = QStringLiteral("W1");
        p.Status = 0;
        p.Auftrag = order;
        p.Position = 1;
        p.Menge = 1000;
        return p;
    }

    std::unique_ptr<TSerialTestEnv> FEnv;
    std::unique_ptr<TNetworkUnits> FUnits;
    std::unique_ptr<TUnitEmulator> FEmu;
    // Lives as long as the test object and is handed to the new FUnits in every init.
    TReleaseDecision FDecision;
    TTestOrderList FOrders;
    quint16 FPort = 0;
};

QTEST_GUILESS_MAIN(TestUnitLink)
#include "tst_UnitLink.moc"
