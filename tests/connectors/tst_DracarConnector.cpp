/*
 * Checks the DRACAR+ connector in two layers: first the free functions ReadDracarCheck and
 * ReadDracarTransact on fixed answer bodies, then TDracarConnector sending CheckOpenOrder and
 * Transact requests to a local TStubWebService. A release request ends in a Decided signal, which
 * a TVerdictTap turns into PointAnswered or UnitAnswered for the spies. Transmissions are judged
 * by their T_DISPENSING_DATA row, whose Region column counts attempts and whose Xml column holds
 * the "+", "d" or "?" state. One environment, stub and connector serve the whole run, so init must
 * reset every stub field, the connection, both connector switches and the table before each case.
 */
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include "DispensingRecord.h"
#include "DmsStubs.h"
#include "DracarAnswer.h"
#include "DracarConnector.h"
#include "DracarJob.h"
#include "ExchangeText.h"
#include "StubWebService.h"
#include "VerdictTap.h"
#include "XmlTestEnv.h"

// DRACAR+: the answer evaluations on their own, then order checks and
// transmissions against a stub SOAP service.
class TestDracarConnector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void ReadCheck_data();
    void ReadCheck();
    void ReadTransact_data();
    void ReadTransact();
    void SerialCheck_data();
    void SerialCheck();
    void NoVerdictOnHttpError();
    void UnitGetsOrderWithoutZeros();
    void TransmissionCounter_data();
    void TransmissionCounter();
    void TransmissionWithoutAnswerKeepsWaiting();
    void MechanicNumberOption_data();
    void MechanicNumberOption();
    void TestModeMarksDelivered();
    void ResendSkipsDelivered();

private:
    int AddRecord(const QString &xml, const QString &region);
    QSqlRecord Row(int id) const;
    void WaitForJobs();

    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    std::unique_ptr<TDracarConnector> FConnector;
    // Read through the lambda on every request, so each case can point it at the stub or change
    // the credentials.
    TXmlConnection FConnection;
};

// One database, stub and connector for all cases (the trust set-up is slow
// to load); init() puts back what a case may have changed.
void TestDracarConnector::initTestCase()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    FConnector =
        std::make_unique<TDracarConnector>(FEnv->Context(), FEnv->Connection(), [this] { return FConnection; });
    // Bounds how long a job waits on a silent stub; WaitForJobs allows 5000 ms, so this value must
    // stay below that.
    FConnector->SetTimeoutMs(3000);
}

void TestDracarConnector::init()
{
    FStub->Requests.clear();
    // Every stub field a case may change is put back; otherwise a Silent or status-500 setting
    // left over from one case would starve the next.
    FStub->Status = 200;
    FStub->Answer.clear();
    FStub->Silent = false;
    // User "dracar" and password "pw!" are what SerialCheck expects in the Basic authorization
    // header.
    FConnection = { FStub->Url(), "dracar", "pw!", {}, {} };
    FConnector->SetTest(false);
    FConnector->SetDracarMechanicNo(false);
    // Empties the table so no row from an earlier case can be picked up or resent.
    QSqlQuery(FEnv->Db()).exec("DELETE FROM T_DISPENSING_DATA");
}

void TestDracarConnector::cleanupTestCase()
{
    FConnector.reset();
    FStub.reset();
    FEnv.reset();
}

// Inserts one dispensing row with fixed values the assertions rely on: order 4711, part OIL 5W30,
// user 17 (sent as MechanicNo) and volume 12.5 (sent as Quantity "12.50"). Only Xml and Region
// vary, and the new row's id comes from lastInsertId.
int TestDracarConnector::AddRecord(const QString &xml, const QString &region)
{
    QSqlQuery q(FEnv->Db());
    q.prepare("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productname, Usernumber, Volume, KMX, POINT, Xml, Region, "
              "DispensingDate, DispensingTime) VALUES ('4711', 'OIL 5W30', '17', 12.5, '3', 2, ?, ?, '2024-03-01', "
              "'10:11:12')");
    q.addBindValue(xml);
    q.addBindValue(region);
    q.exec();
    return q.lastInsertId().toInt();
}

