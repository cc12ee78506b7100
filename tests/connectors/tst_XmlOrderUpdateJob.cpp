/*
 * Drives TXmlOrderReporter against a local stub web service and a test environment's database, and
 * checks three things: the dispensing row it writes, the UpdateOrder request body it sends and the
 * Xml mark it leaves on the row. init builds the environment with a default dealer, starts the
 * stub with a confirmation for order 100988 and points the reporter at it; cleanup tears the three
 * down in reverse order. Most tests call StoreAndReport and then poll the row or the stub's
 * request list, because the report finishes after the call returns. Retry tests first write the
 * row with transfer off, then call RetryRow with the row's stored values.
 */
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include "DispensingRecord.h"
#include "DispensingStore.h"
#include "LineListModel.h"
#include "MonitorOutput.h"
#include "RetryOrderUpdate.h"
#include "StubWebService.h"
#include "XmlOrderReporter.h"
#include "XmlOrderUpdateJob.h"
#include "XmlTestEnv.h"

namespace {

// Builds the stub's answer: an UpdateOrder response whose ORDER_ITEM carries the given ORDER_NO.
// The tests expect a row to turn T only when this number is the reported order; MarkPerSoftware
// answers 4711 and expects the pending mark to stay.
QByteArray Confirmation(const QString &orderNo)
{
    return QStringLiteral(
        "<MESSAGE><RESULT><RESPONSE NAME=\"UpdateOrder\"><DATA><ORDER_ITEM ORDER_NO=\"%1\" OIID=\"1\"/>"
        "</DATA></RESPONSE></RESULT></MESSAGE>")
        .arg(orderNo)
        .toUtf8();
}

// 4.00 l of quality 041 "OIL41" at address 3 ('2'), point 2, order 100988.
TDispensingRecord Record(double liter = 4.0, const QTime &time = QTime(11, 30))
{
    TDispensingRecord r;
    r.KMX = "2";
    r.ADR = 3;
    r.POINT = 2;
    r.Status = 1;
    r.Volume = liter;
    r.Auftrag = "00000100988";
    r.Ordernumber = "100988";
    r.DispensingDate = QDate(2020, 12, 1);
    r.DispensingTime = time;
    // The padded product number and name show how each writer treats them: the order update stores
    // "041" and "OIL41" trimmed, while TDispensingStore keeps them as given (see
    // RowColumnsOfEachWriter).
    r.Productnumber = "041 ";
    r.Productname = " OIL41";
    r.Usernumber = "007";
    r.SequenceNumber = "0001";
    return r;
}

// 2.50 l of unit 5 (serial number SN-77), keyed as order 0100988.
TDispensingRecord UnitRecord()
{
    TDispensingRecord r;
    r.MobidosUnit = true;
    r.Werknummer = "SN-77";
    r.UnitNumber = 5;
    r.KMX = "L5";
    // Address 105 is the one UnitUpdateUsesUnitKeys lists in T_KMX_XML and gives its own dealer.
    r.ADR = 105;
    r.POINT = 1;
    r.Status = 1;
    r.Volume = 2.5;
    r.Ordernumber = "0100988";
    r.Auftrag = "00000100988";
    r.DispensingDate = QDate(2020, 12, 1);
    r.DispensingTime = QTime(9, 0);
    r.Productnumber = "041";
    r.Productname = "OIL41";
    r.Usernumber = "012";
    r.SequenceNumber = "0002";
    return r;
}

} // namespace

// The order update of a dispensing, the row marks and the retry.
class TestXmlUpdateOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void UpdateOfRecordedItem();
    void NewWithoutRecordedRequest();
    void SameDispensingTwiceWritesOnce();
    void TransferOffWritesRowOnly();
    void MarkPerSoftware_data();
    void MarkPerSoftware();
    void DecimalCommaSystemStillSendsPoint();
    void TransportFailureKeepsMarkAndIsShown();
    void FailedInsertIsReported();
    void TestModeIsConfirmed();
    void UnitUpdateUsesUnitKeys();
    void RetrySendsStoredStocksAndMarksRow();
    void RetryOnlyForEcarosDashRows_data();
    void RetryOnlyForEcarosDashRows();
    void RetryTestAnswerFromFile();
    void RetryFollowsTheStoredMarkNotTheCallersCopy();
    void NoSecondReportWhileOneIsUnderWay();
    void RowColumnsOfEachWriter_data();
    void RowColumnsOfEachWriter();

