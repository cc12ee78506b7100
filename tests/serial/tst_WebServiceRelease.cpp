/*
 * Tests the release path to an order web service with no port: KMX3 requests are fed straight into
 * the engine, a recording dispatcher takes the connector's place, and ApplyVerdict feeds answers
 * back. For a request the engine either asks the dispatcher and queues nothing, or queues a
 * refusal and puts the reason on the status text. A verdict then becomes a release telegram in the
 * send queue. Further cases cover adding stored litres to a request, the cost-centre record kept
 * in qnt.dat and KMX2 requests with an all-zero order.
 */
#include <QSignalSpy>
#include <QTest>

#include "BusMaster.h"
#include "BusRecordCapture.h"
#include "ReleaseService.h"
#include "SerialTestEnv.h"

namespace {

// Records the questions a connector would be asked.
class TRecordingDispatcher : public TReleaseService
{
public:
    // Returns the test's Url whatever the software, and keeps each request instead of sending it.
    QString OrderServiceUrl(TSoftware) const override { return Url; }
    void RequestRelease(const TReleaseRequest &request) override { Requests.append(request); }

    QString Url;
    QList<TReleaseRequest> Requests;
};

// KMX III release request, address 2, point 2, order 10090988, given position and ml.
QString Kmx3Request(const QString &position, int ml, int state = 1)
{
    // Example: Kmx3Request("0001", 2000) gives >2i121, order '   10090988', position 0001,
    // quantity 002000, operator 0000, date 011220 and time 1130. The ml value is zero-padded to
    // six digits.
    return ">2i12" + QString::number(state) + "   10090988" + position + QString("%1").arg(ml, 6, 10, QChar('0'))
        + "0000" + "011220" + "1130";
}

} // namespace

// Release decisions that go to a web-service DMS, the cost-centre record and
// the verdict coming back. The telegrams are injected as the debug tab does.
class TestWebServiceRelease : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void Reasons_data();
    void Reasons();
    void VerdictComesBackThroughQueue();
    void VerdictBecomesTelegram_data();
    void VerdictBecomesTelegram();
    void SumAmountAsksForStoredPlusRequested();
    void CostCentreRecordWritesQntAndAsks();
    void KMX2AllZeroOrderIsAskedAgain();

private:
    std::unique_ptr<TSerialTestEnv> FEnv;
    std::unique_ptr<TBusMaster> FEngine;
    TRecordingDispatcher FDispatcher;
};

void TestWebServiceRelease::init()
{
    FEnv = std::make_unique<TSerialTestEnv>();
    FEnv->AddQuality(3, 2, 41, "OIL41");
    // A new recorder for each test, since the member outlives single tests.
    FDispatcher = TRecordingDispatcher();
    FDispatcher.Url = "http://127.0.0.1:1/order";
}

void TestWebServiceRelease::cleanup()
{
    FEngine.reset();
    FEnv.reset();
}

void TestWebServiceRelease::Reasons_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("network");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QStringList>("queue");
    QTest::addColumn<int>("requests");
    // The refusal queued when the engine cannot ask: 2F + order + verdict 0 + position 0001.
    const QStringList refusal { "2F   1009098800001" };
    QTest::newRow("asked") << int(pEcaros) << "http://127.0.0.1:1/x" << true << "ADR [2][2] = XML Network request"
                           << QStringList {} << 1;
    QTest::newRow("no LAN") << int(pVaudisPro) << "http://127.0.0.1:1/x" << false << "ADR [2][2] = No LAN Connection"
                            << refusal << 0;
    // A URL of spaces only counts as none.
    QTest::newRow("no URL") << int(pEcaros) << "  " << true << "ADR [2][2] = First make an Alive Test" << refusal << 0;
    QTest::newRow("no Maximo URL") << int(pQNT) << "" << true << "ADR [2][2] = No Maximo URL" << refusal << 0;
    QTest::newRow("no Dracar URL") << int(pDracar) << "" << true << "ADR [2][2] = No URL" << refusal << 0;
    // RAMOS is asked even with an empty URL.
    QTest::newRow("RAMOS asks without URL")
        << int(pRamos) << "" << true << "ADR [2][2] = XML Network request" << QStringList {} << 1;
}