QSqlRecord TestDracarConnector::Row(int id) const
{
    QSqlQuery q(FEnv->Db());
    q.prepare("SELECT * FROM T_DISPENSING_DATA WHERE ID = ?");
    q.addBindValue(id);
    q.exec();
    q.next();
    return q.record();
}

void TestDracarConnector::WaitForJobs()
{
    // Relies on the connector's running jobs being its children: once none is left, every request
    // has been answered or has timed out.
    QTRY_VERIFY_WITH_TIMEOUT(FConnector->findChildren<TDracarJob *>().isEmpty(), 5000);
}

void TestDracarConnector::ReadCheck_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("released");
    // Only a result that reads false after trimming and ignoring case releases; "True", any other
    // text, an empty result, an unreadable or cut-off body, another operation's element and a SOAP
    // fault all refuse.
    QTest::newRow("False") << DracarCheckAnswer("False") << true;
    QTest::newRow("false with blanks") << DracarCheckAnswer("  FALSE ") << true;
    QTest::newRow("True") << DracarCheckAnswer("True") << false;
    QTest::newRow("other text") << DracarCheckAnswer("maybe") << false;
    QTest::newRow("empty result") << DracarCheckAnswer("") << false;
    QTest::newRow("empty body") << QByteArray() << false;
    QTest::newRow("garbage") << QByteArray("\xff\xfe<<<") << false;
    // Cut to 300 bytes so the envelope is no longer complete XML.
    QTest::newRow("truncated") << DracarCheckAnswer("False").left(300) << false;
    QTest::newRow("other operation") << DracarEnvelope(
        "<User/>", "<X xmlns=\"http://tempuri.org/\"><Other>false</Other></X>")
                                     << false;
    QTest::newRow("soap fault") << DracarEnvelope("<User/>", "<soap:Fault><faultcode>x</faultcode></soap:Fault>")
                                << false;
}

// An answer that does not say "false" in its CheckOpenOrderResult is no
// permission, however it fails.
void TestDracarConnector::ReadCheck()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, released);
    QCOMPARE(ReadDracarCheck(body).Released(), released);
}

void TestDracarConnector::ReadTransact_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("result");
    QTest::newRow("delivered") << DracarTransactAnswer("0", "OK", "4711") << 0 << "OK"
                               << "4711";
    QTest::newRow("refused") << DracarTransactAnswer("12", "Order closed") << 12 << "Order closed"
                             << "ok";
    // A 40-character message comes back as its first 25 characters.
    QTest::newRow("message cut to 25") << DracarTransactAnswer("3", QString(40, 'm')) << 3 << QString(25, 'm') << "ok";
    // A status code that is not a whole number reads as -1, while the message is still kept.
    QTest::newRow("code no number") << DracarTransactAnswer("x1", "M") << -1 << "M"
                                    << "ok";
    // Any body that cannot be read as the expected envelope gives code -1, message "xml fail" and
    // an empty result.
    QTest::newRow("empty body") << QByteArray() << -1 << "xml fail"
                                << "";
    QTest::newRow("garbage") << QByteArray("<a><b") << -1 << "xml fail"
                             << "";
    QTest::newRow("no header") << QByteArray("<e><h/><b/></e>") << -1 << "xml fail"
                               << "";
}

void TestDracarConnector::ReadTransact()
{
    QFETCH(QByteArray, body);
    QFETCH(int, code);
    QFETCH(QString, message);
    QFETCH(QString, result);
    const TDracarTransact t = ReadDracarTransact(body);
    QCOMPARE(t.StatusCode, code);
    QCOMPARE(t.StatusMessage, message);
    QCOMPARE(t.Result, result);
}

void TestDracarConnector::SerialCheck_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("text");
    QTest::newRow("False releases") << DracarCheckAnswer("False") << "1"
                                    << "check OK";
    QTest::newRow("True refuses") << DracarCheckAnswer("True") << "0"
                                  << "check FALSE";
    QTest::newRow("empty body refuses") << QByteArray() << "0"
                                        << "check FALSE";
    QTest::newRow("non-xml refuses") << QByteArray("OK") << "0"
                                     << "check FALSE";
}

