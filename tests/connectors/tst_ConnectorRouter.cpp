/*
 * Checks both directions of TConnectorRouter with recording doubles. Release requests go to the
 * TReleaseService registered for the request's software. Verdicts handed to Answer go to the bus
 * sink or the unit sink according to the requester's kind. A queued signal connection then carries
 * a verdict across the event loop to show that all its fields survive the trip once
 * RegisterReleaseTypes has run.
 */
#include <QTest>

#include "ConnectorRouter.h"

// The router hands each verdict back to whoever asked: a point's to the bus,
// a unit's to the units, with the request it answers intact.
class TestConnectorRouter : public QObject
{
    Q_OBJECT

private slots:
    void VerdictGoesToTheAsker_data();
    void VerdictGoesToTheAsker();
    void QueuedVerdictArrivesWhole();
    void QuestionGoesToItsSystemsService();
};

namespace {

class TRecordingSink : public TVerdictSink
{
public:
    // Stores every verdict it receives so tests can count them and read their fields.
    void ApplyVerdict(const TReleaseVerdict &verdict) override { Verdicts.append(verdict); }
    QList<TReleaseVerdict> Verdicts;
};

class TRecordingService : public TReleaseService
{
public:
    // Builds the URL from its own prefix and the software's number, so the router's answer shows
    // which service was asked.
    QString OrderServiceUrl(TSoftware software) const override { return Url + QString::number(software); }
    void RequestRelease(const TReleaseRequest &request) override { Requests.append(request); }
    QString Url;
    QList<TReleaseRequest> Requests;
};

// Only emits Decided, standing in for a job that reports its verdict by signal.
class TVerdictEmitter : public QObject
{
    Q_OBJECT
signals:
    void Decided(const TReleaseVerdict &verdict);
};

TReleaseVerdict Verdict(TRequesterKind kind)
{
    TReleaseVerdict verdict;
    verdict.Request.Software = pDracar;
    verdict.Request.Requester.Kind = kind;
    verdict.Request.Requester.AdrChar = QLatin1Char('2');
    verdict.Request.Requester.Werknummer = QStringLiteral("W1");
    // The order carries leading blanks while TelegramOrder does not, so the test can tell the
    // request as asked from the order used in the answer.
    verdict.Request.Order = QStringLiteral("   10090988");
    verdict.Request.Position = QStringLiteral("0001");
    verdict.Released = true;
    verdict.StatusText = QStringLiteral("ADR [2][2] = Order [10090988] check OK");
    verdict.TelegramOrder = QStringLiteral("10090988");
    return verdict;
}

} // namespace

void TestConnectorRouter::VerdictGoesToTheAsker_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("points");
    QTest::addColumn<int>("units");
    QTest::newRow("point") << int(TRequesterKind::Point) << 1 << 0;
    QTest::newRow("unit") << int(TRequesterKind::Unit) << 0 << 1;
}

void TestConnectorRouter::VerdictGoesToTheAsker()
{
    QFETCH(int, kind);
    QFETCH(int, points);
    QFETCH(int, units);
    TConnectorRouter router;
    // Without sinks a verdict is dropped.
    router.Answer(Verdict(static_cast<TRequesterKind>(kind)));
    TRecordingSink bus, unitSink;
    router.SetSinks(&bus, &unitSink);
    router.Answer(Verdict(static_cast<TRequesterKind>(kind)));
    QCOMPARE(bus.Verdicts.size(), points);
    QCOMPARE(unitSink.Verdicts.size(), units);
}

void TestConnectorRouter::QueuedVerdictArrivesWhole()
{
    // A queued connection copies its argument through the Qt meta-type system, so the types are
    // registered before connecting.
    RegisterReleaseTypes();
    TConnectorRouter router;
    TRecordingSink bus, unitSink;
    router.SetSinks(&bus, &unitSink);
    TVerdictEmitter job;
    connect(
        &job, &TVerdictEmitter::Decided, this, [&router](const TReleaseVerdict &v) { router.Answer(v); },
        Qt::QueuedConnection);
    emit job.Decided(Verdict(TRequesterKind::Unit));
    // Queued delivery waits for the event loop, so nothing has arrived straight after the emit.
    QVERIFY(unitSink.Verdicts.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(unitSink.Verdicts.size(), 1, 2000);
    const TReleaseVerdict &v = unitSink.Verdicts.first();
    QCOMPARE(v.Request.Requester.Werknummer, QString("W1"));
    QCOMPARE(v.Request.Order, QString("   10090988"));
    // The request keeps its blank-padded order, while AnswerOrder gives the order without blanks
    // and AnswerPosition gives 0001.
    QCOMPARE(v.AnswerOrder(), QString("10090988"));
    QCOMPARE(v.AnswerPosition(), QString("0001"));
    QCOMPARE(v.StatusText, QString("ADR [2][2] = Order [10090988] check OK"));
    QVERIFY(v.Released);
}

// Each system's questions reach the service registered for it, and only it;
// a system without one has no order-service URL.
void TestConnectorRouter::QuestionGoesToItsSystemsService()
{
    TConnectorRouter router;
    TRecordingService dracar, ramos;
    dracar.Url = "http://dracar/";
    ramos.Url = "http://ramos/";
    router.Register(pDracar, &dracar);
    router.Register(pRamos, &ramos);
    router.RequestRelease(TReleaseRequest::ForPoint(pDracar, 3, 2, '2', '2', "   10090988", "0001", 2.0, 41));
    router.RequestRelease(TReleaseRequest::ForUnit(pRamos, "W1", "4711", "1", 2.0, "011", 7));
    // pQNT has no registered service, so its request must reach neither recorder.
    router.RequestRelease(TReleaseRequest::ForUnit(pQNT, "W2", "4712", "1", 2.0, "011"));
    QCOMPARE(dracar.Requests.size(), 1);
    QCOMPARE(dracar.Requests.first().Order, QString("   10090988"));
    QCOMPARE(ramos.Requests.size(), 1);
    QCOMPARE(ramos.Requests.first().Requester.UnitNumber, 7);
    // The quality text "011" arrives as the number 11, and the last ForUnit argument arrives as
    // the unit number.
    QCOMPARE(ramos.Requests.first().Quality, 11);
    QCOMPARE(router.OrderServiceUrl(pDracar), QString("http://dracar/") + QString::number(pDracar));
    // A system without a registered service gives an empty URL.
    QCOMPARE(router.OrderServiceUrl(pQNT), QString());
}

QTEST_GUILESS_MAIN(TestConnectorRouter)
#include "tst_ConnectorRouter.moc"