void TestWebServiceRelease::Reasons()
{
    QFETCH(int, software);
    QFETCH(QString, url);
    QFETCH(bool, network);
    QFETCH(QString, status);
    QFETCH(QStringList, queue);
    QFETCH(int, requests);
    FEnv->Ini().WriteString("Administration", "Software", QString::number(software));
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    FDispatcher.Url = url;
    // Dispatcher and network flag are set before the request, so the decision sees them.
    FEngine->SetOrderRequestDispatcher(&FDispatcher);
    FEngine->SetNetworkConnection(network);
    FEngine->DataTelegram(Kmx3Request("0001", 2000), true);
    QCOMPARE(FEngine->State().FStatusAusgabe, status);
    QCOMPARE(FEngine->State().SENDELISTE.Items(), Fresh(queue));
    QCOMPARE(FDispatcher.Requests.size(), requests);
    if (requests == 1) {
        const TReleaseRequest &r = FDispatcher.Requests.first();
        QCOMPARE(r.Requester.Kmx, 3);
        QCOMPARE(r.Requester.Point, 2);
        QCOMPARE(r.Requester.AdrChar, QChar('2'));
        QCOMPARE(r.Requester.PointChar, QChar('2'));
        QCOMPARE(r.Order, QString("   10090988"));
        QCOMPARE(r.Position, QString("0001"));
        // The 2000 ml requested arrive as 2.0 litres. Quality 41 comes from init's AddQuality(3,
        // 2, 41) for this point.
        QCOMPARE(r.Litres, 2.0);
        QCOMPARE(r.Quality, 41);
        QCOMPARE(int(r.Software), software);
    }
}

void TestWebServiceRelease::VerdictComesBackThroughQueue()
{
    FEnv->Ini().WriteString("Administration", "Software", QString::number(pEcaros));
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    FEngine->SetOrderRequestDispatcher(&FDispatcher);
    FEngine->DataTelegram(Kmx3Request("0001", 2000), true);
    // While the service is being asked, nothing waits in the send queue.
    QVERIFY(FEngine->State().SENDELISTE.IsEmpty());
    QSignalSpy texts(&FEnv->Context().Output(), &TMonitorOutput::StatusTextChanged);
    TReleaseVerdict verdict;
    verdict.Request = TReleaseRequest::ForPoint(pEcaros, 3, 2, '2', '2', "   10090988", "0001", 2.0, 41);
    verdict.Released = true;
    verdict.StatusText = "ADR [2][2] = Check Order [10090988] OK";
    FEngine->ApplyVerdict(verdict);
    // An order the controller cannot take makes no telegram.
    verdict.Request.Order = "[bad]";
    verdict.StatusText = "ignored";
    FEngine->ApplyVerdict(verdict);
    QCOMPARE(FEngine->State().SENDELISTE.Items(), Fresh({ "2F   1009098810001" }));
    // The first status text emitted after asking is the verdict's.
    QCOMPARE(texts.first().at(1).toString(), QString("ADR [2][2] = Check Order [10090988] OK"));
}

void TestWebServiceRelease::VerdictBecomesTelegram_data()
{
    QTest::addColumn<QChar>("adrChar");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("released");
    QTest::addColumn<QString>("telegramOrder");
    QTest::addColumn<QString>("telegram");
    QTest::newRow("as asked") << QChar('2') << "   10090988"
                              << "0001" << true << QString() << "2F   1009098810001";
    // A refused verdict gives digit 0, and the order is sent as given, trailing spaces included.
    QTest::newRow("refused, position 0000") << QChar('2') << "4711       "
                                            << "0000" << false << QString() << "2F4711       00000";
    // With no address character set, the address comes from Requester.Kmx 3, giving 2.
    QTest::newRow("address from the number") << QChar() << "00000004711"
                                             << "0002" << true << QString() << "2F0000000471110002";
    // A non-empty TelegramOrder replaces the request's order in the telegram.
    QTest::newRow("connector's own order form") << QChar('2') << "   10090988"
                                                << "0001" << true << "00010090988"
                                                << "2F0001009098810001";
}

// A verdict is answered with the release telegram built from the request it
// echoes; the status text goes to the panel.
void TestWebServiceRelease::VerdictBecomesTelegram()
{
    QFETCH(QChar, adrChar);
    QFETCH(QString, order);
    QFETCH(QString, position);
    QFETCH(bool, released);
    QFETCH(QString, telegramOrder);
    QFETCH(QString, telegram);
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    TReleaseVerdict verdict;
    verdict.Request.Requester.Kmx = 3;
    verdict.Request.Requester.Point = 2;
    verdict.Request.Requester.AdrChar = adrChar;
    verdict.Request.Order = order;
    verdict.Request.Position = position;
    verdict.Released = released;
    verdict.TelegramOrder = telegramOrder;
    verdict.StatusText = "ADR [2][2] = Order check";
    FEngine->ApplyVerdict(verdict);
    QCOMPARE(FEngine->State().SENDELISTE.Items(), Fresh({ telegram }));
    QCOMPARE(FEngine->State().FStatusAusgabe, QString("ADR [2][2] = Order check"));
}

