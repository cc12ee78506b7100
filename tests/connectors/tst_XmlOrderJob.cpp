/*
 * Tests the GetOrder release check. EvaluateGetOrder is tested directly on built answers, and
 * TXmlOrderDispatcher is tested against the stub web service. The helpers Answer and Item build
 * one order with any items, and Kmx3Request builds a controller request telegram. The dispatcher's
 * Decided signal goes to a TVerdictTap, which emits PointAnswered for controller points and
 * UnitAnswered for network units. The tests check the request document and headers, the verdict
 * texts, xml.dat entries, transport failures without a verdict, test mode and umlaut handling.
 */
#include <QSignalSpy>
#include <QTest>

#include "BusMaster.h"
#include "GetOrderEvaluation.h"
#include "LineListModel.h"
#include "MonitorOutput.h"
#include "ReplaceUmlauts.h"
#include "StubWebService.h"
#include "VerdictTap.h"
#include "XmlOrderDispatcher.h"
#include "XmlOrderJob.h"
#include "XmlTestEnv.h"

namespace {

// A GetOrder answer with one order and the given items.
QByteArray Answer(const QString &orderNo, const QString &action, const QString &status, const QString &items)
{
    // %4 places the items directly after ORDER inside DATA, so an answer can carry any number of
    // ORDER_ITEM elements.
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MESSAGE><RESULT><RESPONSE NAME=\"GetOrder\"><DATA>"
        "<ORDER><ORDER_NO>%1</ORDER_NO><ORDER_TYPE TYPE=\"Normal\" ACTION=\"%2\"/>"
        "<ORDER_STATUS>%3</ORDER_STATUS></ORDER>%4</DATA></RESPONSE></RESULT></MESSAGE>")
        .arg(orderNo, action, status, items)
        .toUtf8();
}

QString Item(const QString &id, const QString &sparePart, const QString &stocks)
{
    // A null id leaves out the ORDER_ITEM_ID element. Each item carries ACTUAL stocks of 99.00
    // next to the given ORDER stocks, and the verdict texts show that only the ORDER value is
    // compared.
    const QString idElement = id.isNull() ? QString() : QStringLiteral("<ORDER_ITEM_ID>%1</ORDER_ITEM_ID>").arg(id);
    return QStringLiteral(
        "<ORDER_ITEM>%1<SPAREPART><SPAREPART_NO>%2</SPAREPART_NO>"
        "<STOCKS TYPE=\"ACTUAL\">99.00</STOCKS><STOCKS TYPE=\"ORDER\">%3</STOCKS></SPAREPART></ORDER_ITEM>")
        .arg(idElement, sparePart, stocks);
}

QString Kmx3Request(const QString &position, int ml)
{
    // The quantity is padded to six digits, so 2000 becomes "002000". The other digits are fixed.
    return ">2i121   00100988" + position + QString("%1").arg(ml, 6, 10, QChar('0')) + "0000" + "011220" + "1130";
}

} // namespace

class TestXmlGetOrder : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void Evaluation_data();
    void Evaluation();
    void RequestDocumentAndHeaders();
    void SerialReleaseReachesQueueAndXmlDat();
    void UmlautAnswerMatchesSparePart();
    void RefusalOverHttp();
    void TransportFailureGivesNoVerdict_data();
    void TransportFailureGivesNoVerdict();
    void UnitRequest_data();
    void UnitRequest();
    void TestModeBuiltInAnswer_data();
    void TestModeBuiltInAnswer();
    void ReplaceUmlautsSpellsOut();

private:
    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
    std::unique_ptr<TXmlOrderDispatcher> FDispatcher;
};

// The dealers of controllers 3 and 1 differ, so a request shows which controller's identification
// was sent.
void TestXmlGetOrder::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FEnv->AddQuality(3, 2, 41, "OIL41");
    FEnv->SetDealer(3, "DEU", "200", "12345");
    FEnv->SetDealer(1, "AUT", "300", "777");
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    // The dispatcher is built from the environment's job settings and is reset first in cleanup.
    FDispatcher = std::make_unique<TXmlOrderDispatcher>(FEnv->JobEnv(pEcaros));
    FDispatcher->SetConnection({ FStub->Url(), "dmsuser", "s3cret pass", {}, {} });
}

void TestXmlGetOrder::cleanup()
{
    FDispatcher.reset();
    FStub.reset();
    FEnv.reset();
}

