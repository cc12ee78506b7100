/*
 * Drives the bus engine through a pseudo-terminal against an emulated controller bus and checks
 * what crosses the line: poll order, online and offline counters, release answers, stored
 * dispensing rows, retries and acknowledgements, line noise, reconnection and paused polling. Each
 * test gets a fresh environment, bus and order list from init, sets up controllers and ONLINE
 * counters, then calls StartEngine; cleanup tears everything down again. The bus records every
 * telegram the engine sends (Received, CountReceived) and every frame it found wrong (BadFrames),
 * while the engine counts the answers it rejected. The LINK_TRY macros watch both fault sources
 * while they wait, so a codec error ends a test early.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "BusMaster.h"
#include "KmxBus.h"
#include "KmxCodec.h"
#include "LineListModel.h"
#include "MonitorOutput.h"
#include "ProtocolLog.h"
#include "SerialTestEnv.h"

// Waits like QTRY_VERIFY_WITH_TIMEOUT and QTRY_COMPARE_WITH_TIMEOUT, but the
// first frame with wrong check digits on the line ends the wait and the test:
// a broken codec fails in moments instead of running into every time-out.
#define LINK_TRY_VERIFY(expr, timeout)                                                                                 \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return FrameFault() || (expr); }, timeout);                                        \
        QVERIFY2(!FrameFault(), qPrintable(FrameFaultText()));                                                         \
        QVERIFY(expr);                                                                                                 \
    } while (false)
// Same early exit as LINK_TRY_VERIFY. The result of qWaitFor is dropped because the two checks
// after it decide the outcome, and a timed-out wait still reaches QCOMPARE, which prints both
// values.
#define LINK_TRY_COMPARE(actual, expected, timeout)                                                                    \
    do {                                                                                                               \
        (void)QTest::qWaitFor([&] { return FrameFault() || (actual) == (expected); }, timeout);                        \
        QVERIFY2(!FrameFault(), qPrintable(FrameFaultText()));                                                         \
        QCOMPARE(actual, expected);                                                                                    \
    } while (false)

// The bus engine against the emulated controller bus through a real
// pseudo-terminal. Short [COM] Timeout/Polling keep a full sweep of the 36
// addresses near one second.
class TestSerialLink : public QObject
{
    Q_OBJECT

private slots:
    // Runs before every test, so each test starts with a new pseudo-terminal, an empty order list,
    // no noise allowance and the short COM timings.
    void init();
    void cleanup();
    void PollingIntervalFollowsTimeout();
    void SweepsAllAddressesThenProbesOffline();
    void LateEchoIsNotAnAnswer();
    void OnlineControllerLostAfterFourthSilence();
    void ControllerAnsweringProbeGoesOnline();
    void Kmx2Release_data();
    void Kmx2Release();
    void Kmx3Release_data();
    void Kmx3Release();
    void Kmx2DispensingStoresOneRow();
    void Kmx3RepeatedEndGivesOneRow();
    void FailedStoreIsNotAcknowledged();
    void UnacknowledgedAnswerSentThreeTimes();
    void AcknowledgementDropsQueuedAnswer();
    void GarbageAndBadChecksumsIgnored();
    void TelegramsSplitAndJoinedAcrossReads();
    void NoEligibleAddressDoesNotSpin();
    void DebugSendProcessesDefaultTelegram();
    void AllowAllAndRefuseAllModes();
    void VanishedDeviceComesBack();
    void PausedPollingStaysQuietUntilResumed();

private:
    // Builds the engine only when a test asks for it, so a test can first put controllers, ONLINE
    // counters and settings in place. A QVERIFY failure inside it returns only from this helper,
    // and the calling test goes on.
    void StartEngine();
    TKmxPoint Point(int state, const QString &order, int quantity, const QString &position = "0000");
    void SetAllOffline();
    // A frame of the engine that the bus found wrong, or more answers of the
    // bus rejected by the engine than the test put noise on the line.
    bool FrameFault() const;
    // Reports the bus's fault first because it can name the frame. Otherwise only the engine's
    // rejection count can be given.
    QString FrameFaultText() const;

    // Declared before FBus and FEngine, so it is destroyed after them. cleanup also resets all
    // three explicitly, engine first, because the engine was built from this environment's context
    // and connection.
    std::unique_ptr<TSerialTestEnv> FEnv;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TBusMaster> FEngine;
    TTestOrderList FList;
    // Number of engine rejections FrameFault tolerates. Only tests that put garbage on the line
    // raise it.
    int FNoiseAllowed = 0;
};

void TestSerialLink::init()
{
    FEnv = std::make_unique<TSerialTestEnv>();
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FList = TTestOrderList();
    FNoiseAllowed = 0;
    const TIniFile ini = FEnv->Ini();
    // These values are in place before any engine reads them. PollingIntervalFollowsTimeout
    // overwrites them with larger ones.
    ini.WriteString("COM", "Timeout", "30");
    ini.WriteString("COM", "Polling", "80");
    // Gives quality 41 to the two points the release tests use: KMX 1 point 1 (address character
    // 0) and KMX 3 point 2 (address character 2). The status texts compare this 041 with the
    // quality of the order line.
    FEnv->AddQuality(1, 1, 41, "OIL41");
    FEnv->AddQuality(3, 2, 41, "OIL41");
}

bool TestSerialLink::FrameFault() const
{
    return (FBus && !FBus->BadFrames().isEmpty()) || (FEngine && FEngine->RejectedFrames() > FNoiseAllowed);
}

QString TestSerialLink::FrameFaultText() const
{
    if (FBus && !FBus->BadFrames().isEmpty())
        return QStringLiteral("the bus got a wrong frame: ") + FBus->BadFrames().first();
    return QStringLiteral("the engine rejected %1 answers of the bus").arg(FEngine ? FEngine->RejectedFrames() : 0);
}

// Destroys the engine before the bus and the environment, because it holds the port and uses the
// environment's context.
void TestSerialLink::cleanup()
{
    FEngine.reset();
    FBus.reset();
    FEnv.reset();
}

void TestSerialLink::StartEngine()
{
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    // Attaches the lookup before connecting, so the first status answer already finds the test's
    // order lines.
    FEngine->SetOrderLookup(&FList);
    QVERIFY(FEngine->ConnectByUser(FBus->SlavePath(), "9600"));
}

// Key 37 lies beyond the 36 addresses, so it marks no real address. SaveOnlineState drops it, as
// ControllerAnsweringProbeGoesOnline checks.
void TestSerialLink::SetAllOffline()
{
    // A known section without keys: every address starts offline.
    FEnv->Ini().WriteString("ONLINE", "37", "9");
}

// Sets only state, order, quantity in ml and position. The position defaults to 0000, which is
// what KMX2 releases carry.
TKmxPoint TestSerialLink::Point(int state, const QString &order, int quantity, const QString &position)
{
    TKmxPoint p;
    p.State = state;
    p.Order = order;
    p.Quantity = quantity;
    p.Position = position;
    return p;
}

void TestSerialLink::PollingIntervalFollowsTimeout()
{
    // With Timeout 600 and Polling 500 the engine reports a poll period of 650, 50 ms above the
    // timeout, not the configured 500.
    FEnv->Ini().WriteString("COM", "Timeout", "600");
    FEnv->Ini().WriteString("COM", "Polling", "500");
    TBusMaster engine(FEnv->Context(), FEnv->Connection());
    QCOMPARE(engine.TimeoutInterval(), 600);
    QCOMPARE(engine.PollingInterval(), 650);
}

void TestSerialLink::SweepsAllAddressesThenProbesOffline()
{
    // Debug mode fills DebugModel; the last two checks search it.
    FEnv->Context().Output().SetDebugMode(true);
    StartEngine();
    // A successful connect is stored as Connect=1 in [COM].
    QCOMPARE(FEnv->Ini().ReadString("COM", "Connect"), QString("1"));
    // 39 telegrams are one sweep of 36 polls plus three offline probes.
    LINK_TRY_VERIFY(FBus->Received().size() >= 39, 15000);
    QStringList expected;
    for (int a = 1; a <= 36; ++a)
        expected.append(QString(AddressChar(a)) + "T");
    // Nothing answered during the sweep, so all addresses are offline and probes follow one
    // address at a time, starting again with the first address characters.
    expected << "0T"
             << "1T"
             << "2T";
    // Checks the order as well as the count: the first 39 telegrams must be exactly the sweep and
    // then the three probes.
    QCOMPARE(FBus->Received().mid(0, 39), expected);
    for (int a = 1; a <= 36; ++a)
        QCOMPARE(FEngine->Polling(a), int(TBusMaster::OFFLINE));
    // The echo of every poll came back and was not taken for an answer.
    QVERIFY(FEnv->Context().Output().DebugModel()->Text().contains("KMX LOST"));
    QVERIFY(!FEnv->Context().Output().DebugModel()->Text().contains("Protocol error"));
}

void TestSerialLink::LateEchoIsNotAnAnswer()
{
    FEnv->Context().Output().SetDebugMode(true);
    // Each poll's echo arrives late. Waiting for 40 telegrams, one more than the sweep test, gives
    // late echoes time to be misread as answers if the engine took them for answers.
    FBus->SetEchoLate(true);
    StartEngine();
    LINK_TRY_VERIFY(FBus->Received().size() >= 40, 15000);
    for (int a = 1; a <= 36; ++a)
        QCOMPARE(FEngine->Polling(a), int(TBusMaster::OFFLINE));
    QVERIFY(!FEnv->Context().Output().DebugModel()->Text().contains("Protocol error"));
}

void TestSerialLink::OnlineControllerLostAfterFourthSilence()
{
    // Counter 0 makes address 1 online from the start. The controller exists but never answers.
    FEnv->Ini().WriteString("ONLINE", "1", "0");
    FBus->AddController('0', kgKmx2).Online = false;
    StartEngine();
    LINK_TRY_COMPARE(FEngine->Polling(1), int(TBusMaster::OFFLINE), 10000);
    // Exactly four polls went out by the time the state flipped, so the fourth unanswered poll is
    // the one that takes the address offline.
    QCOMPARE(FBus->CountReceived("0T"), 4);
    // Destroying the engine rewrites the ONLINE section. Key 1, written as 0 before the start, is
    // gone afterwards.
    FEngine.reset();
    // Only online addresses are remembered.
    QVERIFY(!FEnv->Ini().SectionKeys("ONLINE").contains("1"));
}

void TestSerialLink::ControllerAnsweringProbeGoesOnline()
{
    SetAllOffline();
    FBus->AddController('5', kgKmx2);
    StartEngine();
    // Answering a probe brings the counter to 0, the online state.
    LINK_TRY_COMPARE(FEngine->Polling(6), 0, 10000);
    const int probes = FBus->CountReceived("5T");
    // Polled in every sweep now, one offline probe between sweeps.
    LINK_TRY_VERIFY(FBus->CountReceived("5T") >= probes + 5, 10000);
    // The neighbouring offline address is probed at most twice while address 6 gets five more
    // polls, so probes are shared out among the offline addresses, not given to each of them every
    // round.
    QVERIFY(FBus->CountReceived("4T") <= 2);
    // The wait above ends as a poll goes out, when the address counts one
    // unanswered poll until its answer is read; the state is saved once it is.
    LINK_TRY_COMPARE(FEngine->Polling(6), 0, 10000);
    FEngine->SaveOnlineState();
    // Only address 6 is saved, with counter 0. The placeholder key 37 from SetAllOffline is gone.
    QCOMPARE(FEnv->Ini().SectionKeys("ONLINE"), QStringList { "6" });
    QCOMPARE(FEnv->Ini().ReadString("ONLINE", "6"), QString("0"));
}

void TestSerialLink::Kmx2Release_data()
{
    // Each row holds the order lines put into FList, the order and ml the point requests, the
    // verdict digit expected in the release and the status text expected on the panel. FixedLine
    // takes order, position, quality and limit in ml.
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("order");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("status");
    QTest::newRow("quality family") << QStringList { FixedLine("10090988", "0003", 40, 5000) } << "00010090988" << 4000
                                    << "1"
                                    << "ADR [0][1] = Quality [041 >= 040] True";
    // The space-padded order matches the same line, and the equal quality gives the plain Check
    // Order text.
    QTest::newRow("exact quality") << QStringList { FixedLine("10090988", "0003", 41, 5000) } << "   10090988" << 4000
                                   << "1"
                                   << "ADR [0][1] = Check Order [   10090988] OK";
    QTest::newRow("wrong quality") << QStringList { FixedLine("10090988", "0003", 42, 5000) } << "00010090988" << 4000
                                   << "0"
                                   << "ADR [0][1] = Quality [041 <> 042] False";
    // 6000 ml requested against a limit of 5000 shows as 6.00 > 5.00 litres and is refused.
    QTest::newRow("too much") << QStringList { FixedLine("10090988", "0003", 41, 5000) } << "00010090988" << 6000 << "0"
                              << "ADR [0][1] = Quantity [6.00 > 5.00] False";
    // With no lines the lookup does not know the order, so the point is refused.
    QTest::newRow("unknown order") << QStringList {} << "00010090988" << 1000 << "0"
                                   << "ADR [0][1] = Order check [00010090988] FALSE";
    // This order is not looked up: it goes to a network request, and the release sent here refuses
    // it.
    QTest::newRow("all zero order") << QStringList {} << "00000000000" << 1000 << "0"
                                    << "ADR [0][1] = ASA Network request";
}

void TestSerialLink::Kmx2Release()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, order);
    QFETCH(int, quantity);
    QFETCH(QString, verdict);
    QFETCH(QString, status);
    for (const QString &line : lines)
        FList.Add(line);
    FEnv->Ini().WriteString("ONLINE", "1", "0");
    FBus->AddController('0', kgKmx2);
    FBus->SetPoint('0', 1, Point(1, order, quantity));
    QSignalSpy texts(&FEnv->Context().Output(), &TMonitorOutput::StatusTextChanged);
    StartEngine();
    // Release layout, for the first row: 0F + 00010090988 + 1 + 0000, that is address character,
    // F, the 11-character order, the verdict digit and position 0000.
    const QString release = "0F" + order + verdict + "0000";
    LINK_TRY_VERIFY(FBus->Received().contains(release), 5000);
    // Only one release: the emulated controller acknowledges it, so it is not sent again.
    QCOMPARE(FBus->CountReceived("0F"), 1);
    bool shown = false;
    // Status texts are only visible through the signal, and the one whose first argument is 3 must
    // match. FStatusAusgabe is printed on failure to show what was displayed instead.
    for (const auto &args : texts)
        shown = shown || (args.at(0).toInt() == 3 && args.at(1).toString() == status);
    QVERIFY2(shown, qPrintable(FEngine->State().FStatusAusgabe));
}

void TestSerialLink::Kmx3Release_data()
{
    // Order lines below: position 0001 quality 41, 0003 quality 40, 0004 quality 42, each with
    // 5000 ml. Position 0002 has no line, so only the position tells the rows apart.
    QTest::addColumn<QString>("position");
    QTest::addColumn<int>("ml");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("right position") << "0001" << 2000 << "1";
    QTest::newRow("wrong position") << "0002" << 2000 << "0";
    QTest::newRow("too much at position") << "0001" << 7000 << "0";
    QTest::newRow("family at other position") << "0003" << 2000 << "1";
    QTest::newRow("wrong quality at position") << "0004" << 2000 << "0";
}

void TestSerialLink::Kmx3Release()
{
    QFETCH(QString, position);
    QFETCH(int, ml);
    QFETCH(QString, verdict);
    FList.Add(FixedLine("10090988", "0001", 41, 5000));
    FList.Add(FixedLine("10090988", "0003", 40, 5000));
    FList.Add(FixedLine("10090988", "0004", 42, 5000));
    FEnv->Ini().WriteString("ONLINE", "3", "0");
    FBus->AddController('2', kgKmx3);
    // Controller 2 point 2 answers as address 3, the ONLINE key written just before.
    FBus->SetPoint('2', 2, Point(1, "   10090988", ml, position));
    StartEngine();
    // KMX3 releases return the requested position, unlike KMX2's fixed 0000.
    const QString release = "2F   10090988" + verdict + position;
    LINK_TRY_VERIFY(FBus->Received().contains(release), 5000);
    QCOMPARE(FBus->CountReceived("2F"), 1);
}

void TestSerialLink::Kmx2DispensingStoresOneRow()
{
    FList.Add(FixedLine("10090988", "0003", 41, 5000));
    FEnv->Ini().WriteString("ONLINE", "1", "0");
    FBus->AddController('0', kgKmx2);
    FBus->SetPoint('0', 1, Point(1, "00010090988", 4000));
    TProtocolLog &log = FEnv->Context().ProtocolLog();
    // Both telegram and full logs go into the environment's folder, so the checks at the end can
    // read them back.
    log.SetFolder(FEnv->Path() + "/log/");
    log.SetSaveLog(true);
    log.SetSaveLogAll(true);
    StartEngine();
    // The request is released with verdict 1, after which the point's matrix entry moves to 2 and
    // one sequence entry is held for it.
    LINK_TRY_VERIFY(FBus->Received().contains("0F0001009098810000"), 5000);
    LINK_TRY_COMPARE(FEngine->State().KMX[0][0], 2, 5000);
    QCOMPARE(FEngine->State().SEQUENCE_LISTE, QStringList { "0110003" });
    // The controller now reports the end: state 3 with 3990 ml.
    FBus->Controller('0')->Points[0] = Point(3, "00010090988", 3990);
    // The acknowledgement 0L + order + 0 + 0000 follows only after the end was stored. The
    // emulated controller then goes idle, which the next line waits for.
    LINK_TRY_VERIFY(FBus->Received().contains("0L0001009098800000"), 5000);
    LINK_TRY_COMPARE(FBus->Controller('0')->Points[0].State, 0, 5000);
    const QList<QSqlRecord> rows = FEnv->Rows();
    QCOMPARE(rows.size(), 1);
    // The order is stored without leading zeros, the 3990 ml as 3.99 litres, the line's position
    // 0003 as SequenceNumber and quality 41 as 041.
    QCOMPARE(rows.first().value("Ordernumber").toString(), QString("10090988"));
    QCOMPARE(rows.first().value("Volume").toDouble(), 3.99);
    QCOMPARE(rows.first().value("SequenceNumber").toString(), QString("0003"));
    QCOMPARE(rows.first().value("KMX").toString(), QString("0"));
    QCOMPARE(rows.first().value("Productnumber").toString(), QString("041"));
    // Storing the end releases the sequence entry and resets the matrix entry to 0.
    QVERIFY(FEngine->State().SEQUENCE_LISTE.isEmpty());
    LINK_TRY_COMPARE(FEngine->State().KMX[0][0], 0, 5000);
    // Telegram log: received status and acknowledgements, payloads of queued sends.
    QFile telegrams(log.TelegramLogFile());
    QVERIFY(telegrams.open(QIODevice::ReadOnly));
    const QString logged = QString::fromUtf8(telegrams.readAll());
    QVERIFY(logged.contains("  #  0F0001009098810000"));
    QVERIFY(logged.contains("  #  >0f000100909881<"));
    QVERIFY(logged.contains("  #  >0t3"));
    QFile all(log.FullLogFile());
    QVERIFY(all.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(all.readAll()).contains("COM OPEN"));
}

void TestSerialLink::Kmx3RepeatedEndGivesOneRow()
{
    FEnv->Ini().WriteString("ONLINE", "3", "0");
    TKmxController &c = FBus->AddController('2', kgKmx3);
    c.IdleAfterFinish = false; // keeps reporting the end as if the "L" got lost
    FBus->SetPoint('2', 2, Point(4, "   10090988", 2500, "0001"));
    StartEngine();
    // Three acknowledgements mean the end was handled at least three times. A single row shows the
    // repeats were not stored again.
    LINK_TRY_VERIFY(FBus->CountReceived("2L   1009098800001") >= 3, 10000);
    const QList<QSqlRecord> rows = FEnv->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value("Status").toInt(), 3);
    QCOMPARE(rows.first().value("Volume").toDouble(), 2.5);
    QCOMPARE(rows.first().value("SequenceNumber").toString(), QString("0001"));
    // The row keeps the point number 2 and the request's position 0001 as SequenceNumber.
    QCOMPARE(rows.first().value("POINT").toInt(), 2);
}

void TestSerialLink::FailedStoreIsNotAcknowledged()
{
    QSqlQuery q(FEnv->Db());
    // Every insert into T_DISPENSING_DATA aborts, so storing any end fails.
    QVERIFY(q.exec("CREATE TRIGGER fail BEFORE INSERT ON T_DISPENSING_DATA BEGIN SELECT RAISE(ABORT, 'locked'); END"));
    FEnv->Ini().WriteString("ONLINE", "1", "0");
    FBus->AddController('0', kgKmx2);
    // The point starts at once with an end of 1500 ml, with no release before it.
    FBus->SetPoint('0', 1, Point(3, "00010090988", 1500));
    StartEngine();
    // The end is seen again and again (matrix unchanged) but never acknowledged.
    LINK_TRY_VERIFY(FBus->CountReceived("0T") >= 4, 5000);
    QCOMPARE(FBus->CountReceived("0L"), 0);
    QCOMPARE(FEngine->State().KMX[0][0], 0);
    // The failed store leaves an EXCEPTION section in the error ini.
    QVERIFY(TIniFile(FEnv->Context().Paths().ErrorIniFile()).SectionExists("EXCEPTION"));
    QVERIFY(q.exec("DROP TRIGGER fail"));
    // Once the trigger is dropped, the next poll's end is stored and acknowledged, and exactly one
    // row exists.
    LINK_TRY_VERIFY(FBus->Received().contains("0L0001009098800000"), 5000);
    QCOMPARE(FEnv->RowCount(), 1);
}

void TestSerialLink::UnacknowledgedAnswerSentThreeTimes()
{
    FEnv->Ini().WriteString("ONLINE", "1", "0");
    // The emulated controller never acknowledges a release.
    FBus->AddController('0', kgKmx2).AcknowledgeRelease = false;
    FBus->SetPoint('0', 1, Point(1, "00010090988", 1000));
    StartEngine();
    LINK_TRY_COMPARE(FBus->CountReceived("0F"), 3, 5000);
    const int polls = FBus->CountReceived("0T");
    // Three more polls bring no fourth release and leave the send queue empty, so the answer is
    // dropped after three sends.
    LINK_TRY_VERIFY(FBus->CountReceived("0T") >= polls + 3, 5000);
    QCOMPARE(FBus->CountReceived("0F"), 3);
    QVERIFY(FEngine->State().SENDELISTE.IsEmpty());
}

void TestSerialLink::AcknowledgementDropsQueuedAnswer()
{
    FEnv->Ini().WriteString("ONLINE", "1", "0");
    FBus->AddController('0', kgKmx2);
    FBus->SetPoint('0', 1, Point(1, "00010090988", 1000));
    StartEngine();
    // Verdict 0: FList is empty in this test, so the order is refused. The emulated controller
    // acknowledges the refusal.
    LINK_TRY_VERIFY(FBus->Received().contains("0F0001009098800000"), 5000);
    const int polls = FBus->CountReceived("0T");
    LINK_TRY_VERIFY(FBus->CountReceived("0T") >= polls + 3, 5000);
    // Acknowledged at the first send, the answer is not repeated, although polling goes on.
    QCOMPARE(FBus->CountReceived("0F"), 1);
}

void TestSerialLink::GarbageAndBadChecksumsIgnored()
{
    FEnv->Context().Output().SetDebugMode(true);
    FEnv->Ini().WriteString("ONLINE", "1", "0");
    TKmxController &c = FBus->AddController('0', kgKmx2);
    c.CorruptAnswers = 2;
    // The noise below and the two corrupt answers; a broken frame check
    // rejects every answer and soon exceeds it.
    FNoiseAllowed = 10;
    FBus->SetPoint('0', 1, Point(1, "00010090988", 1000));
    // The explicit length 24 covers the bytes up to and including the last start sign. A start
    // sign then runs 600 bytes before its line end, so an overlong line follows the short bad
    // frames.
    FBus->InjectRaw(QByteArray("\x01\xff noise <<>>\r\n>0t<ZZ\r\n>", 24) + QByteArray(600, 'x') + "\r\n");
    // Our own lines come back with line noise in front: still our echo.
    FBus->SetEchoPrefix("\x02");
    StartEngine();
    LINK_TRY_VERIFY(FBus->Received().contains("0F0001009098800000"), 5000);
    QVERIFY(FBus->CountReceived("0T") >= 3);
    // The corrupt answers are logged as CRC errors, not as protocol errors, and address 1 stays
    // online.
    QVERIFY(FEnv->Context().Output().DebugModel()->Text().contains("CRC error"));
    QVERIFY(!FEnv->Context().Output().DebugModel()->Text().contains("Protocol error"));
    QCOMPARE(FEngine->Polling(1), 0);
}

void TestSerialLink::TelegramsSplitAndJoinedAcrossReads()
{
    // A quiet bus (no address eligible for polling), so that nothing of the
    // engine's own comes between the pieces, as on a real half-duplex line.
    for (int a = 1; a <= 36; ++a)
        FEnv->Ini().WriteString("ONLINE", QString::number(a), "5");
    StartEngine();
    const QList<std::pair<int, TKmxPoint>> records { { 2, Point(1, "00000000042", 1000, "0001") } };
    // Two framed KMX3 status telegrams from address characters 2 and 3. Each requests order
    // 00000000042 with 1000 ml at point 2, position 0001.
    const QByteArray a = TKmxBus::Frame(Kmx3StatusPayload('2', records, "011220", "1130")).toLatin1() + "\r\n";
    const QByteArray b = TKmxBus::Frame(Kmx3StatusPayload('3', records, "011220", "1130")).toLatin1() + "\r\n";
    // Ten bytes: the first telegram cut in the middle.
    FBus->InjectRaw(a.left(10));
    // The bus emits TelegramReceived for each telegram the engine sends, so the spy counts the
    // engine's answers.
    QSignalSpy sent(FBus.get(), &TKmxBus::TelegramReceived);
    QVERIFY(!sent.wait(300)); // half a telegram is not answered
    QCOMPARE(FEngine->State().SENDELISTE.Size(), 0);
    // The rest of the first telegram and all of the second arrive in one write, and the engine
    // must split them at the line end.
    FBus->InjectRaw(a.mid(10) + b);
    // The lookup is empty, so both answers are refusals with verdict 0 at position 0001.
    LINK_TRY_VERIFY(FBus->Received().contains("2F0000000004200001"), 5000);
    LINK_TRY_VERIFY(FBus->Received().contains("3F0000000004200001"), 5000);
    // The first telegram's answer is also the first telegram the engine sent at all.
    QCOMPARE(FBus->Received().indexOf("2F0000000004200001"), 0);
    // Both senders count as online now.
    QVERIFY(FEngine->Polling(3) <= 3);
    QVERIFY(FEngine->Polling(4) <= 3);
}

void TestSerialLink::NoEligibleAddressDoesNotSpin()
{
    // Counters 4..8 are never written by the program: such an address is
    // neither polled nor probed.
    for (int a = 1; a <= 36; ++a)
        FEnv->Ini().WriteString("ONLINE", QString::number(a), "5");
    StartEngine();
    QSignalSpy sent(FBus.get(), &TKmxBus::TelegramReceived);
    // Nothing goes out in 400 ms, five of the 80 ms poll periods set in init.
    QVERIFY(!sent.wait(400));
    // Having nothing to poll does not close the port.
    QVERIFY(FEngine->IsPortOpen());
}

void TestSerialLink::DebugSendProcessesDefaultTelegram()
{
    // The engine is never connected: DataTelegram processes the line directly and only the queue
    // and state are checked.
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    // Fields as TelegramHint names them: address 2, type i, 1 record, point 2, state 1, order '
    // 10090988', position 0000, quantity 005000, operator 0000, date 011220 and time 1130.
    FEngine->DataTelegram(">2i121   10090988000000500000000112201130", true);
    // No order lookup is set, so the order is refused with 2F + order + 0 + 0000.
    QCOMPARE(FEngine->State().SENDELISTE.Items(), Fresh({ "2F   1009098800000" }));
    // KMX is indexed by address character and point minus one, so address 2 point 2 lands in
    // KMX[2][1].
    QCOMPARE(FEngine->State().KMX[2][1], 1);
    QCOMPARE(FEngine->State().FStatusAusgabe, QString("ADR [2][2] = Order check [   10090988] FALSE"));
}

void TestSerialLink::AllowAllAndRefuseAllModes()
{
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    // The mode is written after the engine exists, and each request below still follows the value
    // written just before it.
    FEnv->Ini().WriteString("Administration", "Ordercheck", "1");
    // Mode 1 releases even a blank order, at position 0000.
    FEngine->DataTelegram(">2i121           000000500000000112201130", true);
    QCOMPARE(FEngine->State().SENDELISTE.Items().last(), (TSendItem { "2F           10000", 0 }));
    FEnv->Ini().WriteString("Administration", "Ordercheck", "2");
    // Mode 2 refuses an order that is otherwise well formed.
    FEngine->DataTelegram(">3i121   10090988000000500000000112201130", true);
    QCOMPARE(FEngine->State().SENDELISTE.Items().last(), (TSendItem { "3F   1009098800000", 0 }));
    QCOMPARE(FEngine->State().FStatusAusgabe, QString("ADR [3][2] = Deny all (Admin)"));
}

void TestSerialLink::VanishedDeviceComesBack()
{
    // A stable link to the device, as /dev/serial/by-id gives for a USB adapter.
    const QString link = FEnv->Path() + "/ttyKMX";
    QVERIFY(QFile::link(FBus->SlavePath(), link));
    FEnv->Ini().WriteString("ONLINE", "1", "0");
    FBus->AddController('0', kgKmx2);
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    // After the port is lost, reconnect attempts repeat every 200 ms.
    FEngine->SetAutoConnectInterval(std::chrono::milliseconds(200));
    QVERIFY(FEngine->ConnectByUser(link, "9600"));
    LINK_TRY_COMPARE(FEngine->Polling(1), 0, 5000);

    QSignalSpy closed(FEngine.get(), &TBusMaster::PortClosed);
    // Destroying the bus closes its pseudo-terminal, and the engine must notice this and emit
    // PortClosed.
    FBus.reset(); // unplugged
    QVERIFY(closed.wait(5000));
    QVERIFY(!FEngine->IsPortOpen());

    FBus = std::make_unique<TKmxBus>();
    QVERIFY(FBus->Open());
    FBus->AddController('0', kgKmx2);
    // The new bus has its own slave path, so the link is moved there, and the engine reopens
    // through the same link path.
    QFile::remove(link);
    QVERIFY(QFile::link(FBus->SlavePath(), link)); // plugged in again
    LINK_TRY_VERIFY(FEngine->IsPortOpen(), 5000);
    LINK_TRY_VERIFY(FBus->CountReceived("0T") >= 2, 5000);
}

void TestSerialLink::PausedPollingStaysQuietUntilResumed()
{
    StartEngine();
    QSignalSpy polls(FBus.get(), &TKmxBus::TelegramReceived);
    LINK_TRY_VERIFY(!polls.isEmpty(), 5000);
    // The pause is requested while a poll may still be on the way.
    FEngine->PausePolling();
    QVERIFY(FEngine->PollingPaused());
    // A frame already on the line may still arrive; after it the bus is quiet
    // for many polling periods.
    polls.wait(500);
    polls.clear();
    // Twenty poll periods with no telegram at all.
    QVERIFY(!polls.wait(20 * FEngine->PollingInterval()));
    FEngine->ResumePolling();
    QVERIFY(!FEngine->PollingPaused());
    LINK_TRY_VERIFY(!polls.isEmpty(), 5000);

    // The port reopened during a pause (the auto-connect, a click) is polled
    // only once the pause ends.
    FEngine->DisconnectByUser();
    FEngine->PausePolling();
    polls.wait(500);
    polls.clear();
    QVERIFY(FEngine->ConnectByUser(FBus->SlavePath(), "9600"));
    // The port is open again, yet no poll goes out until ResumePolling.
    QVERIFY(!polls.wait(20 * FEngine->PollingInterval()));
    FEngine->ResumePolling();
    LINK_TRY_VERIFY(!polls.isEmpty(), 5000);
}

QTEST_GUILESS_MAIN(TestSerialLink)
#include "tst_SerialLink.moc"
