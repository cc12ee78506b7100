#include <QSignalSpy>
#include <QTest>

#include "ConnectorNetwork.h"
#include "HttpJob.h"
#include "StubWebService.h"

// A DMS that books and then drops the line before its answer must see the
// booking once per attempt: the HTTP layer may not send it again by itself.
class TestHttpJob : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void bookingIsSentOncePerAttempt_data();
    void bookingIsSentOncePerAttempt();
    void answeredBookingArrivesWhole();

private:
    THttpReply Exchange(const QByteArray &method, const QByteArray &body);

    std::unique_ptr<TStubWebService> FStub;
    std::unique_ptr<TConnectorNetwork> FNetwork;
};

void TestHttpJob::init()
{
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
    FNetwork = std::make_unique<TConnectorNetwork>();
}

void TestHttpJob::cleanup()
{
    FNetwork.reset();
    FStub.reset();
}

THttpReply TestHttpJob::Exchange(const QByteArray &method, const QByteArray &body)
{
    THttpRequest request;
    request.Method = method;
    request.Url = QUrl(FStub->Url());
    request.Body = body;
    request.TimeoutMs = 5000;
    auto *job = new THttpJob;
    QSignalSpy finished(job, &THttpJob::Finished);
    job->Start(*FNetwork, request);
    if (!finished.wait(10000))
        return {};
    return finished.first().first().value<THttpReply>();
}

void TestHttpJob::bookingIsSentOncePerAttempt_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::newRow("POST (UpdateOrder, IMPORT_POS, REC2, Transact)") << QByteArray("POST");
    QTest::newRow("PUT") << QByteArray("PUT");
}

void TestHttpJob::bookingIsSentOncePerAttempt()
{
    QFETCH(QByteArray, method);
    FStub->HangUp = true;
    const QByteArray booking = "<UpdateOrder><Quantity>4.50</Quantity></UpdateOrder>";
    const THttpReply reply = Exchange(method, booking);
    QVERIFY(!reply.Ok);
    QVERIFY2(reply.Error.startsWith(QStringLiteral("HTTP error")), qPrintable(reply.Error));
    // The HTTP layer repeats a request before it gives up with an error, and
    // the stub reads every request before it hangs up: the count is final.
    QCOMPARE(FStub->Requests.size(), 1);
    QCOMPARE(FStub->Requests.first().Method, method);
    QCOMPARE(FStub->Requests.first().Body, booking);
}

void TestHttpJob::answeredBookingArrivesWhole()
{
    FStub->Answer = "<ok/>";
    const QByteArray booking(70000, 'x'); // more than one socket write
    const THttpReply reply = Exchange("POST", booking);
    QVERIFY2(reply.Ok, qPrintable(reply.Error));
    QCOMPARE(reply.Status, 200);
    QCOMPARE(reply.Body, QByteArray("<ok/>"));
    QCOMPARE(FStub->Requests.size(), 1);
    QCOMPARE(FStub->Requests.first().Body, booking);
}

QTEST_GUILESS_MAIN(TestHttpJob)
#include "tst_HttpJob.moc"