void TestDracarConnector::SerialCheck()
{
    QFETCH(QByteArray, answer);
    QFETCH(QString, verdict);
    QFETCH(QString, text);
    FStub->Answer = answer;
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TDracarConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    TReleaseRequest r;
    r.Software = pDracar;
    r.Requester.Kmx = 5;
    r.Requester.Point = 1;
    r.Requester.AdrChar = '5';
    r.Requester.PointChar = '1';
    r.Order = "00000004711";
    r.Position = "0002";
    // The request carries the order with its leading zeros; the connector must strip them for
    // orderNo and for the text, but not for the verdict code.
    FConnector->RequestRelease(r);
    QVERIFY(verdicts.wait(5000));
    // Worked example for False: "5" + "F" + "00000004711" + "1" + "0002" gives
    // "5F0000000471110002"; for a refusal the "1" becomes "0".
    QCOMPARE(verdicts.first().at(0).toString(), "5F00000004711" + verdict + "0002");
    QCOMPARE(verdicts.first().at(1).toString(), "ADR [5][1] = Order [4711] " + text);
    const TStubWebService::TRequest &req = FStub->Requests.first();
    QCOMPARE(RequestValue(req.Body, "orderNo"), QString("4711"));
    QCOMPARE(RequestValue(req.Body, "User"), QString("dracar"));
    // The SOAPAction header and the text/xml content type mark a SOAP 1.1 call to CheckOpenOrder.
    QCOMPARE(req.Headers.value("soapaction"), QByteArray("\"http://tempuri.org/CheckOpenOrder\""));
    QCOMPARE(req.Headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));
    // Credentials travel only in the Basic header, as base64 of "dracar:pw!", and the password
    // must never appear in the body.
    QCOMPARE(req.Headers.value("authorization"), "Basic " + QByteArray("dracar:pw!").toBase64());
    QVERIFY(!req.Body.contains("pw!"));
}

void TestDracarConnector::NoVerdictOnHttpError()
{
    // An HTTP 500 carrying a SOAP fault is no answer at all: the job ends without a verdict, so
    // the point is neither released nor refused.
    FStub->Status = 500;
    FStub->Answer = DracarEnvelope("<User/>", "<soap:Fault><faultstring>boom</faultstring></soap:Fault>");
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TDracarConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    TReleaseRequest r;
    r.Software = pDracar;
    r.Requester.Kmx = 1;
    r.Requester.Point = 1;
    r.Order = "4711";
    r.Position = "0001";
    FConnector->RequestRelease(r);
    // Waits first for the request and then for the job to end, so the zero count is checked only
    // after the reply was handled.
    QTRY_COMPARE_WITH_TIMEOUT(FStub->Requests.size(), 1, 5000);
    WaitForJobs();
    QCOMPARE(verdicts.size(), 0);
}

