/*
 * Drives real HTTPS posts from TConnectorNetwork through THttpJob to a local TStubWebService,
 * whose certificate comes from a test PKI made once in initTestCase. The Trust table varies the CA
 * file and the listening address. The other slots check that a failed CA change keeps the old
 * trust and that the INI value is trimmed. They also check that a TXmlOrderDispatcher facing an
 * untrusted server shows the failure without giving a verdict, and that a non-HTTP URL is refused.
 */
#include <QSignalSpy>
#include <QTest>

#include "ConnectorNetwork.h"
#include "HttpJob.h"
#include "LineListModel.h"
#include "MonitorOutput.h"
#include "StubWebService.h"
#include "VerdictTap.h"
#include "XmlOrderDispatcher.h"
#include "XmlTestEnv.h"

// HTTPS to the DMS: the server's certificate must chain to a trusted CA and
// name the host; nothing else is accepted.
class TestConnectorTls : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void Trust_data();
    void Trust();
    void UnreadableCaFileKeepsTrust();
    void CaFileFromIni();
    void UntrustedServerGivesNoVerdictAndIsShown();
    void InvalidUrlIsTransportError();

private:
    THttpReply Post(TConnectorNetwork &network, const QString &url);
    TTestPki FPki;
};

// Every slot depends on these certificate, key and CA files, so a failure here stops the run.
void TestConnectorTls::initTestCase() { QVERIFY(FPki.Create()); }

THttpReply TestConnectorTls::Post(TConnectorNetwork &network, const QString &url)
{
    THttpReply result;
    // Preset so that a job which never signals Finished within the wait shows as a failed reply.
    result.Error = "no answer";
    auto *job = new THttpJob;
    QSignalSpy finished(job, &THttpJob::Finished);
    THttpRequest request;
    request.Url = QUrl(url);
    request.Body = "<MESSAGE/>";
    // The spy waits ten seconds, longer than this five-second request timeout, so a timed-out job
    // still gets to report.
    request.TimeoutMs = 5000;
    job->Start(network, request);
    if (finished.wait(10000))
        result = finished.first().first().value<THttpReply>();
    return result;
}

void TestConnectorTls::Trust_data()
{
    QTest::addColumn<QString>("caFile");
    QTest::addColumn<QString>("listenOn");
    QTest::addColumn<bool>("accepted");
    // Without a CA file only the system CAs are trusted, and the test CA is not among them.
    QTest::newRow("system CAs only") << ""
                                     << "127.0.0.1" << false;
    QTest::newRow("test CA") << "ca"
                             << "127.0.0.1" << true;
    QTest::newRow("unrelated CA") << "other"
                                  << "127.0.0.1" << false;
    // Trusted chain, but the certificate does not name 127.0.0.2.
    QTest::newRow("host name mismatch") << "ca"
                                        << "127.0.0.2" << false;
}

void TestConnectorTls::Trust()
{
    QFETCH(QString, caFile);
    QFETCH(QString, listenOn);
    QFETCH(bool, accepted);
    TStubWebService stub;
    QVERIFY(stub.Listen(FPki.CertFile(), FPki.KeyFile(), QHostAddress(listenOn)));
    stub.Answer = "<MESSAGE><RESULT/></MESSAGE>";
    TConnectorNetwork network;
    if (caFile == "ca")
        QVERIFY(network.SetCaFile(FPki.CaFile()));
    else if (caFile == "other")
        QVERIFY(network.SetCaFile(FPki.OtherCaFile()));
    const THttpReply reply = Post(network, stub.Url());
    QCOMPARE(reply.Ok, accepted);
    if (accepted) {
        QCOMPARE(reply.Body, QByteArray("<MESSAGE><RESULT/></MESSAGE>"));
        QCOMPARE(stub.Requests.size(), 1);
    } else {
        QVERIFY2(
            reply.Error.contains("TLS verification failed") || reply.Error.contains("SSL"), qPrintable(reply.Error));
        // A rejected certificate means the request never reached the stub.
        QCOMPARE(stub.Requests.size(), 0);
    }
}

void TestConnectorTls::UnreadableCaFileKeepsTrust()
{
    TStubWebService stub;
    QVERIFY(stub.Listen(FPki.CertFile(), FPki.KeyFile()));
    TConnectorNetwork network;
    QVERIFY(network.SetCaFile(FPki.CaFile()));
    QString error;
    // A missing file fails with an error text and leaves the earlier CA file in place, so the next
    // post still succeeds.
    QVERIFY(!network.SetCaFile(FPki.CaFile() + ".missing", &error));
    QVERIFY(!error.isEmpty());
    QCOMPARE(network.CaFile(), FPki.CaFile());
    QVERIFY(Post(network, stub.Url()).Ok);
    // Back to the system's CAs alone: the test CA is no longer trusted, also
    // not through a kept connection.
    QVERIFY(network.SetCaFile(QString()));
    // An empty name resets trust to the system CAs and takes effect at once, so this post fails.
    QVERIFY(!Post(network, stub.Url()).Ok);
}

void TestConnectorTls::CaFileFromIni()
{
    TXmlTestEnv env;
    // The blanks around the path are stripped when it is read back.
    env.Ini().WriteString("TLS", "CAFile", " " + FPki.CaFile() + " ");
    QCOMPARE(TConnectorNetwork::CaFileFromIni(env.Ini()), FPki.CaFile());
}

void TestConnectorTls::UntrustedServerGivesNoVerdictAndIsShown()
{
    TXmlTestEnv env;
    env.AddQuality(3, 2, 41, "OIL41");
    // Debug mode is switched on before the request so the monitor text can be searched for the TLS
    // failure below.
    env.Context().Output().SetDebugMode(true);
    TStubWebService stub;
    QVERIFY(stub.Listen(FPki.CertFile(), FPki.KeyFile()));
    TXmlOrderDispatcher dispatcher(env.JobEnv(pEcaros));
    // The test CA is not added anywhere here, so the stub's certificate is expected to fail
    // verification.
    dispatcher.SetConnection({ stub.Url(), "user", "topsecret", {}, {} });
    TVerdictTap verdictsTap;
    connect(&dispatcher, &TXmlOrderDispatcher::Decided, &verdictsTap, &TVerdictTap::ApplyVerdict);
    QSignalSpy verdicts(&verdictsTap, &TVerdictTap::PointAnswered);
    dispatcher.RequestRelease(TReleaseRequest::ForPoint(pEcaros, 3, 2, '2', '2', "   00100988", "0001", 1.0, 41));
    QTRY_VERIFY_WITH_TIMEOUT(env.Context().Output().XmlModel()->Text().contains("TLS verification failed"), 10000);
    // Waiting until the dispatcher has no children shows that its request jobs were removed after
    // the failure.
    QTRY_COMPARE_WITH_TIMEOUT(dispatcher.findChildren<QObject *>().size(), 0, 10000);
    QCOMPARE(verdicts.size(), 0);
    // The password passed to the connection must not appear in the monitor text.
    QVERIFY(!env.Context().Output().XmlModel()->Text().contains("topsecret"));
}

void TestConnectorTls::InvalidUrlIsTransportError()
{
    TConnectorNetwork network;
    // A file URL is turned away as an invalid URL instead of being read.
    const THttpReply reply = Post(network, "file:///etc/passwd");
    QVERIFY(!reply.Ok);
    QVERIFY(reply.Error.contains("Invalid URL"));
}

QTEST_GUILESS_MAIN(TestConnectorTls)
#include "tst_ConnectorTls.moc"