private:
    void RecordItem(const QString &section, const QString &stocks);
    QSqlRecord OnlyRow() const;
    bool WaitForRequests(int count);

    // Created in init and reset in cleanup for each test function, so no test sees another's
    // database, requests or reporter.
    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    std::unique_ptr<TXmlOrderReporter> FReporter;
};

void TestXmlUpdateOrder::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    // Dealer DEU/200/12345 belongs to address 3, the ADR of Record, and is what a New report sends
    // when no recorded item matches.
    FEnv->SetDealer(3, "DEU", "200", "12345");
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    FStub->Answer = Confirmation("100988");
    FReporter = std::make_unique<TXmlOrderReporter>(FEnv->JobEnv(pEcaros));
    FReporter->SetConnection({ FStub->Url(), "u", "p", {}, {} });
}

void TestXmlUpdateOrder::cleanup()
{
    // QLocale::setDefault is process-wide, so the German default set by
    // DecimalCommaSystemStillSendsPoint would otherwise reach later tests. The reporter goes
    // before the stub and the environment whose job settings it was built from.
    QLocale::setDefault(QLocale::c());
    FReporter.reset();
    FStub.reset();
    FEnv.reset();
}

// Writes a recorded order item into xml.dat under the given section. Its ORDER_NO 100988 matches
// Record, so the report becomes an Update with item id 7, country AUT, region 9 and dealer 555
// from here. The stocks are added to the dispensed volume, e.g. 7.5 + 4.0 = 11.5.
void TestXmlUpdateOrder::RecordItem(const QString &section, const QString &stocks)
{
    const TIniFile xmlDat(FEnv->Context().Paths().DirUserData + "xml.dat");
    xmlDat.WriteString(section, "ORDER_NO", "100988");
    xmlDat.WriteString(section, "SPAREPART_NO", "DMS-OIL");
    xmlDat.WriteString(section, "COUNTRY_CODE", "AUT");
    xmlDat.WriteString(section, "REGION", "9");
    xmlDat.WriteString(section, "DEALER", "555");
    xmlDat.WriteString(section, "ORDER_ITEM_ID", "7");
    xmlDat.WriteString(section, "STOCKS_TYPE_ORDER", stocks);
}

// Returns an empty QSqlRecord unless the table holds exactly one row, so an extra row makes the
// value lookups come back invalid and the comparisons fail instead of silently picking one row.
QSqlRecord TestXmlUpdateOrder::OnlyRow() const
{
    const QList<QSqlRecord> rows = FEnv->Rows();
    return rows.size() == 1 ? rows.first() : QSqlRecord();
}

// Polls every 20 ms for up to five seconds and is true only if exactly count requests arrived; a
// surplus request ends the wait at once and yields false.
bool TestXmlUpdateOrder::WaitForRequests(int count)
{
    QDeadlineTimer deadline(5000);
    while (FStub->Requests.size() < count && !deadline.hasExpired())
        QTest::qWait(20);
    return FStub->Requests.size() == count;
}