void TestDracarConnector::UnitGetsOrderWithoutZeros()
{
    FStub->Answer = DracarCheckAnswer("false");
    TVerdictTap unitsTap;
    connect(FConnector.get(), &TDracarConnector::Decided, &unitsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy units(&unitsTap, &TVerdictTap::UnitAnswered);
    // The unit's order "0004711" must come back as "4711", and the text names the unit W9 with
    // point 1.
    FConnector->RequestRelease(TReleaseRequest::ForUnit(pDracar, "W9", "0004711", "2", 1.0, "011"));
    QVERIFY(units.wait(5000));
    QCOMPARE(units.first().at(0).toString(), QString("4711"));
    QCOMPARE(units.first().at(2).toString(), QString("W9"));
    QCOMPARE(units.first().at(3).toString(), QString("ADR [W9][1] = Order [4711] check OK"));
    QCOMPARE(units.first().at(4).toBool(), true);
}

void TestDracarConnector::TransmissionCounter_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("xmlBefore");
    QTest::addColumn<QString>("regionAfter");
    QTest::addColumn<QString>("xmlAfter");
    // Region holds the attempt count before the send, and the connector stores it plus one before
    // sending. For example, region "1" stores "2" with Xml still "+"; from region 3 on, the stored
    // count of 4 or more marks the row "?" before the send, yet the request still goes out.
    QTest::newRow("second attempt delivered") << "1"
                                              << "0"
                                              << "+"
                                              << "2"
                                              << "d";
    QTest::newRow("region 2 stores 3 and stays waiting") << "2"
                                                         << "0"
                                                         << "+"
                                                         << "3"
                                                         << "d";
    QTest::newRow("region 3 stores 4, given up, still sent") << "3"
                                                             << "0"
                                                             << "?"
                                                             << "4"
                                                             << "d";
    // IntegerOr turns "abc" into its fallback 4, so the stored count is 5.
    QTest::newRow("region not a number starts at 4") << "abc"
                                                     << "0"
                                                     << "?"
                                                     << "5"
                                                     << "d";
    // A non-zero status code in the answer marks the row "?" even on the first attempt.
    QTest::newRow("status code 12 gives up") << "0"
                                             << "12"
                                             << "+"
                                             << "1"
                                             << "?";
}

// Each attempt is counted in Region and stored before it is sent; the
// answer's status code decides "d" or "?".
void TestDracarConnector::TransmissionCounter()
{
    QFETCH(QString, region);
    QFETCH(QString, code);
    QFETCH(QString, xmlBefore);
    QFETCH(QString, regionAfter);
    QFETCH(QString, xmlAfter);
    const int id = AddRecord("+", region);
    // The silent stub keeps the first request open, so the stored state can be read before any
    // answer arrives.
    FStub->Silent = true;
    const TDispensingRecord record = TDispensingRecord::FromSqlRecord(Row(id));
    QVERIFY(FConnector->TransferOrderData(record, IntegerOr(region, 4)));
    QTRY_COMPARE_WITH_TIMEOUT(FStub->Requests.size(), 1, 5000);
    // Stored before the answer: the attempt and the state it is made in.
    QCOMPARE(Row(id).value("Region").toString(), regionAfter);
    QCOMPARE(Row(id).value("Xml").toString(), xmlBefore);
    const QByteArray body = FStub->Requests.first().Body;
    QCOMPARE(RequestValue(body, "OrderNo"), QString("4711"));
    QCOMPARE(RequestValue(body, "Quantity"), QString("12.50"));
    QCOMPARE(RequestValue(body, "PartNo"), QString("OIL 5W30"));
    QCOMPARE(FStub->Requests.first().Headers.value("soapaction"), QByteArray("\"http://tempuri.org/Transact\""));
    // The same record is not sent twice while its answer is outstanding.
    QVERIFY(!FConnector->TransferOrderData(record, 0));

    FStub->Silent = false;
    FStub->Answer = DracarTransactAnswer(code, "Message of DRACAR+ longer than 25");
    // Still refused: the silent request ends only at the connector's 3000 ms time-out, which
    // WaitForJobs then waits for.
    QVERIFY(FConnector->TransferOrderData(TDispensingRecord::FromSqlRecord(Row(id)), 0) == false);
    WaitForJobs(); // the silent stub's request times out
    // Passing regionAfter minus one repeats the same count, so Region ends at regionAfter again;
    // this time the stub answers with the row's code.
    QVERIFY(FConnector->TransferOrderData(TDispensingRecord::FromSqlRecord(Row(id)), regionAfter.toInt() - 1));
    QTRY_COMPARE_WITH_TIMEOUT(Row(id).value("Xml").toString(), xmlAfter, 5000);
    // The 33-character message is stored in Sparepart cut to its first 25 characters.
    QCOMPARE(Row(id).value("Sparepart").toString(), QString("Message of DRACAR+ longer"));
    QCOMPARE(Row(id).value("Region").toString(), regionAfter);
}

