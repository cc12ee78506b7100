/*
 * Tests the RAMOS connector in two layers: first the free functions that format order numbers,
 * build transaction documents and read order-check answers, then release requests and record
 * transmissions sent by the connector to a stub HTTPS server that uses a test CA. initTestCase
 * creates the PKI, XML environment, stub and connector once. init resets the stub's status, answer
 * and request log, the CA file and the stored settings, and empties T_DISPENSING_DATA before every
 * case. Asynchronous results are observed in three ways: a TVerdictTap wired to Decided, signal
 * spies, and waiting until no TRamosJob child remains. AddRecord and Row write and read back
 * dispensing rows, so transmission cases can compare the Xml and Region columns.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include "ConnectorNetwork.h"
#include "DmsStubs.h"
#include "Logger.h"
#include "RamosConnector.h"
#include "RamosDocuments.h"
#include "RamosJob.h"
#include "StubWebService.h"
#include "VerdictTap.h"
#include "XmlTestEnv.h"

// RAMOS: the documents and answer evaluation on their own, then order
// checks and transmissions against a stub served over HTTPS with a test CA.
class TestRamosConnector : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void OrderNumber_data();
    void OrderNumber();
    void TransactionDocument();
    void ReadOrderCheck_data();
    void ReadOrderCheck();
    void SerialCheck_data();
    void SerialCheck();
    void NoVerdictWithoutAnswer_data();
    void NoVerdictWithoutAnswer();
    void UnitGetsItsVerdict();
    void Transmission_data();
    void Transmission();
    void UnreadableOrderIsGivenUp();
    void LogsWithoutPassword();
    void SettingsStoredTrimmed();

private:
    int AddRecord(const QString &order, const QString &xml, const QString &region);
    QSqlRecord Row(int id) const;
    TRamosSettings Daten() const;

    TTestPki FPki;
    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    std::unique_ptr<TRamosConnector> FConnector;
};

TRamosSettings TestRamosConnector::Daten() const
{
    // The order and transaction URLs point at the stub. The credentials are what SerialCheck
    // expects in the body and in the Basic authorization header, and init stores these settings
    // before every case.
    return { FStub->Url() + "/order", FStub->Url() + "/transact", "ramosuser", "Geheim#42", "C1", "B2", "S3" };
}

// One database, stub and connector for all cases (the trust set-up is slow
// to load); init() puts back what a case may have changed.
void TestRamosConnector::initTestCase()
{
    // The CA, certificate and key files must exist before the CA path goes into the ini and before
    // the stub listens with that certificate and key.
    QVERIFY(FPki.Create());
    FEnv = std::make_unique<TXmlTestEnv>();
    FEnv->Ini().WriteString("TLS", "CAFile", FPki.CaFile());
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen(FPki.CertFile(), FPki.KeyFile()));
    FConnector = std::make_unique<TRamosConnector>(FEnv->Context(), FEnv->Connection());
    // The 3000 ms job timeout is shorter than the 5000 ms the cases wait, so a request that gets
    // no answer ends inside a case's wait.
    FConnector->SetTimeoutMs(3000);
}

void TestRamosConnector::init()
{
    FStub->Requests.clear();
    FStub->Status = 200;
    FStub->Answer.clear();
    // NoVerdictWithoutAnswer may switch to another CA, so the installation's CA is set again here.
    QVERIFY(FConnector->Network().SetCaFile(FPki.CaFile()));
    // SettingsStoredTrimmed saves a different company and password, and these must not reach later
    // cases.
    QVERIFY(FConnector->SaveRamosDaten(Daten()));
    // Emptying the table keeps rows from earlier cases out of the Row and transmission checks.
    QSqlQuery(FEnv->Db()).exec("DELETE FROM T_DISPENSING_DATA");
}

void TestRamosConnector::cleanupTestCase()
{
    FConnector.reset();
    FStub.reset();
    FEnv.reset();
}

// Inserts one row with fixed product, mechanic 17, volume 12.5, station 'C' and point 3, and
// returns the new ID. Transmission relies on these fields reaching the request as mechanic,
// quantity "12.5", station and device "03".
int TestRamosConnector::AddRecord(const QString &order, const QString &xml, const QString &region)
{
    QSqlQuery q(FEnv->Db());
    q.prepare("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productname, Usernumber, Volume, KMX, POINT, Xml, Region, "
              "DispensingDate, DispensingTime) VALUES (?, 'OIL 5W30', '17', 12.5, 'C', 3, ?, ?, '2024-03-01', "
              "'10:11:12')");
    q.addBindValue(order);
    q.addBindValue(xml);
    q.addBindValue(region);
    q.exec();
    return q.lastInsertId().toInt();
}

// Reads the row with this ID fresh from the database, so each call sees what the connector wrote
// after the transmission.
QSqlRecord TestRamosConnector::Row(int id) const
{
    QSqlQuery q(FEnv->Db());
    q.prepare("SELECT * FROM T_DISPENSING_DATA WHERE ID = ?");
    q.addBindValue(id);
    q.exec();
    q.next();
    return q.record();
}

void TestRamosConnector::OrderNumber_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("sent");
    // Order numbers are sent with nine digits: "4711" is left-padded to "000004711", blanks and
    // extra leading zeros are dropped, and eleven digits pass unchanged instead of being cut.
    QTest::newRow("4711") << "4711"
                          << "000004711";
    QTest::newRow("leading zeros and blanks") << "   00004711"
                                              << "000004711";
    QTest::newRow("eleven digits") << "12345678901"
                                   << "12345678901";
    QTest::newRow("not a number") << "A4711"
                                  << "";
    QTest::newRow("empty") << ""
                           << "";
}

void TestRamosConnector::OrderNumber()
{
    QFETCH(QString, order);
    QFETCH(QString, sent);
    // value_or turns an empty optional into an empty string, so the "not a number" and "empty"
    // rows expect "".
    QCOMPARE(RamosOrderNumber(order).value_or(QString()), sent);
}

void TestRamosConnector::TransactionDocument()
{
    // Point 3 must come out as the two-digit device "03", and the date and time as one ISO
    // datetime. "C1" is the company field of the settings passed next.
    const TRamosTransaction t { "4711", 12.5, "17", "C", 3, QDate(2024, 3, 1), QTime(10, 11, 12), "OIL" };
    const QByteArray doc = RamosTransactionDocument({ "u", "C1", "B2", "S3" }, t).value_or(QByteArray());
    QCOMPARE(RequestValue(doc, "ordernumber"), QString("000004711"));
    QCOMPARE(RequestValue(doc, "quantity"), QString("12.5"));
    QCOMPARE(RequestValue(doc, "device"), QString("03"));
    QCOMPARE(RequestValue(doc, "station"), QString("C"));
    QCOMPARE(RequestValue(doc, "mechanic"), QString("17"));
    QCOMPARE(RequestValue(doc, "datetime"), QString("2024-03-01T10:11:12"));
    QCOMPARE(RequestValue(doc, "ordercompany"), QString("C1"));
    // The document element order matters: orderstock has to come before ordernumber.
    QVERIFY(doc.indexOf("<orderstock>") < doc.indexOf("<ordernumber>"));
    TRamosTransaction bad = t;
    bad.Ordernumber = "47x1";
    // A non-numeric order number yields no document at all rather than a document with a broken
    // number.
    QVERIFY(!RamosTransactionDocument({ "u", "C1", "B2", "S3" }, bad).has_value());
}

void TestRamosConnector::ReadOrderCheck_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("parsed");
    QTest::addColumn<bool>("released");
    // Only "true" releases, in any case and with trailing blanks. "yes", "false" or a missing
    // ordercheck element still count as parsed but not released. Empty, binary and truncated
    // bodies (the first 90 bytes) do not parse.
    QTest::newRow("TRUE with blank") << RamosAnswer("ordercheck", "TRUE ") << true << true;
    QTest::newRow("true") << RamosAnswer("ordercheck", "true") << true << true;
    QTest::newRow("yes") << RamosAnswer("ordercheck", "yes") << true << false;
    QTest::newRow("false") << RamosAnswer("ordercheck", "false") << true << false;
    QTest::newRow("no ordercheck") << RamosAnswer("other", "true") << true << false;
    QTest::newRow("empty") << QByteArray() << false << false;
    QTest::newRow("garbage") << QByteArray("\x00\x01zz", 4) << false << false;
    QTest::newRow("truncated") << RamosAnswer("ordercheck", "true").left(90) << false << false;
}

void TestRamosConnector::ReadOrderCheck()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, parsed);
    QFETCH(bool, released);
    const TRamosAnswer a = ReadRamosOrderCheck(body);
    QCOMPARE(a.Parsed, parsed);
    QCOMPARE(a.Success, released);
}

void TestRamosConnector::SerialCheck_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("sent");
    QTest::addColumn<QString>("verdict");
    // The value column is the ordercheck text in the stub's answer. A number that is not numeric
    // is sent as "000000000" but still gets the verdict of the answer.
    QTest::newRow("released") << "00000004711"
                              << "TRUE "
                              << "000004711"
                              << "1";
    QTest::newRow("refused") << "00000004711"
                             << "yes"
                             << "000004711"
                             << "0";
    QTest::newRow("order not a number asks 000000000") << "AB000004711"
                                                       << "true"
                                                       << "000000000"
                                                       << "1";
}

// Over HTTPS with the installation's CA: the controller gets its order text
// back with the verdict.
void TestRamosConnector::SerialCheck()
{
    QFETCH(QString, order);
    QFETCH(QString, value);
    QFETCH(QString, sent);
    QFETCH(QString, verdict);
    // The answer is fixed before the request, because the stub serves Answer to whatever arrives
    // next.
    FStub->Answer = RamosAnswer("ordercheck", value);
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TRamosConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    TReleaseRequest r;
    r.Software = pRamos;
    r.Requester.Kmx = 4;
    r.Requester.Point = 3;
    r.Requester.AdrChar = '4';
    r.Requester.PointChar = 'C';
    r.Order = order;
    r.Position = "0001";
    QCOMPARE(FConnector->OrderServiceUrl(pRamos), Daten().OrderUrl);
    FConnector->RequestRelease(r);
    QVERIFY(verdicts.wait(5000));
    // The point telegram echoes the order exactly as asked, not as sent. For "released" it is "4F"
    // + "00000004711" + "1" + "0001".
    QCOMPARE(verdicts.first().at(0).toString(), "4F" + order + verdict + "0001");
    const TStubWebService::TRequest &req = FStub->Requests.first();
    QCOMPARE(req.Path, QByteArray("/dms/order"));
    QCOMPARE(RequestValue(req.Body, "ordernumber"), sent);
    QCOMPARE(RequestValue(req.Body, "username"), QString("ramosuser"));
    QCOMPARE(RequestValue(req.Body, "orderbranch"), QString("B2"));
    QCOMPARE(req.Headers.value("content-type"), QByteArray("application/xml"));
    QCOMPARE(req.Headers.value("user-agent"), QByteArray("PC Tarvex 3/1.0.0"));
    // Basic authorization is the base64 of "ramosuser:Geheim#42", the user and password from
    // Daten.
    QCOMPARE(req.Headers.value("authorization"), "Basic " + QByteArray("ramosuser:Geheim#42").toBase64());
}

void TestRamosConnector::NoVerdictWithoutAnswer_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("untrusted");
    QTest::newRow("status 500") << 500 << RamosAnswer("ordercheck", "true") << false;
    QTest::newRow("not xml") << 200 << QByteArray("OK") << false;
    // Three ways to fail, each of which must produce no verdict at all: an HTTP error, a body that
    // is not XML, and a server certificate outside the configured CA.
    QTest::newRow("server not trusted") << 200 << RamosAnswer("ordercheck", "true") << true;
}

void TestRamosConnector::NoVerdictWithoutAnswer()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(bool, untrusted);
    FStub->Status = status;
    FStub->Answer = body;
    if (untrusted)
        QVERIFY(FConnector->Network().SetCaFile(FPki.OtherCaFile()));
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TRamosConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    TReleaseRequest r;
    r.Software = pRamos;
    r.Requester.Kmx = 1;
    r.Requester.Point = 1;
    r.Order = "4711";
    r.Position = "0001";
    FConnector->RequestRelease(r);
    // The verdict count is checked only after every TRamosJob child is gone, so a late verdict
    // cannot slip past the check.
    QTRY_VERIFY_WITH_TIMEOUT(FConnector->findChildren<TRamosJob *>().isEmpty(), 5000);
    QCOMPARE(verdicts.size(), 0);
    QCOMPARE(FStub->Requests.size(), untrusted ? 0 : 1);
}

void TestRamosConnector::UnitGetsItsVerdict()
{
    FStub->Answer = RamosAnswer("ordercheck", "true");
    TVerdictTap unitsTap;
    connect(FConnector.get(), &TRamosConnector::Decided, &unitsTap, &TVerdictTap::ApplyVerdict);
    // Unit verdicts come through UnitAnswered, not PointAnswered. Its arguments at 2, 3 and 4 are
    // the unit name, the status text and the release flag.
    QSignalSpy units(&unitsTap, &TVerdictTap::UnitAnswered);
    FConnector->RequestRelease(TReleaseRequest::ForUnit(pRamos, "W3", "4711", "2", 1.0, "011"));
    QVERIFY(units.wait(5000));
    QCOMPARE(units.first().at(2).toString(), QString("W3"));
    QCOMPARE(units.first().at(3).toString(), QString("ADR [W3][1] = Order [4711] check OK"));
    QCOMPARE(units.first().at(4).toBool(), true);
}

void TestRamosConnector::Transmission_data()
{
    QTest::addColumn<QString>("region");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QString>("regionAfter");
    // Region counts answers so far. Status code 0 marks the row "d". Status code 12 keeps "+"
    // until the fourth answer (region 3 to 4), which marks "?". An answer without a status code
    // only counts up, and HTTP 500 changes nothing.
    QTest::newRow("status code 0 delivered") << "0" << 200 << "0"
                                             << "d"
                                             << "1";
    QTest::newRow("status code 12, third answer waits") << "2" << 200 << "12"
                                                        << "+"
                                                        << "3";
    QTest::newRow("status code 12, fourth answer gives up") << "3" << 200 << "12"
                                                            << "?"
                                                            << "4";
    QTest::newRow("no status code is no success") << "0" << 200 << ""
                                                  << "+"
                                                  << "1";
    QTest::newRow("HTTP 500 changes nothing") << "1" << 500 << "0"
                                              << "+"
                                              << "1";
}

void TestRamosConnector::Transmission()
{
    QFETCH(QString, region);
    QFETCH(int, status);
    QFETCH(QString, code);
    QFETCH(QString, xml);
    QFETCH(QString, regionAfter);
    const int id = AddRecord("4711", "+", region);
    FStub->Status = status;
    // An empty code column means an answer with a message element and no statuscode.
    FStub->Answer = code.isEmpty() ? RamosAnswer("message", "x") : RamosAnswer("statuscode", code);
    QSignalSpy refresh(FConnector.get(), &TRamosConnector::RecordsChanged);
    // The current Region is passed along with the ID, so the connector knows which attempt this
    // is.
    QVERIFY(FConnector->TransferOrderData(id, region.toInt()));
    QTRY_VERIFY_WITH_TIMEOUT(FConnector->findChildren<TRamosJob *>().isEmpty(), 5000);
    QCOMPARE(Row(id).value("Xml").toString(), xml);
    QCOMPARE(Row(id).value("Region").toString(), regionAfter);
    // RecordsChanged fires once for every 200 answer, even when the row stays "+". It does not
    // fire for HTTP 500.
    QCOMPARE(refresh.size(), status == 200 ? 1 : 0);
    const TStubWebService::TRequest &req = FStub->Requests.first();
    QCOMPARE(req.Path, QByteArray("/dms/transact"));
    QCOMPARE(RequestValue(req.Body, "ordernumber"), QString("000004711"));
    QCOMPARE(RequestValue(req.Body, "device"), QString("03"));
    QCOMPARE(RequestValue(req.Body, "quantity"), QString("12.5"));
}

// A record RAMOS can never take must not stay first in the queue, where
// every tick would pick it again and the records behind it would wait.
void TestRamosConnector::UnreadableOrderIsGivenUp()
{
    const int id = AddRecord("A-4711", "+", "0");
    QVERIFY(FConnector->TransferOrderData(id, 0));
    // "?" is the same mark a row gets after its fourth status code 12.
    QTRY_COMPARE_WITH_TIMEOUT(Row(id).value("Xml").toString(), QString("?"), 5000);
    // The order cannot be turned into a document, so nothing is sent.
    QVERIFY(FStub->Requests.isEmpty());
}

void TestRamosConnector::LogsWithoutPassword()
{
    TLogger &logger = FEnv->Context().Logger();
    // The log goes into the environment's own directory, so the file read below holds only this
    // case's entries.
    logger.SetDirectory(FEnv->Path() + "/log");
    logger.SetActive(true);
    // An answer that echoes the password is logged masked too.
    FStub->Answer = RamosAnswer("ordercheck", "true")
                        .replace("<username>u</username>", "<username>ramosuser</username><pw>Geheim#42</pw>");
    TVerdictTap verdictsTap;
    connect(FConnector.get(), &TRamosConnector::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    TReleaseRequest r;
    r.Software = pRamos;
    r.Requester.Kmx = 1;
    r.Requester.Point = 1;
    r.Order = "4711";
    r.Position = "0001";
    FConnector->RequestRelease(r);
    QVERIFY(verdicts.wait(5000));
    // Save is called before the file is opened, so the send and answer entries are in it when it
    // is read.
    logger.Save();
    QFile log(logger.CurrentFileName());
    QVERIFY2(log.open(QIODevice::ReadOnly), qPrintable(log.fileName()));
    const QByteArray text = log.readAll();
    QVERIFY(text.contains("Send xml: "));
    QVERIFY(text.contains("Answer xml: "));
    // The password must not appear from either the request or the echoed answer.
    QVERIFY(!text.contains("Geheim#42"));
}

void TestRamosConnector::SettingsStoredTrimmed()
{
    TRamosSettings entered = Daten();
    // The company has blanks on both sides, and the password is 120 characters, over the 100 that
    // are kept.
    entered.Company = "  C9  ";
    entered.Pwd = QString(120, 'p');
    QVERIFY(FConnector->SaveRamosDaten(entered));
    // Reading back from the ini shows what was stored, not only the connector's copy in memory.
    const TRamosSettings stored = TRamosSettings::Read(FEnv->Ini());
    QCOMPARE(stored.Company, QString("C9"));
    QCOMPARE(stored.Pwd.size(), 100);
    // The connector's settings in memory are trimmed the same way as the stored ones. init
    // restores Daten afterwards.
    QCOMPARE(FConnector->RamosSettings().Company, QString("C9"));
}

QTEST_GUILESS_MAIN(TestRamosConnector)
#include "tst_RamosConnector.moc"
