/*
 * Runs one alive test against a connection and reports the result once. StartAliveTest stores the
 * connection data and queues Run. For VaudisX, Run hands the connection to a diagnostic callback.
 * In test mode it reads a stored answer file; otherwise it posts an AliveTest request document
 * through TXmlExchange. Answers are judged by Evaluate, and the outcomes end in Deliver, which
 * emits GetAliveTestResult and schedules the object's deletion, so each instance serves a single
 * test.
 */
#include "AliveTest.h"

#include <QDateTime>
#include <QFile>
#include <QPointer>

#include "AppContext.h"
#include "ConnectorMonitor.h"
#include "XmlAnswer.h"
#include "XmlExchange.h"
#include "XmlRequestDocument.h"

TAliveTest::TAliveTest(const TXmlJobEnv &env, bool debug, bool test, QObject *parent)
    : QObject(parent)
    , FEnv(env)
    , FMonitor(new TConnectorMonitor(env.Context.Output(), debug))
    , FTest(test)
{
}

// The monitor is created in the constructor and deleted here.
TAliveTest::~TAliveTest() { delete FMonitor; }

void TAliveTest::StartAliveTest(const QString &Url, const QString &Username, const QString &Passwort,
    const QString &pAPIService, const QString &pSubSystemName)
{
    FUrl = Url;
    FUsername = Username;
    FPassword = Passwort;
    FAPIService = pAPIService;
    FSubSystemName = pSubSystemName;
    // The result is reset so that a path that never reaches Evaluate reports false.
    FAliveTestBestanden = false;
    // Run is queued so that even an immediate failure is emitted after the caller has had the
    // chance to connect GetAliveTestResult.
    QMetaObject::invokeMethod(this, &TAliveTest::Run, Qt::QueuedConnection);
}

void TAliveTest::Run()
{
    if (FEnv.Software == pVaudisX) {
        // The QPointer makes a late verdict do nothing once the test object has been deleted.
        const auto verdict = [job = QPointer<TAliveTest>(this)](bool ok) {
            if (!job)
                return;
            job->FAliveTestBestanden = ok;
            job->FNachricht = ok ? QStringLiteral("Lifetest:ok") : QStringLiteral("Lifetest:Fehler");
            job->Deliver();
        };
        // Without a diagnostic callback, a VaudisX test is reported as failed.
        if (!FDiagnostic) {
            verdict(false);
            return;
        }
        FDiagnostic(TXmlConnection { FUrl, FUsername, FPassword, FSubSystemName, FAPIService }, verdict);
        return;
    }
    TXmlRequestDocument document(QStringLiteral("AliveTest"), QString(), QString(), QDateTime::currentDateTime());
    FMonitor->ShowDebug(document.ToText());
    FNachricht = QStringLiteral("SendAliveTestToUrl");
    if (FTest) {
        // Test mode answers from alive.xml in the test folder instead of the network.
        QFile file(FEnv.TestAnswerFolder + QStringLiteral("/alive.xml"));
        if (!file.open(QIODevice::ReadOnly)) {
            FNachricht = QStringLiteral("alive.xml: ") + file.errorString();
            Deliver();
            return;
        }
        OnAnswer(TXmlExchange::PrepareAnswer(TXmlAnswer::DecodeBody(file.readAll())));
        return;
    }
    auto *exchange = new TXmlExchange(this);
    connect(exchange, &TXmlExchange::Answered, this, &TAliveTest::OnAnswer);
    connect(exchange, &TXmlExchange::Failed, this, [this](const QString &error) {
        FNachricht = error;
        FMonitor->ShowAlways(error);
        Deliver();
    });
    exchange->Post(FEnv.Network, FUrl, FUsername, FPassword, document.ToBytes(), FEnv.TimeoutMs);
}

// With a DATA node the test passes, and the text is built from the attributes found: "VENDOR=V
// NAME=N", or "ok  NAME=N" when VENDOR is missing. Otherwise an ERROR node gives "CODE=7
// ERROR=text", or "Exception: Alive Test Fail  ERROR=text" without a CODE.
QString TAliveTest::Evaluate(const QString &text, bool *passed)
{
    TXmlAnswer answer;
    answer.Parse(text);
    const pugi::xml_node data = answer.FirstNode("/MESSAGE/RESULT/RESPONSE/DATA");
    bool exists = false;
    if (data) {
        *passed = true;
        QString result = QStringLiteral("ok");
        const QString vendor = TXmlAnswer::PathValue(data, "APPLICATION/@VENDOR", &exists);
        if (exists)
            result = QStringLiteral("VENDOR=") + vendor;
        const QString name = TXmlAnswer::PathValue(data, "APPLICATION/@NAME", &exists);
        if (exists)
            result = (result + QStringLiteral("  NAME=") + name).trimmed();
        return result;
    }
    *passed = false;
    const pugi::xml_node error = answer.FirstNode("/MESSAGE/EXCEPTION/ERROR");
    if (!error)
        return QStringLiteral("Exception: Alive Test Fail");
    QString result = QStringLiteral("Exception: Alive Test Fail");
    const QString code = TXmlAnswer::ChildText(error, "CODE", &exists);
    if (exists)
        result = QStringLiteral("CODE=") + code;
    const QString message = TXmlAnswer::ChildText(error, "TEXT", &exists);
    if (exists)
        result = (result + QStringLiteral("  ERROR=") + message).trimmed();
    return result;
}

void TAliveTest::OnAnswer(const QString &text)
{
    FMonitor->ShowDebug(text);
    FNachricht = Evaluate(text, &FAliveTestBestanden);
    Deliver();
}

void TAliveTest::Deliver()
{
    emit GetAliveTestResult(FNachricht, FAliveTestBestanden);
    // deleteLater lets the receivers of the signal finish before the object goes away at the next
    // turn of the event loop.
    deleteLater();
}
