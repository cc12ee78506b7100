/*
 * Tests the alive test, which checks that an entered web-service connection answers, and what
 * happens to the stored settings afterwards. Each test starts from a fresh environment whose
 * settings row holds old values, with a stub web service listening. Evaluate alone turns an answer
 * into a result text and a pass flag. TAliveTestRunner::Start trims the entered fields, runs the
 * check asynchronously and reports through the Outcome signal. The tests check that the stored row
 * is replaced only after a pass, that VaudisX uses an injected diagnostic instead of HTTP, and
 * that test mode reads alive.xml.
 */
#include <QFile>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

#include "AliveTest.h"
#include "AliveTestRunner.h"
#include "SettingStore.h"
#include "StubWebService.h"
#include "XmlDispensingStore.h"
#include "XmlTestEnv.h"

// The alive test: result texts and the take-over of the entered connection.
class TestXmlAliveTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void Evaluation_data();
    void Evaluation();
    void PassedTestStoresTrimmedValues();
    void FailedTestStoresNothing_data();
    void FailedTestStoresNothing();
    void EmptyUrlStartsNothing();
    void VaudisXDiagnostic_data();
    void VaudisXDiagnostic();
    void TestModeReadsAliveXml();
    void DealerIdentificationOfExistingRowOnly();

private:
    TXmlConnection Stored() const;

    std::unique_ptr<TXmlTestEnv> FEnv;
    std::unique_ptr<TStubWebService> FStub;
};

// Each test gets a new environment. The settings row is preset to recognisable old values so that
// later checks can tell whether the runner overwrote it.
void TestXmlAliveTest::init()
{
    FEnv = std::make_unique<TXmlTestEnv>();
    QSqlQuery(FEnv->Db()).exec("UPDATE T_SETTING SET Url = 'http://127.0.0.1:1/old', Username = 'old' WHERE ID = 1");
    // The stub must be listening before any test reads its Url, because the runner is given that
    // address.
    FStub = std::make_unique<TStubWebService>();
    QVERIFY(FStub->Listen());
}

// The stub is released before the environment, the reverse of the order in which init created
// them.
void TestXmlAliveTest::cleanup()
{
    FStub.reset();
    FEnv.reset();
}

// Reads the row back through TSettingStore, so each check sees what the database holds rather than
// the runner's own copy.
TXmlConnection TestXmlAliveTest::Stored() const
{
    TSettingRow row;
    TSettingStore(FEnv->Connection()).Read(row);
    return TXmlConnection::FromRow(row);
}

// The "vendor and name" row gives "VENDOR=Acme  NAME=Werkstatt", while "name only" gives "ok
// NAME=W". An answer with neither RESULT data nor EXCEPTION fails with the same text as a body
// that is not XML.
void TestXmlAliveTest::Evaluation_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("passed");
    QTest::addColumn<QString>("text");
    QTest::newRow("vendor and name")
        << "<MESSAGE><RESULT><RESPONSE><DATA><APPLICATION VENDOR=\"Acme\" NAME=\"Werkstatt\"/></DATA></RESPONSE>"
           "</RESULT></MESSAGE>"
        << true << "VENDOR=Acme  NAME=Werkstatt";
    QTest::newRow("name only") << "<MESSAGE><RESULT><RESPONSE><DATA><APPLICATION NAME=\"W\"/></DATA></RESPONSE>"
                                  "</RESULT></MESSAGE>"
                               << true << "ok  NAME=W";
    QTest::newRow("no application") << "<MESSAGE><RESULT><RESPONSE><DATA/></RESPONSE></RESULT></MESSAGE>" << true
                                    << "ok";
    QTest::newRow("exception") << "<MESSAGE><EXCEPTION><ERROR><CODE>42</CODE><TEXT>denied</TEXT></ERROR></EXCEPTION>"
                                  "</MESSAGE>"
                               << false << "CODE=42  ERROR=denied";
    QTest::newRow("not xml") << "Service Unavailable" << false << "Exception: Alive Test Fail";
    QTest::newRow("neither") << "<MESSAGE><RESULT/></MESSAGE>" << false << "Exception: Alive Test Fail";
}