void TestXmlUpdateOrder::UpdateOfRecordedItem()
{
    RecordItem("22", "7.5");
    FReporter->StoreAndReport(Record());
    // Xml turns T only after the stub's confirmation for 100988 has been read, so the checks below
    // run after the whole round trip.
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    const QSqlRecord row = OnlyRow();
    QCOMPARE(row.value("OrderItemID").toString(), QString("7"));
    // 11.5 is the recorded 7.5 plus the dispensed 4.0; the request carries the same total with two
    // decimals.
    QCOMPARE(row.value("OrderStocks").toDouble(), 11.5);
    QCOMPARE(row.value("Ordernumber").toString(), QString("100988"));
    QCOMPARE(row.value("KMX").toString(), QString("2"));
    QCOMPARE(row.value("Productnumber").toString(), QString("041"));
    QCOMPARE(row.value("Productname").toString(), QString("OIL41"));
    // The spare part comes from xml.dat, not from the product name, and Username holds the user
    // number.
    QCOMPARE(row.value("Sparepart").toString(), QString("DMS-OIL"));
    QCOMPARE(row.value("Username").toString(), QString("007"));
    const QByteArray body = FStub->Requests.first().Body;
    QVERIFY(body.contains("<REQUEST NAME=\"UpdateOrder\" DTD=\"WorkshopOrder\" VERSION=\"1.3.0.0\""));
    QVERIFY(body.contains("<PARAM NAME=\"COUNTRY_CODE\" VALUE=\"AUT\"/><PARAM NAME=\"REGION\" VALUE=\"9\"/>"
                          "<PARAM NAME=\"DEALER\" VALUE=\"555\"/><PARAM NAME=\"ORDER_NO\" VALUE=\"100988\"/>"
                          "<PARAM NAME=\"OPTION\" VALUE=\"Update\"/>"));
    QVERIFY2(
        body.contains("<DATA><ORDER_ITEM OIID=\"1\"><ORDER_ITEM_ID>7</ORDER_ITEM_ID><SPAREPART SID=\"\" ORIGIN=\"\">"
                      "<SPAREPART_NO>DMS-OIL</SPAREPART_NO><STOCKS TYPE=\"ORDER\" UNIT=\"NUMBER\">11.50</STOCKS>"),
        body.constData());
    // The section is used once.
    QVERIFY(!TIniFile(FEnv->Context().Paths().DirUserData + "xml.dat").SectionExists("22"));
}

void TestXmlUpdateOrder::NewWithoutRecordedRequest()
{
    RecordItem("22", "7.5");
    // The section's ORDER_NO no longer matches 100988, so the recorded item is ignored. The report
    // falls back to New, with the dealer from init, the product name as spare part and the volume
    // alone as stocks.
    TIniFile(FEnv->Context().Paths().DirUserData + "xml.dat").WriteString("22", "ORDER_NO", "999"); // another order
    FReporter->StoreAndReport(Record());
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    const QByteArray body = FStub->Requests.first().Body;
    QVERIFY(body.contains("<PARAM NAME=\"COUNTRY_CODE\" VALUE=\"DEU\"/>"));
    QVERIFY(body.contains("<PARAM NAME=\"OPTION\" VALUE=\"New\"/>"));
    QVERIFY2(body.contains("<ORDER_ITEM OIID=\"\" PACKET_REF=\"\"><SPAREPART SID=\"\" ORIGIN=\"\">"
                           "<SPAREPART_NO>OIL41</SPAREPART_NO><STOCKS TYPE=\"ORDER\" UNIT=\"NUMBER\">4.00</STOCKS>"),
        body.constData());
    QVERIFY(!body.contains("ORDER_ITEM_ID"));
    QCOMPARE(OnlyRow().value("OrderStocks").toDouble(), 4.0);
    QCOMPARE(OnlyRow().value("OrderItemID").toString(), QString(""));
}

void TestXmlUpdateOrder::SameDispensingTwiceWritesOnce()
{
    FReporter->StoreAndReport(Record());
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    // Same order, time and volume as the first call, so it must add neither a row nor a request.
    FReporter->StoreAndReport(Record());
    // A different dispensing afterwards shows the second one was passed over.
    FReporter->StoreAndReport(Record(4.0, QTime(11, 31)));
    QTRY_COMPARE_WITH_TIMEOUT(FEnv->RowCount(), 2, 5000);
    // WaitForRequests also fails on a third request, so the repeated dispensing cannot have been
    // sent either.
    QVERIFY(WaitForRequests(2));
}

void TestXmlUpdateOrder::TransferOffWritesRowOnly()
{
    FReporter->SetTransferData(false);
    QSignalSpy refreshed(FReporter.get(), &TXmlOrderReporter::RecordsChanged);
    FReporter->StoreAndReport(Record());
    // The row is written at once, before the dispensing is acknowledged.
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= 1, 5000);
    // "-" is the pending mark under Ecaros, the software the job environment was built with.
    QCOMPARE(OnlyRow().value("Xml").toString(), QString("-"));
    // Lets queued events run once before the request count is checked.
    QTest::qWait(0);
    QCOMPARE(FStub->Requests.size(), 0);
}

