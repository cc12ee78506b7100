#include <QSignalSpy>
#include <QTest>

#include "HostileDms.h"
#include "LineListModel.h"
#include "MonitorOutput.h"
#include "VerdictTap.h"
#include "XmlOrderDispatcher.h"
#include "XmlOrderJob.h"
#include "XmlTestEnv.h"

namespace {

constexpr int GUARD_MS = 3000;

// A GetOrder answer that releases order 100988 for quality OIL41.
QByteArray ReleaseAnswer()
{
    return QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><MESSAGE><RESULT><RESPONSE NAME=\"GetOrder\"><DATA>"
        "<ORDER><ORDER_NO>100988</ORDER_NO><ORDER_TYPE TYPE=\"Normal\" ACTION=\"Normal\"/>"
        "<ORDER_STATUS>Active</ORDER_STATUS></ORDER><ORDER_ITEM><ORDER_ITEM_ID>7</ORDER_ITEM_ID><SPAREPART>"
        "<SPAREPART_NO>OIL41</SPAREPART_NO><STOCKS TYPE=\"ORDER\">7.50</STOCKS></SPAREPART></ORDER_ITEM>"
        "</DATA></RESPONSE></RESULT></MESSAGE>");
}

const QString RELEASED = QStringLiteral("2F   0010098810001");
const QString REFUSED = QStringLiteral("2F   0010098800001");

} // namespace

// The XML web-service connector against a DMS that hangs, drops the
// connection, answers slowly, byte by byte, cut short or with bytes that are
// no HTTP. A transport fault must give no verdict (the controller is neither
// released nor refused on a guess), must end the request within the guard
// time, must show the error in the XML monitor, and must leave the connector
// ready for the next request.
class TestDmsFaults : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void FaultGivesNoVerdictAndNextRequestIsServed_data();
    void FaultGivesNoVerdictAndNextRequestIsServed();

private:
    void Ask();
    bool MonitorShows(const QString &text) const;

    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<THostileDms> FDms;
    std::unique_ptr<TXmlOrderDispatcher> FDispatcher;
};

void TestDmsFaults::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    FEnv->AddQuality(3, 2, 41, "OIL41");
    FEnv->SetDealer(3, "DEU", "200", "12345");
    FEnv->Context().Output().SetDebugMode(true);
    FDms = std::make_unique<THostileDms>();
    QVERIFY(FDms->Listen());
    TXmlJobEnv env = FEnv->JobEnv(pEcaros);
    env.TimeoutMs = GUARD_MS;
    FDispatcher = std::make_unique<TXmlOrderDispatcher>(env);
    FDispatcher->SetConnection({ FDms->Url(), "dmsuser", "s3cret pass", {}, {} });
}

void TestDmsFaults::cleanup()
{
    FDispatcher.reset();
    FDms.reset();
    FEnv.reset();
}

void TestDmsFaults::Ask()
{
    FDispatcher->RequestRelease(TReleaseRequest::ForPoint(pEcaros, 3, 2, '2', '2', "   00100988", "0001", 1.0, 41));
}

bool TestDmsFaults::MonitorShows(const QString &text) const
{
    const QStringList lines = FEnv->Context().Output().XmlModel()->Lines();
    return std::any_of(lines.begin(), lines.end(), [&](const QString &l) { return l.contains(text); });
}

void TestDmsFaults::FaultGivesNoVerdictAndNextRequestIsServed_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("verdict"); // empty: none may come
    QTest::addColumn<QString>("shown");
    QTest::newRow("hangs") << int(THostileDms::hmHang) << QString() << "HTTP time-out";
    QTest::newRow("resets the connection") << int(THostileDms::hmReset) << QString() << "HTTP error";
    QTest::newRow("answers byte by byte") << int(THostileDms::hmTrickle) << QString() << "HTTP time-out";
    QTest::newRow("answer cut short") << int(THostileDms::hmTruncated) << QString() << "HTTP error";
    QTest::newRow("no HTTP at all") << int(THostileDms::hmGarbage) << QString() << "HTTP error";
    // Slow but within the guard: an answer is an answer.
    QTest::newRow("answers slowly") << int(THostileDms::hmSlow) << RELEASED << "XML Order Check OK";
}

void TestDmsFaults::FaultGivesNoVerdictAndNextRequestIsServed()
{
    QFETCH(int, mode);
    QFETCH(QString, verdict);
    QFETCH(QString, shown);
    QByteArray body = ReleaseAnswer();
    if (mode == THostileDms::hmTrickle)
        body.prepend(QByteArray(600, ' ')); // a minute at one byte per 100 ms
    FDms->SetBody(body);
    FDms->SetMode(static_cast<THostileDms::TMode>(mode));
    TVerdictTap verdictsTap;
    connect(FDispatcher.get(), &TXmlOrderDispatcher::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);

    Ask();
    // The job ends within the guard (plus scheduling slack) whatever the DMS does.
    QTRY_VERIFY_WITH_TIMEOUT(FDms->Requests() >= 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(FDispatcher->findChildren<TXmlOrderJob *>().size(), 0, GUARD_MS * 3);
    if (verdict.isEmpty()) {
        QCOMPARE(verdicts.size(), 0);
    } else {
        QCOMPARE(verdicts.size(), 1);
        QCOMPARE(verdicts.first().at(0).toString(), verdict);
    }
    QVERIFY2(MonitorShows(shown), qPrintable(FEnv->Context().Output().XmlModel()->Lines().join('\n')));

    // The DMS recovers: the next request is served as usual.
    verdicts.clear();
    FDms->SetMode(THostileDms::hmAnswer);
    FDms->SetBody(ReleaseAnswer());
    Ask();
    QVERIFY(verdicts.wait(GUARD_MS * 2));
    QCOMPARE(verdicts.first().at(0).toString(), RELEASED);
}

QTEST_GUILESS_MAIN(TestDmsFaults)
#include "tst_DmsFaults.moc"