void TestXmlGetOrder::Evaluation_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("unit");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<double>("menge");
    QTest::addColumn<bool>("released");
    QTest::addColumn<QString>("debugStr");
    QTest::addColumn<QString>("itemId");

    const QString oil = Item("7", "OIL41", "7.50");
    // Under ec@ros the quantity is not compared: 99 is released against 7.50 ORDER stocks. When
    // released, DebugStr holds the last check text, here the spare-part one.
    QTest::newRow("released ecaros") << int(pEcaros) << false << Answer("100988", "Normal", "Active", oil) << 99.0
                                     << true << "ADR [2][2] = Sparepart <> Quality [OIL41]"
                                     << "7";
    QTest::newRow("status New") << int(pEcaros) << false << Answer("100988", "Normal", "New", oil) << 1.0 << true
                                << "ADR [2][2] = Sparepart <> Quality [OIL41]"
                                << "7";
    // Order numbers are compared as text, so "0100988" does not match "100988".
    QTest::newRow("other order number") << int(pEcaros) << false << Answer("0100988", "Normal", "Active", oil) << 1.0
                                        << false << "ADR [2][2] = Order [100988] check FALSE"
                                        << "";
    QTest::newRow("action Return") << int(pEcaros) << false << Answer("100988", "Return", "Active", oil) << 1.0 << false
                                   << "ADR [2][2] = Order Type <> Normal"
                                   << "";
    // Only New and Active count as open, so Closed is refused with the status text.
    QTest::newRow("status Closed") << int(pEcaros) << false << Answer("100988", "Normal", "Closed", oil) << 1.0 << false
                                   << "ADR [2][2] = Order Status <> New or Active"
                                   << "";
    QTest::newRow("unit status Closed") << int(pEcaros) << true << Answer("100988", "Normal", "Closed", oil) << 1.0
                                        << false << "ADR [SN-77][1] = Order Status <> New or Active"
                                        << "";
    QTest::newRow("other spare part") << int(pEcaros) << false
                                      << Answer("100988", "Normal", "Active", Item("7", "OIL99", "9")) << 1.0 << false
                                      << "ADR [2][2] = Sparepart <> Quality [OIL41]"
                                      << "";
    // The item without an ORDER_ITEM_ID is passed over, and the release names item 8.
    QTest::newRow("first item without id")
        << int(pEcaros) << false
        << Answer("100988", "Normal", "Active", Item(QString(), "OIL41", "50.00") + Item("8", "OIL41", "2.00")) << 1.0
        << true << "ADR [2][2] = Sparepart <> Quality [OIL41]"
        << "8";
    // VaudisPro compares ORDER stocks with the request: 7.50 < 8.00 refuses, while exactly 7.50
    // against 7.5 releases.
    QTest::newRow("vaudispro too little") << int(pVaudisPro) << false << Answer("100988", "Normal", "Active", oil)
                                          << 8.0 << false << "ADR [2][2] = Order 7.50 < Request 8.00"
                                          << "";
    QTest::newRow("vaudispro unit too little") << int(pVaudisPro) << true << Answer("100988", "Normal", "Active", oil)
                                               << 8.0 << false << "ADR [SN-77][1] = Order 7.50 < Request 8.00"
                                               << "";
    // Item 9's unreadable stocks do not release, and item 10 with 20 does. The text still reads
    // "Order 20.00 < Request 8.00", because it is the last check written before the release.
    QTest::newRow("vaudispro second item enough")
        << int(pVaudisPro) << false
        << Answer("100988", "Normal", "Active", oil + Item("9", "OIL41", "not-a-number") + Item("10", "OIL41", "20"))
        << 8.0 << true << "ADR [2][2] = Order 20.00 < Request 8.00"
        << "10";
    QTest::newRow("vaudispro exact") << int(pVaudisPro) << false << Answer("100988", "Normal", "Active", oil) << 7.5
                                     << true << "ADR [2][2] = Order 7.50 < Request 7.50"
                                     << "7";
    // Both an EXCEPTION answer and a body that is not XML give the same order-check text.
    QTest::newRow("exception") << int(pEcaros) << false
                               << QByteArray("<MESSAGE><EXCEPTION><ERROR><CODE>42</CODE><TEXT>no order</TEXT></ERROR>"
                                             "</EXCEPTION></MESSAGE>")
                               << 1.0 << false << "ADR [2][2] = Order [100988] check FALSE"
                               << "";
    QTest::newRow("not xml") << int(pEcaros) << false << QByteArray("<html>502 Bad Gateway") << 1.0 << false
                             << "ADR [2][2] = Order [100988] check FALSE"
                             << "";
}