void TestXmlUpdateOrder::MarkPerSoftware_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("mark");
    // The mark expected on a row whose report was sent but not confirmed.
    QTest::newRow("ecaros") << int(pEcaros) << "-";
    QTest::newRow("vaudispro") << int(pVaudisPro) << "V";
}

void TestXmlUpdateOrder::MarkPerSoftware()
{
    QFETCH(int, software);
    QFETCH(QString, mark);
    FStub->Answer = Confirmation("4711"); // confirms another order: not this report
    FReporter->SetSoftware(TSoftware(software));
    QSignalSpy refreshed(FReporter.get(), &TXmlOrderReporter::RecordsChanged);
    FReporter->StoreAndReport(Record());
    // Once after the insert, once after the answer.
    QTRY_COMPARE_WITH_TIMEOUT(refreshed.size(), 2, 5000);
    QCOMPARE(FStub->Requests.size(), 1);
    QCOMPARE(OnlyRow().value("Xml").toString(), mark);
}

void TestXmlUpdateOrder::DecimalCommaSystemStillSendsPoint()
{
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    RecordItem("22", "7,5"); // written by a decimal-comma system
    FReporter->StoreAndReport(Record(4.0));
    QVERIFY(WaitForRequests(1));
    // "7,5" is read as 7.5 and added to 4.0, and the total goes out with a point and two decimals
    // whatever the default locale.
    QVERIFY2(FStub->Requests.first().Body.contains(">11.50</STOCKS>"), FStub->Requests.first().Body.constData());
}

void TestXmlUpdateOrder::TransportFailureKeepsMarkAndIsShown()
{
    FStub.reset(); // nobody listens any more
    // Listening on port 0 and closing at once yields a local port nobody serves, so the request
    // fails at the transport level.
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    const QString url = QString("http://127.0.0.1:%1/dms").arg(probe.serverPort());
    probe.close();
    FReporter->SetConnection({ url, {}, {}, {}, {} });
    // The HTTP error is expected in the XmlModel lines even outside debug mode, which this check
    // makes sure of.
    QVERIFY(!FEnv->Context().Output().DebugMode());
    FReporter->StoreAndReport(Record());
    QTRY_VERIFY_WITH_TIMEOUT(FEnv->Context().Output().XmlModel()->Count() > 0, 5000);
    QVERIFY(FEnv->Context().Output().XmlModel()->Lines().first().startsWith("HTTP error"));
    // After the failure the row keeps its pending mark, so it can still be retried.
    QCOMPARE(OnlyRow().value("Xml").toString(), QString("-"));
}

void TestXmlUpdateOrder::FailedInsertIsReported()
{
    // Without the table the reporter's insert fails; the SQL error is expected in the error ini
    // file under the XMLUpdateOrder prefix, and RecordsChanged is still emitted.
    QSqlQuery(FEnv->Db()).exec("DROP TABLE T_DISPENSING_DATA");
    FReporter->SetTransferData(false);
    QSignalSpy refreshed(FReporter.get(), &TXmlOrderReporter::RecordsChanged);
    FReporter->StoreAndReport(Record());
    // The row is written at once, before the dispensing is acknowledged.
    QTRY_VERIFY_WITH_TIMEOUT(refreshed.size() >= 1, 5000);
    QFile errors(FEnv->Context().Paths().ErrorIniFile());
    QVERIFY(errors.open(QIODevice::ReadOnly));
    QVERIFY(errors.readAll().contains("XMLUpdateOrder SQL EXCEPTION: "));
}

void TestXmlUpdateOrder::TestModeIsConfirmed()
{
    // In test mode the row is marked T although no request reaches the stub.
    FReporter->SetTest(true);
    FReporter->StoreAndReport(Record());
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    QCOMPARE(FStub->Requests.size(), 0);
}

