/*
 * Runs the program as separate processes that share one temporary data folder, and checks
 * single-instance behaviour only through what can be seen from outside: exit status, exit code and
 * the log files. init gives each test a fresh folder holding a settings file, and cleanup removes
 * it again. Start launches a copy and records it in FProcesses so cleanup can kill and delete it.
 * WaitForLock polls the log until the start line appears. The three tests cover a second copy that
 * quits at once without logging, a terminated copy that shuts down normally, and a killed copy
 * whose lock the next copy takes over.
 */
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "ProcessHelpers.h"

// Starts TarvexFile as a process with its own data folder and watches only
// its external effects: the lock, the exit code, the log.
class TestSingleInstance : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void secondCopyEndsSilentlyAndFirstKeepsRunning();
    void terminationSignalClosesInOrder();
    void lockOfAKilledCopyIsTakenOver();

private:
    QProcess *Start();
    bool WaitForLock(QProcess *process);
    QString LogText() const;

    QTemporaryDir *FDir = nullptr;
    QString FDataFolder;
    QList<QProcess *> FProcesses;
};

void TestSingleInstance::init()
{
    // A new temporary directory per test, deleted in cleanup, so no test sees another's lock, log
    // or settings.
    FDir = new QTemporaryDir;
    FDataFolder = FDir->filePath(QStringLiteral("PC Tarvex File 3"));
    QVERIFY(QDir().mkpath(FDataFolder));
    QFile settings(FDataFolder + QStringLiteral("/settings.txt"));
    QVERIFY(settings.open(QIODevice::WriteOnly));
    // Written before any process starts, so every copy in a test reads the same settings file.
    settings.write("Logger.Active|2|-1\r\n");
}

void TestSingleInstance::cleanup()
{
    // Copies still running, for example after a failed check, are killed before deletion so none
    // outlives the test.
    for (QProcess *p : std::as_const(FProcesses)) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
        delete p;
    }
    FProcesses.clear();
    delete FDir;
}

QProcess *TestSingleInstance::Start()
{
    auto *p = new QProcess;
    // Recorded before start, so cleanup also deletes a process that failed to launch.
    FProcesses.append(p);
    // The environment names the temporary root, while the log and settings are expected in the
    // subfolder that init created below it.
    p->setProcessEnvironment(TestProcess::EnvironmentFor(FDir->path()));
    p->setWorkingDirectory(TestProcess::BinDir());
    // The program's stderr shows up in the test output; stdout stays in the unread process buffer.
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start(TestProcess::BinDir() + QStringLiteral("/TarvexFile"), {});
    return p;
}

bool TestSingleInstance::WaitForLock(QProcess *process)
{
    if (!process->waitForStarted(10000))
        return false;
    // The log line "start  version" is written once the window is created,
    // after the lock was taken.
    QDeadlineTimer deadline(20000);
    // qWait keeps the event loop running between reads, so the wait lasts up to 20 s in 50 ms
    // steps.
    while (!LogText().contains(QStringLiteral("start  version: 4.3.27.d84o09v")) && !deadline.hasExpired())
        QTest::qWait(50);
    // Fails if the line never came, or if the process had already exited after writing it.
    return !deadline.hasExpired() && process->state() == QProcess::Running;
}

QString TestSingleInstance::LogText() const
{
    QString text;
    const QDir logDir(FDataFolder + QStringLiteral("/log"));
    // All files matching *_log.txt are joined in name order; a missing log folder gives an empty
    // string.
    for (const QString &name : logDir.entryList({ QStringLiteral("*_log.txt") })) {
        QFile f(logDir.filePath(name));
        if (f.open(QIODevice::ReadOnly))
            text += QString::fromUtf8(f.readAll());
    }
    return text;
}

void TestSingleInstance::secondCopyEndsSilentlyAndFirstKeepsRunning()
{
    QProcess *first = Start();
    QVERIFY(WaitForLock(first));
    // A snapshot, so that comparing against it later proves the second copy wrote nothing to the
    // log.
    const QString logBefore = LogText();

    QProcess *second = Start();
    QVERIFY(second->waitForFinished(10000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);
    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(LogText(), logBefore);
}

void TestSingleInstance::terminationSignalClosesInOrder()
{
    QProcess *first = Start();
    QVERIFY(WaitForLock(first));
    // On Unix this sends SIGTERM, and NormalExit below holds only if the program handles the
    // signal rather than being ended by it.
    first->terminate();
    QVERIFY(first->waitForFinished(15000));
    QCOMPARE(first->exitStatus(), QProcess::NormalExit);
    QVERIFY(LogText().contains(QStringLiteral("| Info | exit")));
    QVERIFY(QFile::exists(FDataFolder + QStringLiteral("/settings.txt")));
}

void TestSingleInstance::lockOfAKilledCopyIsTakenOver()
{
    QProcess *first = Start();
    QVERIFY(WaitForLock(first));
    // SIGKILL gives the copy no chance to clean up, so its lock is left behind for the next copy.
    first->kill();
    QVERIFY(first->waitForFinished(5000));
    QProcess *next = Start();
    QVERIFY(next->waitForStarted(10000));
    // Two start lines means the first copy's line plus the new copy's; the check retries for up to
    // 20 s.
    QTRY_COMPARE_WITH_TIMEOUT(LogText().count(QStringLiteral("start  version")), 2, 20000);
    QCOMPARE(next->state(), QProcess::Running);
}

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
