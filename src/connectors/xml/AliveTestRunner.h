#pragma once

#include <functional>

#include <QObject>

#include "AliveTest.h"
#include "XmlConnection.h"
#include "XmlJobEnv.h"

// Runs alive tests for the entered connection values and takes them over only
// when a test passes: then they are stored in T_SETTING and announced.
class TAliveTestRunner : public QObject
{
    Q_OBJECT

public:
    TAliveTestRunner(const TXmlJobEnv &env, QObject *parent = nullptr);

    void SetDiagnostic(TAliveDiagnostic diagnostic) { FDiagnostic = std::move(diagnostic); }
    void SetSoftware(TSoftware software) { FEnv.Software = software; }
    // Starts a test with the entered values (trimmed). Returns false without a URL.
    bool Start(const TXmlConnection &entered, bool debug, bool test);

signals:
    // The outcome for the label and the button caption.
    void Outcome(const QString &Nachricht, bool Bestanden);
    // A passed test's values, now in effect.
    void ConnectionAccepted(const TXmlConnection &connection);

private:
    TXmlJobEnv FEnv;
    TAliveDiagnostic FDiagnostic;
};