void TestXmlUpdateOrder::UnitUpdateUsesUnitKeys()
{
    // Address 105 of UnitRecord gets its own T_KMX_XML entry and dealer, so the request must carry
    // dealer 105105 instead of the default 12345.
    QSqlQuery(FEnv->Db()).exec("INSERT INTO T_KMX_XML (KMX) VALUES (105)");
    FEnv->SetDealer(105, "CHE", "5", "105105");
    FReporter->StoreAndReport(UnitRecord());
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    // The row keeps the unit's KMX "L5" and point 1.
    QCOMPARE(OnlyRow().value("KMX").toString(), QString("L5"));
    QCOMPARE(OnlyRow().value("POINT").toInt(), 1);
    QVERIFY(FStub->Requests.first().Body.contains("VALUE=\"105105\""));
}

void TestXmlUpdateOrder::RetrySendsStoredStocksAndMarksRow()
{
    FReporter->SetTransferData(false);
    RecordItem("22", "7.5");
    FReporter->StoreAndReport(Record());
    QTRY_COMPARE_WITH_TIMEOUT(FEnv->RowCount(), 1, 5000);
    const QSqlRecord row = OnlyRow();
    QCOMPARE(row.value("Xml").toString(), QString("-"));
    // RetryRow is fed the columns the insert stored. The request must rebuild the Update from
    // them, with item id 7 and the stored total 11.50, and true means a retry was started.
    QVERIFY(FReporter->RetryRow(row.value("ID"), row.value("Ordernumber").toString(), row.value("Sparepart").toString(),
        row.value("Country").toString(), row.value("Region").toString(), row.value("Dealer").toString(),
        row.value("OrderItemID").toString(), row.value("OrderStocks").toDouble()));
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    const QByteArray body = FStub->Requests.first().Body;
    QVERIFY(body.contains("<PARAM NAME=\"OPTION\" VALUE=\"Update\"/>"));
    QVERIFY2(body.contains("<ORDER_ITEM OIID=\"1\"><ORDER_ITEM_ID>7</ORDER_ITEM_ID>"), body.constData());
    QVERIFY(body.contains(">11.50</STOCKS>"));
}

void TestXmlUpdateOrder::RetryOnlyForEcarosDashRows_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("retried");
    // Only a pending dash under Ecaros may be retried; the spaced " - " is expected to count as a
    // dash as well.
    QTest::newRow("ecaros dash") << int(pEcaros) << " - " << true;
    QTest::newRow("ecaros T") << int(pEcaros) << "T" << false;
    QTest::newRow("ecaros V") << int(pEcaros) << "V" << false;
    QTest::newRow("vaudispro dash") << int(pVaudisPro) << "-" << false;
}

void TestXmlUpdateOrder::RetryOnlyForEcarosDashRows()
{
    QFETCH(int, software);
    QFETCH(QString, mark);
    QFETCH(bool, retried);
    FReporter->SetTransferData(false);
    FReporter->StoreAndReport(Record());
    QTRY_COMPARE_WITH_TIMEOUT(FEnv->RowCount(), 1, 5000);
    // The mark is overwritten in the table after the insert, so RetryRow must take it from the
    // database, not from the reporter's earlier write.
    QSqlQuery q(FEnv->Db());
    q.prepare("UPDATE T_DISPENSING_DATA SET Xml = ?");
    q.addBindValue(mark);
    QVERIFY(q.exec());
    FReporter->SetSoftware(TSoftware(software));
    QCOMPARE(FReporter->RetryRow(OnlyRow().value("ID"), "100988", "OIL41", "DEU", "200", "12345", "7", 1.0), retried);
    // A refused retry must leave no TRetryOrderUpdate child behind.
    if (retried)
        QVERIFY(WaitForRequests(1));
    else
        QVERIFY(FReporter->findChildren<TRetryOrderUpdate *>().isEmpty());
}

void TestXmlUpdateOrder::RetryTestAnswerFromFile()
{
    FReporter->SetTransferData(false);
    FReporter->SetTest(true);
    FReporter->StoreAndReport(Record());
    QTRY_COMPARE_WITH_TIMEOUT(FEnv->RowCount(), 1, 5000);
    // In test mode the retry takes its answer from updateorder.xml in the environment folder
    // instead of sending, so a matching confirmation there marks the row T while the stub sees no
    // request.
    QFile answer(FEnv->Path() + "/updateorder.xml");
    QVERIFY(answer.open(QIODevice::WriteOnly));
    answer.write(Confirmation("100988"));
    answer.close();
    QVERIFY(FReporter->RetryRow(OnlyRow().value("ID"), "100988", "OIL41", "", "", "", "", 4.0));
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    QCOMPARE(FStub->Requests.size(), 0);
}

