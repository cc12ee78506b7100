#include <QElapsedTimer>
#include <QTest>

#include "LoadScenario.h"
#include "SanitizerBuild.h"
#include "TarvexInstance.h"

// TarvexFile as a process under the traffic of a full installation: 36
// controllers on the bus and a fleet of LAN units asking for releases and
// reporting finished dispensings as fast as the server answers. Every
// finished dispensing must end as exactly one row and one acknowledgement,
// and the program must not grow without bound.
class TestLoad : public QObject
{
    Q_OBJECT

private slots:
    void EveryDispensingOneRowOneAcknowledgement();
};

void TestLoad::EveryDispensingOneRowOneAcknowledgement()
{
    const TLoadVolume volume = TLoadVolume::FromEnvironment();
    TLoadScenario scenario(volume);
    QVERIFY2(scenario.Prepare(), qPrintable(scenario.ErrorText()));
    TTarvexInstance &program = scenario.Program();
    QVERIFY2(program.Start(), qPrintable(program.ErrorText()));
    QVERIFY2(scenario.StartPeers(), qPrintable(scenario.ErrorText()));

    QElapsedTimer clock;
    clock.start();
    // The resident set once the program has handled its first records and
    // built its caches and statements.
    QTRY_VERIFY_WITH_TIMEOUT(scenario.AcknowledgedRecords() >= 10, 30000 * SANITIZER_SLOWDOWN);
    const qint64 rssStart = program.RssKb();
    QVERIFY(rssStart > 0);

    QTRY_VERIFY_WITH_TIMEOUT(scenario.PeersDone(), 80000 * SANITIZER_SLOWDOWN);
    // The last acknowledgements go out paced, one short connection each; on a
    // loaded machine draining them took longer than 10 s. A lost one still
    // never arrives.
    QTRY_VERIFY_WITH_TIMEOUT(scenario.AcknowledgementsSettled(), 30000 * SANITIZER_SLOWDOWN);
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    const qint64 rssEnd = program.RssKb();
    QVERIFY(program.IsRunning());

    const int records = scenario.AcknowledgedRecords();
    qInfo("load: %d units x %d, %d controllers x %d", volume.Units, volume.UnitRounds, volume.Controllers,
        volume.BusRounds);
    qInfo("load: %d records acknowledged in %.1f s = %.1f records/s; %d acknowledgements, %d unit repeats", records,
        seconds, records / seconds, scenario.Acknowledgements(), scenario.UnitRepeats());
    qInfo("load: VmRSS %lld kB after the first records, %lld kB at the end", rssStart, rssEnd);

    QCOMPARE(records, scenario.ExpectedRecords());
    QVERIFY(program.Stop());
    const QStringList faults = scenario.Verify(true);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.mid(0, 20).join(QLatin1Char('\n'))));
    QCOMPARE(program.Rows().size(), scenario.ExpectedRecords());
    QCOMPARE(program.IntegrityCheck(), QStringLiteral("ok"));
    // A generous bound: leaks of a few bytes per record do not show at this
    // volume, but a buffer or a socket kept per packet does.
    if (!ADDRESS_SANITIZER_BUILD)
        QVERIFY2(rssEnd - rssStart < 64 * 1024, qPrintable(QStringLiteral("%1 kB -> %2 kB").arg(rssStart).arg(rssEnd)));
}

QTEST_GUILESS_MAIN(TestLoad)
#include "tst_LoadTest.moc"