void TestXmlAliveTest::Evaluation()
{
    QFETCH(QString, answer);
    QFETCH(bool, passed);
    QFETCH(QString, text);
    // The flag is preset to the opposite of the expected value, so the comparison proves that
    // Evaluate writes it rather than leaving it untouched.
    bool result = !passed;
    QCOMPARE(TAliveTest::Evaluate(answer, &result), text);
    QCOMPARE(result, passed);
}

void TestXmlAliveTest::PassedTestStoresTrimmedValues()
{
    FStub->Answer = "<MESSAGE><RESULT><RESPONSE><DATA><APPLICATION VENDOR=\"Acme\" NAME=\"DMS\"/></DATA></RESPONSE>"
                    "</RESULT></MESSAGE>";
    TAliveTestRunner runner(FEnv->JobEnv(pEcaros));
    QSignalSpy outcome(&runner, &TAliveTestRunner::Outcome);
    QSignalSpy accepted(&runner, &TAliveTestRunner::ConnectionAccepted);
    // Every entered field is padded with spaces, and the stored values below must come back
    // trimmed. Start returns true once a test has been started.
    QVERIFY(runner.Start({ " " + FStub->Url() + " ", " alice ", " pw ", " sub ", " api " }, false, false));
    // The request runs through the event loop, so the test waits up to five seconds for the single
    // Outcome emission.
    QVERIFY(outcome.wait(5000));
    QCOMPARE(outcome.first().at(0).toString(), QString("VENDOR=Acme  NAME=DMS"));
    QCOMPARE(outcome.first().at(1).toBool(), true);
    QCOMPARE(accepted.size(), 1);
    const TXmlConnection stored = Stored();
    QCOMPARE(stored.Url, FStub->Url());
    QCOMPARE(stored.Username, QString("alice"));
    QCOMPARE(stored.Password, QString("pw"));
    QCOMPARE(stored.SubSystemName, QString("sub"));
    QCOMPARE(stored.APIservice, QString("api"));
    // Only the fixed start and end of the request document are compared; the ID value between them
    // is not checked.
    const QByteArray body = FStub->Requests.first().Body;
    QVERIFY2(body.contains("<MESSAGE DTD=\"XMLMSG\" VERSION=\"1.3.0.2\"><COMMAND><REQUEST NAME=\"AliveTest\" DTD=\"\" "
                           "VERSION=\"\" ID=\""),
        body.constData());
    QVERIFY(body.contains("\"/></COMMAND>"));
    // The credentials in the Basic header are the trimmed ones: base64 of "alice:pw", not of "
    // alice : pw ".
    QCOMPARE(FStub->Requests.first().Headers.value("authorization"), "Basic " + QByteArray("alice:pw").toBase64());
}

void TestXmlAliveTest::FailedTestStoresNothing_data()
{
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<QString>("text");
    // The same refusal body serves both rows. It is only read when the stub is reachable;
    // otherwise the outcome text starts with "HTTP error".
    QTest::newRow("dms refuses") << true << "CODE=42  ERROR=denied";
    QTest::newRow("unreachable") << false << "HTTP error";
}

void TestXmlAliveTest::FailedTestStoresNothing()
{
    QFETCH(bool, reachable);
    QFETCH(QString, text);
    FStub->Answer = "<MESSAGE><EXCEPTION><ERROR><CODE>42</CODE><TEXT>denied</TEXT></ERROR></EXCEPTION></MESSAGE>";
    QString url = FStub->Url();
    if (!reachable) {
        // The probe only takes a free port. It is destroyed at the end of the block, so nothing
        // listens there any more when the runner connects.
        QTcpServer probe;
        QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
        url = QString("http://127.0.0.1:%1/dms").arg(probe.serverPort());
    }
    TAliveTestRunner runner(FEnv->JobEnv(pVaudisPro));
    QSignalSpy outcome(&runner, &TAliveTestRunner::Outcome);
    QVERIFY(runner.Start({ url, "bob", "pw2", {}, {} }, false, false));
    QVERIFY(outcome.wait(8000));
    QVERIFY2(outcome.first().at(0).toString().startsWith(text), qPrintable(outcome.first().at(0).toString()));
    QCOMPARE(outcome.first().at(1).toBool(), false);
    // After either kind of failure, the old values from init are still stored.
    QCOMPARE(Stored().Url, QString("http://127.0.0.1:1/old"));
    QCOMPARE(Stored().Username, QString("old"));
}