void TestXmlUpdateOrder::RetryFollowsTheStoredMarkNotTheCallersCopy()
{
    // A view that has not caught up still shows "-" for a report the DMS has
    // confirmed since: a double-click there must not book it again.
    FReporter->StoreAndReport(Record());
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    // Waits until the sending job has removed itself, so the refusal below comes from the stored T
    // mark and not from a report still under way.
    QTRY_VERIFY_WITH_TIMEOUT(FReporter->findChildren<TXmlOrderUpdateJob *>().isEmpty(), 5000);
    QCOMPARE(FStub->Requests.size(), 1);
    QVERIFY(!FReporter->RetryRow(OnlyRow().value("ID"), "100988", "OIL41", "DEU", "200", "12345", "7", 4.0));
    QVERIFY(FReporter->findChildren<TRetryOrderUpdate *>().isEmpty());
    // A row that is gone is not reported either.
    QVERIFY(QSqlQuery(FEnv->Db()).exec("DELETE FROM T_DISPENSING_DATA"));
    QVERIFY(!FReporter->RetryRow(1, "100988", "OIL41", "DEU", "200", "12345", "7", 4.0));
}

void TestXmlUpdateOrder::NoSecondReportWhileOneIsUnderWay()
{
    // The DMS has the report but has not answered yet: neither a double-click
    // nor "Resend pending" may send it beside the first.
    FStub->Silent = true;
    FReporter->StoreAndReport(Record());
    QVERIFY(WaitForRequests(1));
    const QVariant id = OnlyRow().value("ID");
    QVERIFY(!FReporter->RetryRow(id, "100988", "OIL41", "DEU", "200", "12345", "7", 4.0));
    // Once the first has ended unanswered, the row may be sent again, once.
    QTRY_VERIFY_WITH_TIMEOUT(FReporter->findChildren<TXmlOrderUpdateJob *>().isEmpty(), 10000);
    FStub->Silent = false;
    QVERIFY(FReporter->RetryRow(id, "100988", "OIL41", "DEU", "200", "12345", "7", 4.0));
    // Refused because the retry started just before is now under way.
    QVERIFY(!FReporter->RetryRow(id, "100988", "OIL41", "DEU", "200", "12345", "7", 4.0));
    QTRY_COMPARE_WITH_TIMEOUT(OnlyRow().value("Xml").toString(), QString("T"), 5000);
    // Two requests: the unanswered first report and the single retry.
    QCOMPARE(FStub->Requests.size(), 2);
}