void TestDracarConnector::TransmissionWithoutAnswerKeepsWaiting()
{
    // An HTTP 500 discards the body even though it says code 0: the attempt stays counted as
    // Region 1, but Xml keeps "+" and Sparepart stays null.
    const int id = AddRecord("+", "0");
    FStub->Status = 500;
    FStub->Answer = DracarTransactAnswer("0", "server says ok but status 500");
    QVERIFY(FConnector->TransferOrderData(TDispensingRecord::FromSqlRecord(Row(id)), 0));
    QTRY_COMPARE_WITH_TIMEOUT(FStub->Requests.size(), 1, 5000);
    WaitForJobs();
    QCOMPARE(Row(id).value("Xml").toString(), QString("+"));
    QCOMPARE(Row(id).value("Region").toString(), QString("1"));
    QVERIFY(Row(id).value("Sparepart").isNull());
}

void TestDracarConnector::MechanicNumberOption_data()
{
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("mechanic");
    QTest::newRow("sent") << true << "17";
    QTest::newRow("switched off: present but empty") << false << "";
}

void TestDracarConnector::MechanicNumberOption()
{
    QFETCH(bool, on);
    QFETCH(QString, mechanic);
    // Switching the option on or off returns true here, and DracarMechanicNo reads the switch
    // back.
    QVERIFY(FConnector->SetDracarMechanicNo(on));
    QCOMPARE(FConnector->DracarMechanicNo(), on);
    FStub->Answer = DracarTransactAnswer("0", "OK");
    const int id = AddRecord("+", "0");
    QVERIFY(FConnector->TransferOrderData(TDispensingRecord::FromSqlRecord(Row(id)), 0));
    QTRY_COMPARE_WITH_TIMEOUT(Row(id).value("Xml").toString(), QString("d"), 5000);
    const QByteArray body = FStub->Requests.first().Body;
    // The MechanicNo element is in the Transact body in both rows; only its content depends on the
    // switch, "17" being the record's Usernumber.
    QVERIFY(body.contains("MechanicNo"));
    QCOMPARE(RequestValue(body, "MechanicNo"), mechanic);
}

void TestDracarConnector::TestModeMarksDelivered()
{
    // In test mode the Transact is answered inside the connector: the row turns "d" with Sparepart
    // "TestMessage", and the stub sees no request.
    FConnector->SetTest(true);
    const int id = AddRecord("+", "0");
    QVERIFY(FConnector->TransferOrderData(TDispensingRecord::FromSqlRecord(Row(id)), 0));
    QTRY_COMPARE_WITH_TIMEOUT(Row(id).value("Xml").toString(), QString("d"), 5000);
    QCOMPARE(Row(id).value("Sparepart").toString(), QString("TestMessage"));
    QVERIFY(FStub->Requests.isEmpty());

    // The built-in check answer refuses.
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TDracarConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    TReleaseRequest r;
    r.Software = pDracar;
    r.Requester.Kmx = 1;
    r.Requester.Point = 1;
    r.Order = "4711";
    r.Position = "0001";
    FConnector->RequestRelease(r);
    QVERIFY(verdicts.wait(5000));
    QVERIFY(verdicts.first().at(1).toString().endsWith("check FALSE"));
}

void TestDracarConnector::ResendSkipsDelivered()
{
    FStub->Answer = DracarTransactAnswer("0", "OK");
    // One row already delivered after one attempt, and one given up after four attempts.
    const int done = AddRecord("d", "1");
    const int given = AddRecord("?", "4");
    // Resend returns false for the "d" row and sends nothing; for the "?" row it sends once and
    // raises Region from 4 to 5.
    QVERIFY(!FConnector->Resend(Row(done)));
    QVERIFY(FConnector->Resend(Row(given)));
    QTRY_COMPARE_WITH_TIMEOUT(Row(given).value("Xml").toString(), QString("d"), 5000);
    QCOMPARE(Row(given).value("Region").toString(), QString("5"));
    QCOMPARE(FStub->Requests.size(), 1);
}

QTEST_GUILESS_MAIN(TestDracarConnector)
#include "tst_DracarConnector.moc"