void TestWebServiceRelease::SumAmountAsksForStoredPlusRequested()
{
    // SumAmount 1 adds the litres already stored for the order to the requested litres.
    FEnv->Ini().WriteString("ORDER", "SumAmount", "1");
    FEnv->Ini().WriteString("Administration", "Software", QString::number(pEcaros));
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    FEngine->SetOrderRequestDispatcher(&FDispatcher);
    // Stores one finished dispensing of 3.0 litres for the order at position 0001.
    FEngine->Capture().CaptureEnd(
        '2', 1, 3, 2, 3.0, "003000", "   10090988", "10090988", "011220", "1000", "000", "0001", {});
    QCOMPARE(FEnv->RowCount(), 1);
    FEngine->DataTelegram(Kmx3Request("0001", 2000), true);
    QCOMPARE(FDispatcher.Requests.size(), 1);
    // 3.0 litres stored plus 2.0 requested gives 5.0 litres asked.
    QCOMPARE(FDispatcher.Requests.first().Litres, 5.0);

    // The local list is checked with the requested litres only.
    FEngine->SetTarvexSoftware(pFile);
    TTestOrderList list;
    list.Add(FixedLine("10090988", "0001", 41, 2500));
    FEngine->SetOrderLookup(&list);
    FEngine->DataTelegram(Kmx3Request("0001", 2000), true);
    QCOMPARE(FEngine->State().SENDELISTE.Items().last(), (TSendItem { "2F   1009098810001", 0 }));
}

void TestWebServiceRelease::CostCentreRecordWritesQntAndAsks()
{
    FEnv->Ini().WriteString("Administration", "Software", QString::number(pQNT));
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    FEngine->SetOrderRequestDispatcher(&FDispatcher);
    // State 7: the cost centre replaces quantity and operator.
    FEngine->DataTelegram(">2i127   100909880001CC-4711   0112201130", true);
    // qnt.dat is keyed by the order in its zero-padded form 00010090988.
    const TIniFile qnt(FEnv->Context().Paths().DirUserData + "qnt.dat");
    QCOMPARE(qnt.ReadString("00010090988", "SAP_COSTOBJ"), QString("CC-4711"));
    QCOMPARE(qnt.ReadString("00010090988", "WONUM"), QString("00010090988"));
    QCOMPARE(FDispatcher.Requests.size(), 1);
    // No quantity is requested, so 0.0 litres are asked.
    QCOMPARE(FDispatcher.Requests.first().Litres, 0.0);
    // The matrix keeps the point at state 7.
    QCOMPARE(FEngine->State().KMX[2][1], 7);
    // The record later stored for this order carries the cost centre.
    FEngine->Capture().CaptureEnd(
        '2', 1, 3, 2, 1.0, "001000", "   10090988", "10090988", "011220", "1000", "000", "0001", {});
    QCOMPARE(FEnv->Rows().first().value("CostCentre").toString(), QString("CC-4711"));
}

void TestWebServiceRelease::KMX2AllZeroOrderIsAskedAgain()
{
    FEngine = std::make_unique<TBusMaster>(FEnv->Context(), FEnv->Connection());
    // 1 + 11 zeros + 01000 + 000 makes one 20-character point block. The t telegram holds four
    // blocks, the first requesting with an all-zero order and three idle, then date and time.
    const QString block = "1" + QString(11, '0') + "01000" + "000";
    const QString idle = "0" + QString(11, '0') + "00000" + "000";
    const QString t = ">0t" + block + idle + idle + idle + "0112201130";
    FEngine->DataTelegram(t, true);
    // Sent twice. The matrix entry stays 0, so the same request is refused again and two identical
    // refusals are queued.
    FEngine->DataTelegram(t, true);
    QCOMPARE(FEngine->State().SENDELISTE.Items(), Fresh({ "0F0000000000000000", "0F0000000000000000" }));
    QCOMPARE(FEngine->State().KMX[0][0], 0);
    QCOMPARE(FEngine->State().FStatusAusgabe, QString("ADR [0][1] = ASA Network request"));
}

QTEST_GUILESS_MAIN(TestWebServiceRelease)
#include "tst_WebServiceRelease.moc"