void TestXmlAliveTest::EmptyUrlStartsNothing()
{
    TAliveTestRunner runner(FEnv->JobEnv(pEcaros));
    // A URL made only of spaces trims to empty. Start then refuses, and no TAliveTest child object
    // is created.
    QVERIFY(!runner.Start({ "   ", "a", "b", {}, {} }, false, false));
    QCOMPARE(runner.findChildren<TAliveTest *>().size(), 0);
}

void TestXmlAliveTest::VaudisXDiagnostic_data()
{
    QTest::addColumn<bool>("diagnostic");
    QTest::addColumn<QString>("text");
    QTest::newRow("ok") << true << "Lifetest:ok";
    QTest::newRow("error") << false << "Lifetest:Fehler";
}

void TestXmlAliveTest::VaudisXDiagnostic()
{
    QFETCH(bool, diagnostic);
    QFETCH(QString, text);
    TAliveTestRunner runner(FEnv->JobEnv(pVaudisX));
    TXmlConnection asked;
    // For VaudisX the runner calls this diagnostic instead of sending HTTP. The callback records
    // what it was asked about and calls done at once with the row's verdict.
    runner.SetDiagnostic([diagnostic, &asked](const TXmlConnection &entered, std::function<void(bool)> done) {
        asked = entered;
        done(diagnostic);
    });
    QSignalSpy outcome(&runner, &TAliveTestRunner::Outcome);
    QVERIFY(runner.Start({ " https://vaudisx.invalid/api ", "app", "key", "sub", "svc" }, false, false));
    QVERIFY(outcome.wait(5000));
    QCOMPARE(outcome.first().at(0).toString(), text);
    // The diagnostic checks exactly what was entered, not what is stored.
    QCOMPARE(asked.Url, QString("https://vaudisx.invalid/api"));
    QCOMPARE(asked.Username, QString("app"));
    QCOMPARE(asked.Password, QString("key"));
    // The entered values are stored only when the diagnostic passes: APIservice becomes "svc" on
    // "ok" and stays empty on "Fehler".
    QCOMPARE(Stored().APIservice, diagnostic ? QString("svc") : QString());
    // The stub received nothing, so no HTTP request was made for VaudisX.
    QCOMPARE(FStub->Requests.size(), 0);
}

void TestXmlAliveTest::TestModeReadsAliveXml()
{
    // With the last Start argument true, the runner takes its answer from alive.xml in the
    // environment's path. The stub gets no request.
    QFile alive(FEnv->Path() + "/alive.xml");
    QVERIFY(alive.open(QIODevice::WriteOnly));
    alive.write("<MESSAGE><RESULT><RESPONSE><DATA><APPLICATION VENDOR=\"Test\"/></DATA></RESPONSE></RESULT></MESSAGE>");
    alive.close();
    TAliveTestRunner runner(FEnv->JobEnv(pEcaros));
    QSignalSpy outcome(&runner, &TAliveTestRunner::Outcome);
    QVERIFY(runner.Start({ FStub->Url(), {}, {}, {}, {} }, false, true));
    QVERIFY(outcome.wait(5000));
    QCOMPARE(outcome.first().at(0).toString(), QString("VENDOR=Test"));
    QCOMPARE(FStub->Requests.size(), 0);
}

void TestXmlAliveTest::DealerIdentificationOfExistingRowOnly()
{
    const TXmlDispensingStore store(FEnv->Connection());
    // SaveDealer trims the values: " DEU " is stored as "DEU". The apostrophe in "12'345" is kept
    // unchanged.
    QVERIFY(store.SaveDealer(3, { " DEU ", "200", "12'345", "V" }));
    const TDealerIdent saved = store.Dealer(3);
    QCOMPARE(saved.Country, QString("DEU"));
    QCOMPARE(saved.Dealer, QString("12'345"));
    QCOMPARE(saved.Brand, QString("V"));
    // Rows are created by the database module, not here.
    QVERIFY(store.SaveDealer(99, { "X", "Y", "Z", "B" }));
    QSqlQuery q(FEnv->Db());
    q.exec("SELECT COUNT(*) FROM T_KMX_XML WHERE KMX = 99");
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestXmlAliveTest)
#include "tst_XmlAliveTest.moc"