void TestXmlGetOrder::Evaluation()
{
    QFETCH(int, software);
    QFETCH(bool, unit);
    QFETCH(QByteArray, answer);
    QFETCH(double, menge);
    QFETCH(bool, released);
    QFETCH(QString, debugStr);
    QFETCH(QString, itemId);
    // The prefix and infix frame every text. A point gives "ADR [2][2] = ..." and a unit gives
    // "ADR [SN-77][1] = ...".
    TGetOrderQuestion q { "100988", "OIL41", menge, TSoftware(software), unit ? "ADR [SN-77" : "ADR [2][2",
        unit ? "][1] = " : "] = " };
    const TGetOrderVerdict verdict = EvaluateGetOrder(QString::fromUtf8(answer), q);
    QCOMPARE(verdict.Released, released);
    if (!released)
        QCOMPARE(verdict.DebugStr, debugStr);
    else
        QCOMPARE(verdict.DebugStr, debugStr); // the last text before the release; the job replaces it
    QCOMPARE(verdict.OrderItemId, itemId);
}

void TestXmlGetOrder::RequestDocumentAndHeaders()
{
    FStub->Answer = Answer("100988", "Normal", "Active", Item("7", "OIL41", "7.50"));
    TVerdictTap verdictsTap;
    connect(FDispatcher.get(), &TXmlOrderDispatcher::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    FEnv->Context().Output().SetDebugMode(true);
    // The order "00000100988" is sent as ORDER_NO "100988", without leading zeros. COUNTRY_CODE,
    // REGION and DEALER come from controller 3's identification: DEU, 200, 12345.
    const TReleaseRequest request = TReleaseRequest::ForPoint(pEcaros, 3, 2, '2', '2', "00000100988", "0001", 2.0, 41);
    FDispatcher->RequestRelease(request);
    QVERIFY(verdicts.wait(5000));
    QCOMPARE(FStub->Requests.size(), 1);
    const TStubWebService::TRequest &r = FStub->Requests.first();
    QCOMPARE(r.Method, QByteArray("POST"));
    QCOMPARE(r.Path, QByteArray("/dms"));
    QCOMPARE(r.Headers.value("content-type"), QByteArray("text/xml"));
    QCOMPARE(r.Headers.value("depth"), QByteArray("0"));
    QCOMPARE(r.Headers.value("user-agent"), QByteArray("Mozilla/4.0 (compatible; MSIE 6.0;)"));
    QCOMPARE(r.Headers.value("authorization"), "Basic " + QByteArray("dmsuser:s3cret pass").toBase64());
    QVERIFY(r.Body.startsWith("<?xml version=\"1.0\" encoding=\"ISO-8859-1\""));
    QVERIFY(r.Body.contains("<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.3.0.2\"><COMMAND><REQUEST NAME=\"GetOrder\" "
                            "DTD=\"WorkshopOrder\" VERSION=\"1.3.0.0\" ID=\""));
    QVERIFY(r.Body.contains("<PARAM NAME=\"COUNTRY_CODE\" VALUE=\"DEU\"/><PARAM NAME=\"REGION\" VALUE=\"200\"/>"
                            "<PARAM NAME=\"DEALER\" VALUE=\"12345\"/><PARAM NAME=\"ORDER_NO\" VALUE=\"100988\"/>"));
    // The request ID must be exactly 17 digits.
    const QRegularExpression id("ID=\"(\\d{17})\"");
    QVERIFY(id.match(QString::fromLatin1(r.Body)).hasMatch());
    // The password never reaches the monitor.
    const QStringList lines = FEnv->Context().Output().XmlModel()->Lines();
    QVERIFY(!lines.isEmpty());
    for (const QString &line : lines)
        QVERIFY2(!line.contains("s3cret")
                && !line.contains(QString::fromLatin1(QByteArray("dmsuser:s3cret pass").toBase64())),
            qPrintable(line));
}

void TestXmlGetOrder::SerialReleaseReachesQueueAndXmlDat()
{
    FStub->Answer = Answer("100988", "Normal", "Active", Item("7", "OIL41", "7.50"));
    FEnv->Ini().WriteString("Administration", "Software", QString::number(pEcaros));
    TBusMaster engine(FEnv->Context(), FEnv->Connection());
    engine.SetOrderRequestDispatcher(FDispatcher.get());
    connect(FDispatcher.get(), &TXmlOrderDispatcher::Decided, &engine, &TBusMaster::ApplyVerdict);
    // A request for position 0001 with 2000 ml ends in the send list as a release telegram with
    // flag 1. The verdict also writes the order, item, spare part, dealer and ORDER stocks into
    // section 22 of xml.dat.
    engine.DataTelegram(Kmx3Request("0001", 2000), true);
    QTRY_COMPARE_WITH_TIMEOUT(engine.State().SENDELISTE.Items(), Fresh({ "2F   0010098810001" }), 5000);
    const TIniFile xmlDat(FEnv->Context().Paths().DirUserData + "xml.dat");
    QCOMPARE(xmlDat.ReadString("22", "ORDER_NO"), QString("100988"));
    QCOMPARE(xmlDat.ReadString("22", "ORDER_ITEM_ID"), QString("7"));
    QCOMPARE(xmlDat.ReadString("22", "SPAREPART_NO"), QString("OIL41"));
    QCOMPARE(xmlDat.ReadString("22", "DEALER"), QString("12345"));
    // The stocks 7.50 are stored as the number "7.5".
    QCOMPARE(xmlDat.ReadString("22", "STOCKS_TYPE_ORDER"), QString("7.5"));
}

void TestXmlGetOrder::UmlautAnswerMatchesSparePart()
{
    // The stored quality spells the umlaut out. The answer's "Öl 5W30" must still match it, so
    // umlauts are spelled out before comparing, as ReplaceUmlautsSpellsOut shows.
    FEnv->AddQuality(3, 3, 42, "Oel 5W30");
    FStub->Answer = Answer("100988", "Normal", "Active", Item("3", "Öl 5W30", "4.00"));
    TVerdictTap verdictsTap;
    connect(FDispatcher.get(), &TXmlOrderDispatcher::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    FDispatcher->RequestRelease(TReleaseRequest::ForPoint(pEcaros, 3, 3, '2', '3', "   00100988", "0002", 1.0, 42));
    QVERIFY(verdicts.wait(5000));
    QCOMPARE(verdicts.first().at(0).toString(), QString("2F   0010098810002"));
    QCOMPARE(verdicts.first().at(1).toString(), QString("ADR [2][3] = XML Order Check OK"));
}

void TestXmlGetOrder::RefusalOverHttp()
{
    FStub->Answer = Answer("100988", "Normal", "Closed", Item("7", "OIL41", "7.50"));
    TVerdictTap verdictsTap;
    connect(FDispatcher.get(), &TXmlOrderDispatcher::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    FDispatcher->RequestRelease(TReleaseRequest::ForPoint(pEcaros, 3, 2, '2', '2', "   00100988", "0001", 1.0, 41));
    QVERIFY(verdicts.wait(5000));
    // A refusal carries 0 instead of 1 before the position, "...00100988" + "0" + "0001", and
    // xml.dat is never created.
    QCOMPARE(verdicts.first().at(0).toString(), QString("2F   0010098800001"));
    QCOMPARE(verdicts.first().at(1).toString(), QString("ADR [2][2] = Order Status <> New or Active"));
    QVERIFY(!QFile::exists(FEnv->Context().Paths().DirUserData + "xml.dat"));
}

void TestXmlGetOrder::TransportFailureGivesNoVerdict_data()
{
    QTest::addColumn<bool>("refused");
    QTest::newRow("connection refused") << true;
    QTest::newRow("no answer in time") << false;
}

void TestXmlGetOrder::TransportFailureGivesNoVerdict()
{
    QFETCH(bool, refused);
    FEnv->Context().Output().SetDebugMode(true);
    // "Refused" takes a free port and closes it so nothing listens. Otherwise the stub stays
    // Silent and the job has to end on its own.
    if (refused) {
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        const quint16 port = probe.serverPort();
        probe.close();
        FDispatcher->SetConnection({ QString("http://127.0.0.1:%1/dms").arg(port), {}, {}, {}, {} });
    } else {
        FStub->Silent = true;
    }
    TVerdictTap verdictsTap;
    connect(FDispatcher.get(), &TXmlOrderDispatcher::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    FDispatcher->RequestRelease(TReleaseRequest::ForPoint(pEcaros, 3, 2, '2', '2', "   00100988", "0001", 1.0, 41));
    // The job child disappears within eight seconds in both cases. No verdict was emitted, and a
    // monitor line mentions HTTP.
    QTRY_COMPARE_WITH_TIMEOUT(FDispatcher->findChildren<TXmlOrderJob *>().size(), 0, 8000);
    QCOMPARE(verdicts.size(), 0);
    const QStringList lines = FEnv->Context().Output().XmlModel()->Lines();
    QVERIFY(std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.contains("HTTP"); }));
}

void TestXmlGetOrder::UnitRequest_data()
{
    QTest::addColumn<QString>("werknummer");
    QTest::addColumn<QString>("debugStr");
    QTest::addColumn<bool>("xmlDatWritten");
    QTest::newRow("serial number") << "SN-77"
                                   << "ADR [SN-77][1] = XML Order Check OK" << true;
    // A serial number that cannot be a section: released all the same.
    QTest::newRow("unsafe serial number") << "a]b"
                                          << "ADR [a]b][1] = Error xml.dat" << false;
}

void TestXmlGetOrder::UnitRequest()
{
    QFETCH(QString, werknummer);
    QFETCH(QString, debugStr);
    QFETCH(bool, xmlDatWritten);
    FStub->Answer = Answer("100988", "Normal", "Active", Item("7", "OIL41", "7.50"));
    TVerdictTap answersTap;
    connect(FDispatcher.get(), &TXmlOrderDispatcher::Decided, &answersTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&answersTap, &TVerdictTap::UnitAnswered);
    // A unit request takes its dealer identification from controller 1, AUT/300/777, and its
    // answer echoes the order, position and serial number.
    FDispatcher->RequestRelease(TReleaseRequest::ForUnit(pEcaros, werknummer, "00100988", "0003", 1.0, "41"));
    QVERIFY(answers.wait(5000));
    const QList<QVariant> a = answers.first();
    QCOMPARE(a.at(0).toString(), QString("00100988"));
    QCOMPARE(a.at(1).toString(), QString("0003"));
    QCOMPARE(a.at(2).toString(), werknummer);
    QCOMPARE(a.at(3).toString(), debugStr);
    // The release flag is true in both rows. Only the xml.dat section depends on whether the
    // serial number can serve as a section name.
    QCOMPARE(a.at(4).toBool(), true);
    // Units send the dealer identification of controller 1.
    QVERIFY(FStub->Requests.first().Body.contains("VALUE=\"AUT\""));
    const TIniFile xmlDat(FEnv->Context().Paths().DirUserData + "xml.dat");
    QCOMPARE(xmlDat.SectionExists("SN-77"), xmlDatWritten);
}

void TestXmlGetOrder::TestModeBuiltInAnswer_data()
{
    QTest::addColumn<QString>("quality");
    QTest::addColumn<double>("menge");
    QTest::addColumn<bool>("released");
    // In test mode the dispatcher uses a built-in answer. Quality "10-W-40" is released up to 7.5
    // and refused at 7.6, and any other quality is refused. The URL on port 1 and the zero stub
    // requests show that no HTTP is used.
    QTest::newRow("10-W-40 within") << "10-W-40" << 7.5 << true;
    QTest::newRow("10-W-40 above") << "10-W-40" << 7.6 << false;
    QTest::newRow("other quality") << "OIL41" << 1.0 << false;
}

void TestXmlGetOrder::TestModeBuiltInAnswer()
{
    QFETCH(QString, quality);
    QFETCH(double, menge);
    QFETCH(bool, released);
    FEnv->AddQuality(4, 1, 50, quality);
    TXmlOrderDispatcher dispatcher(FEnv->JobEnv(pVaudisPro));
    dispatcher.SetConnection({ "http://127.0.0.1:1/none", {}, {}, {}, {} });
    TVerdictTap answersTap;
    connect(&dispatcher, &TXmlOrderDispatcher::Decided, &answersTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&answersTap, &TVerdictTap::UnitAnswered);
    dispatcher.SetTest(true);
    dispatcher.RequestRelease(TReleaseRequest::ForUnit(pVaudisPro, "SN-1", "0000555", "0001", menge, "50"));
    QVERIFY(answers.wait(5000));
    QCOMPARE(answers.first().at(4).toBool(), released);
    QCOMPARE(FStub->Requests.size(), 0);
}

void TestXmlGetOrder::ReplaceUmlautsSpellsOut()
{
    // ä, ö and ü become ae, oe and ue, capitals become Ae, Oe and Ue, and ß becomes ss. Other
    // characters stay unchanged.
    QCOMPARE(ReplaceUmlauts(QString::fromUtf8("Äpfel Öl Über ärger öde übel Straße")),
        QString("Aepfel Oel Ueber aerger oede uebel Strasse"));
}

QTEST_GUILESS_MAIN(TestXmlGetOrder)
#include "tst_XmlOrderJob.moc"
