#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

#include "KmxBus.h"
#include "ProcessHelpers.h"
#include "TarvexInstance.h"

// The daily restart starts the new copy while the ending one still holds the
// single-instance lock. Without a Watchdog to step in, the new copy must wait
// for the old copy's process (named by its id) and the lock instead of
// ending, and take over the bus once the old copy is gone; any other second
// copy still ends at once. A new copy that gives up says so in error.ini and
// the log.
class TestDailyRestart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restartCopyWaitsForTheLockAndTakesOver();
    void restartCopyGivingUpIsRecorded();

private:
    std::unique_ptr<TTarvexInstance> FProgram;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<QProcess> FNewCopy;
};

void TestDailyRestart::init()
{
    FProgram = std::make_unique<TTarvexInstance>();
    QVERIFY2(FProgram->Setup(), qPrintable(FProgram->ErrorText()));
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    QVERIFY(FProgram->Configure(FBus->SlavePath(), 0));
}

void TestDailyRestart::cleanup()
{
    if (FNewCopy && FNewCopy->state() != QProcess::NotRunning) {
        ::kill(static_cast<pid_t>(FNewCopy->processId()), SIGTERM);
        if (!FNewCopy->waitForFinished(20000)) {
            FNewCopy->kill();
            FNewCopy->waitForFinished(5000);
        }
    }
    FNewCopy.reset();
    FProgram.reset();
    FBus.reset();
}

void TestDailyRestart::restartCopyWaitsForTheLockAndTakesOver()
{
    QVERIFY2(FProgram->Start(), qPrintable(FProgram->ErrorText()));
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 1, 20000);

    // A plain second copy ends at once and leaves the running one alone.
    QProcess second;
    second.setProcessEnvironment(TestProcess::EnvironmentFor(FProgram->Root()));
    second.start(TestProcess::ProgramUnderTest(), {});
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    QVERIFY(FProgram->IsRunning());

    // The restart's copy waits for the lock ...
    FNewCopy = std::make_unique<QProcess>();
    FNewCopy->setProcessEnvironment(TestProcess::EnvironmentFor(FProgram->Root()));
    FNewCopy->setStandardOutputFile(QProcess::nullDevice());
    FNewCopy->start(TestProcess::ProgramUnderTest(),
        { QStringLiteral("-newinstance"), QStringLiteral("-oldpid"), QString::number(FProgram->Pid()) });
    QVERIFY(FNewCopy->waitForStarted(10000));
    QVERIFY(!FNewCopy->waitForFinished(1000));

    // ... and takes over the bus when the old copy is gone.
    QVERIFY(FProgram->Stop());
    FBus->ClearReceived();
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 1, 30000);
    QCOMPARE(FNewCopy->state(), QProcess::Running);
}

void TestDailyRestart::restartCopyGivingUpIsRecorded()
{
    QFile settings(FProgram->ProgramData() + QStringLiteral("/settings.txt"));
    QVERIFY(settings.open(QIODevice::Append));
    settings.write("Logger.Active|2|-1\r\n");
    settings.close();
    QVERIFY(FProgram->Ini().WriteString("Restart", "OldCopyWait", "1"));
    QVERIFY2(FProgram->Start(), qPrintable(FProgram->ErrorText()));
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 1, 20000);

    // The old copy does not end: the new one gives up after its wait.
    QProcess newCopy;
    newCopy.setProcessEnvironment(TestProcess::EnvironmentFor(FProgram->Root()));
    newCopy.setStandardOutputFile(QProcess::nullDevice());
    newCopy.start(TestProcess::ProgramUnderTest(),
        { QStringLiteral("-newinstance"), QStringLiteral("-oldpid"), QString::number(FProgram->Pid()) });
    QVERIFY(newCopy.waitForFinished(20000));
    QCOMPARE(newCopy.exitCode(), 1);
    QVERIFY(FProgram->IsRunning());

    const QString expected =
        QStringLiteral("restart: the old copy (process %1) still runs after 1 s").arg(FProgram->Pid());
    QVERIFY2(FProgram->Errors().join(QLatin1Char('|')).contains(expected), qPrintable(FProgram->Errors().join('|')));
    QByteArray log;
    for (const QFileInfo &file : QDir(FProgram->ProgramData() + QStringLiteral("/log")).entryInfoList(QDir::Files)) {
        QFile f(file.filePath());
        if (f.open(QIODevice::ReadOnly))
            log += f.readAll();
    }
    QVERIFY2(log.contains(expected.toUtf8()), log.constData());
}

QTEST_GUILESS_MAIN(TestDailyRestart)
#include "tst_DailyRestart.moc"