void TestXmlUpdateOrder::RowColumnsOfEachWriter_data()
{
    // Writers 0 and 1 go through StoreAndReport, with and without a recorded item; writers 2 and 3
    // go through TDispensingStore::Insert.
    QTest::addColumn<int>("writer");
    QTest::addColumn<QString>("columns");
    // Every column but ID and the time of writing: its storage class and
    // its value.
    QTest::newRow("order update, order item recorded")
        << 0
        << "Ordernumber=text:100988|Productnumber=text:041|Productname=text:OIL41|KMX=text:2|POINT=text:2|"
           "SequenceNumber=text:0001|Usernumber=text:007|Username=text:007|Volume=real:4.0|Status=integer:1|"
           "DispensingDate=text:2020-12-01|DispensingTime=text:11:30:00|Xml=text:-|Sparepart=text:DMS-OIL|"
           "Country=text:AUT|Region=text:9|Dealer=text:555|OrderItemID=text:7|OrderStocks=real:11.5|"
           "RegistrationNo=null:|ChassisNo=null:|CostCentre=null:";
    QTest::newRow("order update, new order")
        << 1
        << "Ordernumber=text:100988|Productnumber=text:041|Productname=text:OIL41|KMX=text:2|POINT=text:2|"
           "SequenceNumber=text:0001|Usernumber=text:007|Username=text:007|Volume=real:4.0|Status=integer:1|"
           "DispensingDate=text:2020-12-01|DispensingTime=text:11:30:00|Xml=text:-|Sparepart=text:OIL41|"
           "Country=text:DEU|Region=text:200|Dealer=text:12345|OrderItemID=null:|OrderStocks=real:4.0|"
           "RegistrationNo=null:|ChassisNo=null:|CostCentre=null:";
    // The store keeps the padded product fields and leaves Username, Xml and the order columns
    // NULL unless the record sets them, as CostCentre, Xml and Region do in these two rows.
    QTest::newRow("store, controller")
        << 2
        << "Ordernumber=text:100988|Productnumber=text:041 |Productname=text: OIL41|KMX=text:2|POINT=text:2|"
           "SequenceNumber=text:0001|Usernumber=text:007|Username=null:|Volume=real:4.0|Status=integer:1|"
           "DispensingDate=text:2020-12-01|DispensingTime=text:11:30:00|Xml=null:|Sparepart=null:|"
           "Country=null:|Region=null:|Dealer=null:|OrderItemID=null:|OrderStocks=null:|"
           "RegistrationNo=null:|ChassisNo=null:|CostCentre=text:CC-1";
    QTest::newRow("store, marked for transfer")
        << 3
        << "Ordernumber=text:100988|Productnumber=text:041 |Productname=text: OIL41|KMX=text:2|POINT=text:2|"
           "SequenceNumber=text:0001|Usernumber=text:007|Username=null:|Volume=real:4.0|Status=integer:1|"
           "DispensingDate=text:2020-12-01|DispensingTime=text:11:30:00|Xml=text:+|Sparepart=null:|"
           "Country=null:|Region=text:0|Dealer=null:|OrderItemID=null:|OrderStocks=null:|"
           "RegistrationNo=null:|ChassisNo=null:|CostCentre=null:";
}

// The order update and the store write the same table: a row of each keeps
// its columns, NULLs and storage classes whichever statement writes it.
void TestXmlUpdateOrder::RowColumnsOfEachWriter()
{
    QFETCH(int, writer);
    QFETCH(QString, columns);
    FReporter->SetTransferData(false);
    TDispensingRecord record = Record();
    switch (writer) {
    case 0:
        RecordItem("22", "7.5");
        // The first store into the empty table must count as new.
        QCOMPARE(FReporter->StoreAndReport(record).New, true);
        break;
    case 1:
        QCOMPARE(FReporter->StoreAndReport(record).New, true);
        break;
    case 2:
    case 3: {
        if (writer == 2) {
            record.CostCentre = "CC-1";
        } else {
            record.Xml = "+";
            record.Region = "0";
        }
        TDispensingStore store(FEnv->Connection());
        QString error;
        QVERIFY2(store.Insert(record, &error), qPrintable(error));
        break;
    }
    }
    const QStringList names { "Ordernumber", "Productnumber", "Productname", "KMX", "POINT", "SequenceNumber",
        "Usernumber", "Username", "Volume", "Status", "DispensingDate", "DispensingTime", "Xml", "Sparepart", "Country",
        "Region", "Dealer", "OrderItemID", "OrderStocks", "RegistrationNo", "ChassisNo", "CostCentre" };
    QStringList select;
    for (const QString &name : names)
        select << QStringLiteral("typeof(%1), %1").arg(name);
    QSqlQuery q(FEnv->Db());
    QVERIFY(q.exec(QStringLiteral("SELECT ") + select.join(", ") + QStringLiteral(" FROM T_DISPENSING_DATA")));
    QVERIFY(q.next());
    QStringList actual;
    for (int i = 0; i < names.size(); ++i) {
        const QString type = q.value(2 * i).toString();
        const QVariant value = q.value(2 * i + 1);
        // Reals are printed with one decimal, so 4 and 4.0 read the same; other values use
        // QVariant's text, which is empty for NULL.
        actual << names.at(i) + '=' + type + ':'
                + (type == "real" ? QString::number(value.toDouble(), 'f', 1) : value.toString());
    }
    // Exactly one row may exist.
    QVERIFY(!q.next());
    QCOMPARE(actual.join('|'), columns);
}

// A core application is enough because no widget is created.
QTEST_GUILESS_MAIN(TestXmlUpdateOrder)
#include "tst_XmlOrderUpdateJob.moc"
