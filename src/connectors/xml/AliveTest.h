#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "XmlConnection.h"
#include "XmlJobEnv.h"

class TConnectorMonitor;

// The VaudisX diagnostic behind the alive test: checks exactly the entered
// values and reports the verdict once, asynchronously.
using TAliveDiagnostic = std::function<void(const TXmlConnection &entered, std::function<void(bool ok)> done)>;

// Checks the entered web-service connection with an AliveTest request (or,
// for VaudisX, its diagnostic). The outcome arrives through
// GetAliveTestResult on the main thread. Deletes itself when done.
class TAliveTest : public QObject
{
    Q_OBJECT

public:
    TAliveTest(const TXmlJobEnv &env, bool debug, bool test, QObject *parent = nullptr);
    ~TAliveTest() override;

    // The VaudisX diagnostic, provided by the VaudisX connector.
    void SetDiagnostic(TAliveDiagnostic diagnostic) { FDiagnostic = std::move(diagnostic); }

    void StartAliveTest(const QString &Url, const QString &Username, const QString &Passwort,
        const QString &pAPIService, const QString &pSubSystemName);

    // The outcome text and verdict of an answer.
    static QString Evaluate(const QString &answer, bool *passed);

signals:
    void GetAliveTestResult(const QString &Nachricht, bool Bestanden);

private:
    void Run();
    void OnAnswer(const QString &text);
    void Deliver();

    TXmlJobEnv FEnv;
    TConnectorMonitor *FMonitor = nullptr;
    bool FTest;
    TAliveDiagnostic FDiagnostic;
    QString FUrl, FUsername, FPassword, FAPIService, FSubSystemName;
    QString FNachricht;
    bool FAliveTestBestanden = false;
};
