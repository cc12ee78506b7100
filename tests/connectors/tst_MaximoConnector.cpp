/*
 * Checks the Maximo work-order check in two layers: ReadMaximoAnswer and MaximoReleases on fixed
 * bodies, then TMaximoConnector against a local TStubWebService whose Responder or fixed Answer
 * supplies the reply. A release request ends in a Decided signal, which a TVerdictTap splits into
 * point and unit verdicts. A release also writes a section of qnt.dat in the user-data directory,
 * which QntDat reads back. The environment, stub and connector are shared by all cases, so init
 * restores the stub, the connection and the test and debug modes, deletes qnt.dat and sets SiteID
 * to WERK1 before each one.
 */
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "DmsStubs.h"
#include "KmxCodec.h"
#include "MaximoAnswer.h"
#include "MaximoConnector.h"
#include "MaximoOrderJob.h"
#include "MaximoRequest.h"
#include "MonitorOutput.h"
#include "StubWebService.h"
#include "VerdictTap.h"
#include "XmlTestEnv.h"

// The Maximo work-order check: the answer evaluation on its own, then the
// connector against a stub work-order service.
class TestMaximoConnector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void ReadAnswer_data();
    void ReadAnswer();
    void SerialCheck_data();
    void SerialCheck();
    void RefusalWritesNoQntDat();
    void NoVerdictWithoutAnswer_data();
    void NoVerdictWithoutAnswer();
    void TestModeReleasesWithoutService();
    void UnitGetsItsVerdict();
    void TestButtonNeverReachesTheBus();
    void SaveReceiverCutsAndTrims();

private:
    QString QntDat(const QString &section, const QString &key) const;
    TReleaseRequest Request(const QString &order) const;

    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    std::unique_ptr<TMaximoConnector> FConnector;
    // Read through the lambda on every request; TestButtonNeverReachesTheBus clears its URL to
    // make StartTest refuse.
    TXmlConnection FConnection;
};

// One database, stub and connector for all cases (the trust set-up is slow
// to load); init() puts back what a case may have changed.
void TestMaximoConnector::initTestCase()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    FConnector = std::make_unique<TMaximoConnector>(FEnv->Context(), [this] { return FConnection; });
    // Kept below the 5000 ms the waits allow, so a hanging request still ends in time.
    FConnector->SetTimeoutMs(3000);
}

void TestMaximoConnector::init()
{
    FStub->Requests.clear();
    FStub->Status = 200;
    FStub->Answer.clear();
    FStub->Responder = nullptr;
    // The user name carries blanks that SerialCheck expects to be trimmed in the authorization
    // header.
    FConnection = { FStub->Url(), " maxuser ", "s3cret", {}, {} };
    FConnector->SetTest(false);
    FEnv->Context().Output().SetDebugMode(false);
    QFile::remove(FEnv->Context().Paths().DirUserData + "qnt.dat");
    FEnv->Ini().WriteString("Administration", "SiteID", "WERK1");
}

void TestMaximoConnector::cleanupTestCase()
{
    FConnector.reset();
    FStub.reset();
    FEnv.reset();
}

QString TestMaximoConnector::QntDat(const QString &section, const QString &key) const
{
    return ReadIniString(FEnv->Context().Paths().DirUserData + "qnt.dat", section, key, "<none>");
}

TReleaseRequest TestMaximoConnector::Request(const QString &order) const
{
    // Controller 3 and point 2, shown as '3' and 'B' in the verdict text, with position "0007".
    return TReleaseRequest::ForPoint(pQNT, 3, 2, '3', 'B', order, "0007", 0.0, 0);
}

void TestMaximoConnector::ReadAnswer_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("wonum");
    QTest::addColumn<bool>("released");

    // A work order releases only if the answer is readable, its WONUM equals the asked "12345" and
    // its status is exactly "J"; lower-case "j" refuses.
    QTest::newRow("work order J") << MaximoAnswer("12345", "J") << true << "12345" << true;
    QTest::newRow("work order N") << MaximoAnswer("12345", "N") << true << "12345" << false;
    QTest::newRow("other work order") << MaximoAnswer("12346", "J") << true << "12346" << false;
    QTest::newRow("lower-case j") << MaximoAnswer("12345", "j") << true << "12345" << false;
    QTest::newRow("without WONUM") << QByteArray("<e><b><r><s><w><ZUE_STATUSCHECKWO>J</ZUE_STATUSCHECKWO></w></s>"
                                                 "</r></b></e>")
                                   << true << "" << false;
    // Readable needs the elements at their expected depth, so a WONUM one level too shallow counts
    // as unreadable, like an empty, garbage or cut-off body.
    QTest::newRow("too shallow") << QByteArray("<e><b><r><WONUM>12345</WONUM></r></b></e>") << false << "" << false;
    QTest::newRow("empty") << QByteArray() << false << "" << false;
    QTest::newRow("garbage") << QByteArray("\x01\xff<<>>not xml") << false << "" << false;
    QTest::newRow("truncated") << MaximoAnswer("12345", "J").left(200) << false << "" << false;
    QTest::newRow("test answer") << MaximoTestAnswer(MAXIMO_DEFAULT_NAMESPACE, "12345") << true << "12345" << true;
}

