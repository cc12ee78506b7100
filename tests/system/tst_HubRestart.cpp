#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include "DailyRestart.h"
#include "DatabaseBackup.h"
#include "HubRig.h"
#include "ProgramLifecycle.h"

// The daily restart and the daily backup both come shortly after midnight.
// The ending copy must not wait without bound for a running backup (the new
// copy waits for it), must leave the Watchdog running (it starts the program
// should the new copy not come up) and must tell the new copy which process
// to wait for; every step is in the log.
class TestHubRestart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void restartTickWithABackupRunning();
    void restartTickWithARestoreThatHangs();
    void tickBeforeMidnightOnlyChecks();

private:
    QByteArray Log() const;

    std::unique_ptr<THubRig> FRig;
    QString FProgram;
    QStringList FArguments;
    int FLaunches = 0;
    bool FBackupRunningAtLaunch = false;
    QString FPipe;
};

void TestHubRestart::init()
{
    FRig = std::make_unique<THubRig>();
    QVERIFY(FRig->Setup(QString(), 0));
    // The log is on, as in an installation that keeps one.
    QFile settings(FRig->Folder().ProgramData() + QStringLiteral("/settings.txt"));
    QVERIFY(settings.open(QIODevice::Append));
    settings.write("Logger.Active|2|-1\r\n");
    settings.close();
    FLaunches = 0;
    THub &hub = FRig->Create();
    hub.Lifecycle().SetLauncher([this, &hub](const QString &program, const QStringList &arguments) {
        ++FLaunches;
        FProgram = program;
        FArguments = arguments;
        FBackupRunningAtLaunch = hub.Backup().Busy();
        return true;
    });
    QVERIFY(FRig->Start());
}

void TestHubRestart::cleanup()
{
    // A restore still reading its pipe gets the end of its script and ends.
    if (!FPipe.isEmpty()) {
        const int fd = ::open(QFile::encodeName(FPipe).constData(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            ::close(fd);
        FPipe.clear();
    }
    FRig.reset();
}

QByteArray TestHubRestart::Log() const
{
    FRig->Context().Logger().Save();
    QFile log(FRig->Context().Logger().CurrentFileName());
    return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
}

void TestHubRestart::restartTickWithABackupRunning()
{
    THub &hub = FRig->Hub();
    QSignalSpy quit(&hub.Lifecycle(), &TProgramLifecycle::QuitRequested);
    hub.Lifecycle().DailyRestart().SetClock([] { return QDateTime(QDate(2026, 3, 31), QTime(0, 20)); });

    // The daily backup starts with the restart's tick; whether it is still
    // running when the restart comes depends on the machine, the outcome must
    // not.
    const QString file = FRig->Folder().Root() + QStringLiteral("/night.bk");
    hub.Lifecycle().DailyRestart().Tick();
    QVERIFY(hub.Backup().DatabaseBackup(file, true));
    QVERIFY(quit.wait(TDatabaseBackup::END_LIMIT.count() + 10000));

    QCOMPARE(FLaunches, 1);
    QCOMPARE(FProgram, QCoreApplication::applicationFilePath());
    QCOMPARE(FArguments,
        QStringList({ QStringLiteral("-newinstance"), QStringLiteral("-oldpid"),
            QString::number(QCoreApplication::applicationPid()) }));
    // The backup was finished or cancelled before the new copy started; a
    // cancelled one leaves no file that could pass for a backup.
    QVERIFY(!FBackupRunningAtLaunch);
    if (QFile::exists(file)) {
        QFile backup(file);
        QVERIFY(backup.open(QIODevice::ReadOnly));
        QVERIFY(backup.readAll().endsWith("COMMIT;\n"));
    }

    const QByteArray log = Log();
    QVERIFY2(log.contains("TimerRestartAppTimer RESTART NowStr=20260331 LastStr=20260330"), log.constData());
    QVERIFY(log.contains("restart: ending this copy (process "));
    QVERIFY(log.contains("restart: new copy started"));
    QVERIFY2(!log.contains("ending the Watchdog"), log.constData());
}

// A restore whose script never comes (a share that hangs) cannot be waited
// for: the ending copy gives it its limit, says so and goes on, so the new copy
// is started and the old one ends.
void TestHubRestart::restartTickWithARestoreThatHangs()
{
    THub &hub = FRig->Hub();
    QSignalSpy quit(&hub.Lifecycle(), &TProgramLifecycle::QuitRequested);
    hub.Lifecycle().DailyRestart().SetClock([] { return QDateTime(QDate(2026, 3, 31), QTime(0, 20)); });

    FPipe = FRig->Folder().Root() + QStringLiteral("/hanging.bk");
    QCOMPARE(::mkfifo(QFile::encodeName(FPipe).constData(), 0600), 0);
    QVERIFY(hub.Backup().Restore(FPipe));
    hub.Lifecycle().DailyRestart().Tick();
    QVERIFY(quit.wait(TProgramLifecycle::RESTART_BACKUP_LIMIT.count() + 10000));

    QCOMPARE(FLaunches, 1);
    QCOMPARE(FArguments.value(2), QString::number(QCoreApplication::applicationPid()));
    QVERIFY(!FBackupRunningAtLaunch);
    const QByteArray log = Log();
    QVERIFY(log.contains("restart: a backup or restore is running"));
    QVERIFY(log.contains("restart: the backup or restore still runs; this copy ends without it"));
    QVERIFY(log.contains("restart: new copy started"));
    QVERIFY2(!log.contains("ending the Watchdog"), log.constData());
    QVERIFY(FRig->Folder().Errors().join(QLatin1Char('|')).contains(QStringLiteral("did not end within")));
}

void TestHubRestart::tickBeforeMidnightOnlyChecks()
{
    THub &hub = FRig->Hub();
    QSignalSpy quit(&hub.Lifecycle(), &TProgramLifecycle::QuitRequested);
    hub.Lifecycle().DailyRestart().SetClock([] { return QDateTime(QDate(2026, 3, 31), QTime(0, 40)); });
    hub.Lifecycle().DailyRestart().Tick();
    QVERIFY(!quit.wait(1000));
    QCOMPARE(FLaunches, 0);
    QVERIFY(Log().contains("TimerRestartAppTimer just check NowStr=20260331 LastStr=20260331"));
}

QTEST_GUILESS_MAIN(TestHubRestart)
#include "tst_HubRestart.moc"
