#include <csignal>

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ProcessHelpers.h"

// Runs the Watchdog from the folder that holds TarvexFile, with a data folder
// of the test's own, and kills the program by PID under it.
class TestWatchdog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restartsAKilledProgramAndNeverRunsTwo();
    void reportsNotRunningFromAFolderWithoutTheProgram();

private:
    QList<qint64> Programs() const;

    QTemporaryDir *FDir = nullptr;
    QProcess *FWatchdog = nullptr;
};

void TestWatchdog::init()
{
    FDir = new QTemporaryDir;
    FWatchdog = new QProcess;
    FWatchdog->setProcessEnvironment(TestProcess::EnvironmentFor(FDir->path()));
}

void TestWatchdog::cleanup()
{
    if (FWatchdog->state() != QProcess::NotRunning) {
        FWatchdog->kill();
        FWatchdog->waitForFinished(5000);
    }
    delete FWatchdog;
    // Programs the Watchdog started are ours too: end them by PID.
    for (qint64 pid : Programs())
        ::kill(static_cast<pid_t>(pid), SIGKILL);
    delete FDir;
}

QList<qint64> TestWatchdog::Programs() const { return TestProcess::Ours(QStringLiteral("TarvexFile"), FDir->path()); }

void TestWatchdog::restartsAKilledProgramAndNeverRunsTwo()
{
    FWatchdog->setWorkingDirectory(TestProcess::BinDir());
    FWatchdog->start(TestProcess::BinDir() + QStringLiteral("/Watchdog"), {});
    QVERIFY(FWatchdog->waitForStarted(10000));
    // The process list is live: every check works on one snapshot of it, or
    // a copy ending between two reads leaves an empty list to index.
    QList<qint64> programs;
    QTRY_COMPARE_WITH_TIMEOUT((programs = Programs()).size(), 1, 20000);
    const qint64 firstPid = programs.first();

    // Several rounds with the program running: still exactly one copy.
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += FWatchdog->readAllStandardOutput()).contains("TarvexFile is running"), 10000);
    QCOMPARE(Programs().size(), 1);

    QCOMPARE(::kill(static_cast<pid_t>(firstPid), SIGKILL), 0);
    QTRY_VERIFY_WITH_TIMEOUT((programs = Programs()).size() == 1 && programs.first() != firstPid, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(
        (output += FWatchdog->readAllStandardOutput()).count("TarvexFile is NOT running. Try to start...") == 2, 10000);
    QCOMPARE(Programs().size(), 1);
}

void TestWatchdog::reportsNotRunningFromAFolderWithoutTheProgram()
{
    QTemporaryDir empty;
    FWatchdog->setWorkingDirectory(empty.path());
    FWatchdog->start(TestProcess::BinDir() + QStringLiteral("/Watchdog"), {});
    QVERIFY(FWatchdog->waitForStarted(10000));
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += FWatchdog->readAllStandardOutput()).count("NOT running") >= 2, 10000);
    QVERIFY(output.startsWith("Start Watchdog. FullProcessName=" + empty.path().toLocal8Bit() + "/TarvexFile\n"));
    QVERIFY(Programs().isEmpty());
}

QTEST_GUILESS_MAIN(TestWatchdog)
#include "tst_watchdog.moc"