void TestMaximoConnector::ReadAnswer()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, readable);
    QFETCH(QString, wonum);
    QFETCH(bool, released);
    const TMaximoWorkOrder wo = ReadMaximoAnswer(body);
    QCOMPARE(wo.Readable, readable);
    QCOMPARE(wo.Wonum, wonum);
    QCOMPARE(MaximoReleases(wo, "12345"), released);
}

void TestMaximoConnector::SerialCheck_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("asked");
    QTest::addColumn<QString>("section");

    // Blanks and leading zeros are stripped from the asked number, and the section pads it to
    // eleven digits: "00012345" asks "12345" under "00000012345". A lone "0" stays "0", and twelve
    // digits are neither cut nor padded.
    QTest::newRow("leading zeros dropped") << "00012345"
                                           << "12345"
                                           << "00000012345";
    QTest::newRow("blanks and zeros") << "   00012345"
                                      << "12345"
                                      << "00000012345";
    QTest::newRow("single zero stays") << "0"
                                       << "0"
                                       << "00000000000";
    QTest::newRow("twelve digits unchanged") << "123456789012"
                                             << "123456789012"
                                             << "123456789012";
}

// The service is asked for the normalised number at the configured site;
// the controller gets its own order text back; qnt.dat gets the section.
void TestMaximoConnector::SerialCheck()
{
    QFETCH(QString, order);
    QFETCH(QString, asked);
    QFETCH(QString, section);
    FStub->Responder = MaximoResponder("J");
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TMaximoConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    FConnector->RequestRelease(Request(order));
    QVERIFY(verdicts.wait(5000));

    const TStubWebService::TRequest &r = FStub->Requests.first();
    QCOMPARE(RequestValue(r.Body, "WONUM"), asked);
    QCOMPARE(RequestValue(r.Body, "SITEID"), QString("WERK1"));
    // Maximo gets a plain XML post with an equality filter and no SOAPAction header, unlike
    // DRACAR+.
    QVERIFY(r.Body.contains("operator=\"=\""));
    QCOMPARE(r.Headers.value("content-type"), QByteArray("text/xml"));
    QVERIFY(!r.Headers.contains("soapaction"));
    // Base64 of the trimmed user "maxuser" and the password.
    QCOMPARE(r.Headers.value("authorization"), "Basic " + QByteArray("maxuser:s3cret").toBase64());

    // The controller gets its order back as sent, zeros and blanks included: "3" + "F" + order +
    // "1" + "0007".
    QCOMPARE(verdicts.first().at(0).toString(), "3F" + order + "1" + "0007");
    QCOMPARE(verdicts.first().at(1).toString(), QString("ADR [3][B] = Order Check OK"));
    // qnt.dat is keyed by the padded number, and its WONUM entry also holds the padded form.
    QCOMPARE(QntDat(section, "WONUM"), section);
    QCOMPARE(QntDat(section, "SAP_COSTOBJ"), QString("4711000"));
    QCOMPARE(QntDat(section, "SAP_AAC"), QString("K"));
}

void TestMaximoConnector::RefusalWritesNoQntDat()
{
    FStub->Responder = MaximoResponder("N");
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TMaximoConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    FConnector->RequestRelease(Request("00012345"));
    QVERIFY(verdicts.wait(5000));
    // The refusal code is "3F" + "00012345" + "0" + "0007"; the text names the normalised number,
    // and nothing is written to qnt.dat.
    QCOMPARE(verdicts.first().at(0).toString(), QString("3F0001234500007"));
    QCOMPARE(verdicts.first().at(1).toString(), QString("ADR [3][B] = Order [12345] check FALSE"));
    QCOMPARE(QntDat("00000012345", "WONUM"), QString("<none>"));
}

void TestMaximoConnector::NoVerdictWithoutAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    // Status 500 and 404 count as no answer even with a readable body, and so does a 200 with a
    // blank, non-XML or cut-off body.
    QTest::newRow("server error") << 500 << MaximoAnswer("12345", "J");
    QTest::newRow("not found") << 404 << QByteArray("<html/>");
    QTest::newRow("empty body") << 200 << QByteArray("  ");
    QTest::newRow("not xml") << 200 << QByteArray("Service unavailable");
    QTest::newRow("truncated") << 200 << MaximoAnswer("12345", "J").left(150);
}

