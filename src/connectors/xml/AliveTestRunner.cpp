/*
 * Trims the entered values and runs a self-deleting TAliveTest with them and the runner's
 * diagnostic. A passed verdict first stores the values in the settings row, then announces them.
 * Every verdict is then forwarded as Outcome.
 */
#include "AliveTestRunner.h"

#include "AliveTest.h"
#include "AppContext.h"
#include "SettingStore.h"

TAliveTestRunner::TAliveTestRunner(const TXmlJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

bool TAliveTestRunner::Start(const TXmlConnection &entered, bool debug, bool test)
{
    const TXmlConnection values = entered.Trimmed();
    if (values.Url.isEmpty())
        return false;
    auto *job = new TAliveTest(FEnv, debug, test, this);
    job->SetDiagnostic(FDiagnostic);
    // The lambda holds the trimmed copy, so the values stored are exactly those tested.
    connect(job, &TAliveTest::GetAliveTestResult, this, [this, values](const QString &text, bool passed) {
        if (passed) {
            QString error;
            // A failed store is only logged; the values are still announced.
            if (!TSettingStore(FEnv.ConnectionName).Update([&values](TSettingRow &row) { values.ToRow(row); }, &error))
                FEnv.Context.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
            emit ConnectionAccepted(values);
        }
        emit Outcome(text, passed);
    });
    job->StartAliveTest(values.Url, values.Username, values.Password, values.APIservice, values.SubSystemName);
    return true;
}
