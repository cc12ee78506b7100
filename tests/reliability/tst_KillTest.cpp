#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTest>

#include "LoadScenario.h"
#include "SanitizerBuild.h"
#include "TarvexInstance.h"

// TarvexFile killed without warning while it stores dispensings under load,
// and started again, as a power cut or a crash would do it. What a peer saw
// acknowledged must be in file.db exactly once, and the file must be sound.
class TestKill : public QObject
{
    Q_OBJECT

private slots:
    void AcknowledgedRecordsSurviveKills();
};

void TestKill::AcknowledgedRecordsSurviveKills()
{
    constexpr int KILLS = 5;
    TLoadVolume volume = TLoadVolume::FromEnvironment();
    TLoadScenario scenario(volume);
    QVERIFY2(scenario.Prepare(), qPrintable(scenario.ErrorText()));
    TTarvexInstance &program = scenario.Program();
    QVERIFY2(program.Start(), qPrintable(program.ErrorText()));
    QVERIFY2(scenario.StartPeers(), qPrintable(scenario.ErrorText()));

    // The seed is printed so that a failing run can be repeated.
    quint32 seed = static_cast<quint32>(qEnvironmentVariableIntValue("TARVEX_KILL_SEED"));
    if (seed == 0)
        seed = QRandomGenerator::global()->generate();
    QRandomGenerator random(seed);
    qInfo("kill: seed %u (TARVEX_KILL_SEED)", seed);
    const int expected = scenario.ExpectedRecords();
    for (int kill = 0; kill < KILLS; ++kill) {
        // Kill somewhere in the run: after a random share of the records
        // has been acknowledged since the last start.
        const int target = std::min(expected - 1,
            scenario.AcknowledgedRecords() + 1 + static_cast<int>(random.bounded(expected / (KILLS * 2) + 1)));
        QTRY_VERIFY_WITH_TIMEOUT(
            scenario.AcknowledgedRecords() >= target || scenario.PeersDone(), 30000 * SANITIZER_SLOWDOWN);
        if (scenario.PeersDone())
            break;
        program.Kill();
        QVERIFY(!program.IsRunning());
        qInfo("kill %d at %d acknowledged records", kill + 1, scenario.AcknowledgedRecords());
        QVERIFY2(program.Start(), qPrintable(program.ErrorText()));
    }
    // No wait for an answer to every packet here: a packet that reached a
    // killed program is never answered, its repetition is.
    QTRY_VERIFY_WITH_TIMEOUT(scenario.PeersDone(), 80000 * SANITIZER_SLOWDOWN);
    QVERIFY(program.Stop());

    const QStringList faults = scenario.Verify(false);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QLatin1Char('\n'))));
    QCOMPARE(scenario.AcknowledgedRecords(), expected);
    QCOMPARE(program.Rows().size(), expected);
    QCOMPARE(program.IntegrityCheck(), QStringLiteral("ok"));
}

QTEST_GUILESS_MAIN(TestKill)
#include "tst_KillTest.moc"