// Without a readable answer the point waits for its own time-out: no
// release, no refusal, nothing stored.
void TestMaximoConnector::NoVerdictWithoutAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    FStub->Status = status;
    FStub->Answer = body;
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TMaximoConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    TVerdictTap unitsTap;
    connect(FConnector.get(), &TMaximoConnector::Decided, &unitsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy units(&unitsTap, &TVerdictTap::UnitAnswered);
    FConnector->RequestRelease(Request("12345"));
    // A point and a unit request in the same case, so that neither kind of verdict can slip
    // through.
    FConnector->RequestRelease(TReleaseRequest::ForUnit(pQNT, "W7", "12345", "1", 2.0, "011"));
    QTRY_COMPARE_WITH_TIMEOUT(FStub->Requests.size(), 2, 5000);
    // Both jobs end on the reply; a verdict would be emitted before that.
    QTRY_VERIFY_WITH_TIMEOUT(FConnector->findChildren<TMaximoOrderJob *>().isEmpty(), 5000);
    QCOMPARE(verdicts.size(), 0);
    QCOMPARE(units.size(), 0);
    QCOMPARE(QntDat("00000012345", "WONUM"), QString("<none>"));
}

void TestMaximoConnector::TestModeReleasesWithoutService()
{
    FConnector->SetTest(true);
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TMaximoConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    // No request is made; the code releases with "1", the order keeps its blanks, and qnt.dat gets
    // the section "00000000815" with a SAP_COSTOBJ value no stub supplied.
    FConnector->RequestRelease(Request("   00000815"));
    QVERIFY(verdicts.wait(5000));
    QCOMPARE(verdicts.first().at(0).toString(), QString("3F   0000081510007"));
    QCOMPARE(QntDat("00000000815", "SAP_COSTOBJ"), QString("0000009015"));
    QVERIFY(FStub->Requests.isEmpty());
}

void TestMaximoConnector::UnitGetsItsVerdict()
{
    FStub->Responder = MaximoResponder("J");
    TVerdictTap unitsTap;
    connect(FConnector.get(), &TMaximoConnector::Decided, &unitsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy units(&unitsTap, &TVerdictTap::UnitAnswered);
    // The unit's order comes back as given, "004711", while the service is asked for "4711".
    FConnector->RequestRelease(TReleaseRequest::ForUnit(pQNT, "W7", "004711", "3", 2.0, "011"));
    QVERIFY(units.wait(5000));
    QCOMPARE(units.first().at(0).toString(), QString("004711"));
    QCOMPARE(units.first().at(1).toString(), QString("3"));
    QCOMPARE(units.first().at(2).toString(), QString("W7"));
    QCOMPARE(units.first().at(3).toString(), QString("ADR [W7][1] = Order Check OK"));
    QCOMPARE(units.first().at(4).toBool(), true);
    QCOMPARE(RequestValue(FStub->Requests.first().Body, "WONUM"), QString("4711"));
}

// The test button checks a made-up order at controller 1; its verdict must
// not enter the send queue, where it would release a real point.
void TestMaximoConnector::TestButtonNeverReachesTheBus()
{
    FStub->Responder = MaximoResponder("J");
    // Debug mode is on only for this case; init switches it off again for the next one.
    FEnv->Context().Output().SetDebugMode(true);
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TMaximoConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    QSignalSpy ended(FConnector.get(), &TMaximoConnector::TestEnded);
    // StartTest returns true when it starts a check; its verdict arrives only through TestEnded,
    // naming controller 1's address and point characters.
    QVERIFY(FConnector->StartTest());
    QVERIFY(ended.wait(5000));
    QCOMPARE(ended.first().at(0).toString(),
        QStringLiteral("ADR [%1][%2] = Order Check OK").arg(AddressChar(1)).arg(PointChar(1)));
    QCOMPARE(verdicts.size(), 0);
    // The order is the time of day "hhnnsszzz", asked for without leading zeros.
    QVERIFY(QRegularExpression("^[0-9]{1,9}$").match(RequestValue(FStub->Requests.first().Body, "WONUM")).hasMatch());

    FConnection.Url.clear();
    // Without a URL, StartTest starts nothing and returns false.
    QVERIFY(!FConnector->StartTest());
}

void TestMaximoConnector::SaveReceiverCutsAndTrims()
{
    // Both values are trimmed, then the receiver is cut to 50 characters: "R" plus 60 x is 61
    // characters after trimming, which leaves "R" and 49 x.
    QVERIFY(FConnector->SaveReceiver("  R" + QString(60, 'x') + " ", " SITE2 "));
    QCOMPARE(FConnector->ReceiverQNT(), "R" + QString(49, 'x'));
    QCOMPARE(FConnector->SiteIdQNT(), QString("SITE2"));
}

QTEST_GUILESS_MAIN(TestMaximoConnector)
#include "tst_MaximoConnector.moc"
