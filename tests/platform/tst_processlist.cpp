/*
 * Exercises process lookup by name and by path, the single-instance guard and the data-folder
 * lookup with Qt Test. The data-driven rows pin how ProcessNameMatches compares a running
 * executable with a wanted name. The other process tests run real processes, the test binary
 * itself and two copies of sleep, and check FindProcesses, IsProcessRunning and KillProcess
 * against them. The guard and environment tests start no processes, but the environment test
 * changes variables of the test process.
 */
#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "DataFolder.h"
#include "ProcessList.h"
#include "SingleInstance.h"

class TestProcessList : public QObject
{
    Q_OBJECT

private slots:
    void nameMatching_data();
    void nameMatching();
    void findsItsOwnProcess();
    void pathOnlyFindsTheCopyOfThatFolder();
    void singleInstanceGuardInOneFolder();
    void dataFolderFollowsEnvironment();
};

void TestProcessList::nameMatching_data()
{
    // Each row gives the path of a running executable, the name searched for, and whether the two
    // are expected to match.
    QTest::addColumn<QString>("executable");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("matches");
    // A wanted name ending in .exe must still find a binary that has no suffix, so the test
    // expects the suffix to be ignored.
    QTest::newRow("windows name finds linux binary") << "/opt/tarvex/TarvexFile"
                                                     << "TarvexFile.exe" << true;
    QTest::newRow("other letter case") << "/opt/tarvex/tarvexfile"
                                       << "TarvexFile.exe" << true;
    QTest::newRow("exe on both sides") << "C:/Tarvex/TARVEXFILE.EXE"
                                       << "TarvexFile.exe" << true;
    QTest::newRow("full path given") << "/opt/tarvex/TarvexFile"
                                     << "/opt/tarvex/TarvexFile" << true;
    // Matching is on the whole file name: a longer name that only starts with the wanted one must
    // not match.
    QTest::newRow("prefix is not enough") << "/opt/tarvex/TarvexFileOld"
                                          << "TarvexFile.exe" << false;
    // Only the last path component counts; a folder named like the program is not a match.
    QTest::newRow("folder name does not count") << "/opt/TarvexFile/Watchdog"
                                                << "TarvexFile.exe" << false;
    // An empty executable path matches no name.
    QTest::newRow("empty") << ""
                           << "TarvexFile.exe" << false;
}

void TestProcessList::nameMatching()
{
    QFETCH(QString, executable);
    QFETCH(QString, name);
    QFETCH(bool, matches);
    QCOMPARE(ProcessNameMatches(executable, name), matches);
}

void TestProcessList::findsItsOwnProcess()
{
    const QString self = QCoreApplication::applicationFilePath();
    // Upper-casing and appending .EXE checks that the lookup of the running test binary ignores
    // letter case and the suffix, as the name rows expect.
    const QString upperWithExe = QFileInfo(self).fileName().toUpper() + QStringLiteral(".EXE");
    QVERIFY(FindProcesses(upperWithExe).contains(QCoreApplication::applicationPid()));
    QVERIFY(IsProcessRunning(upperWithExe));
    // A name that no process has gives false.
    QVERIFY(!IsProcessRunning(QStringLiteral("NoSuchProgramHere.exe")));
    // Killing by name never ends the caller itself.
    QVERIFY(!KillProcess(upperWithExe) || FindProcesses(upperWithExe).contains(QCoreApplication::applicationPid()));
}

void TestProcessList::pathOnlyFindsTheCopyOfThatFolder()
{
    // Two installations of the same program (and a system daemon of the same
    // name would be a third): ending one by its path leaves the other alone.
    QTemporaryDir mine;
    QTemporaryDir other;
    // sleep serves as a long-running program that can be copied under another name; the test fails
    // when no sleep is found on the PATH.
    const QString sleep = QStandardPaths::findExecutable(QStringLiteral("sleep"));
    QVERIFY(!sleep.isEmpty());
    // Canonical paths give FindProcesses and KillProcess the resolved location of each copy, even
    // when the temporary folder is reached through a symbolic link.
    const QString minePath = QFileInfo(mine.path()).canonicalFilePath() + QStringLiteral("/Watchdog");
    const QString otherPath = QFileInfo(other.path()).canonicalFilePath() + QStringLiteral("/Watchdog");
    // Both copies share the file name Watchdog and differ only in their folder.
    QVERIFY(QFile::copy(sleep, minePath));
    QVERIFY(QFile::copy(sleep, otherPath));
    QProcess first;
    QProcess second;
    // The argument 60 keeps each copy alive much longer than the test needs; the second copy is
    // killed explicitly at the end.
    first.start(minePath, { QStringLiteral("60") });
    second.start(otherPath, { QStringLiteral("60") });
    QVERIFY(first.waitForStarted(5000));
    QVERIFY(second.waitForStarted(5000));

    // A full path must select only the copy in that folder: exactly one PID, the first process's.
    QCOMPARE(FindProcesses(minePath), QList<qint64> { first.processId() });
    QVERIFY(IsProcessRunning(otherPath));
    // A path in the right folder but with another file name matches nothing.
    QVERIFY(!IsProcessRunning(QFileInfo(mine.path()).canonicalFilePath() + QStringLiteral("/Other")));
    // Killing by path must end the first copy and leave the second one running.
    QVERIFY(KillProcess(minePath));
    QVERIFY(first.waitForFinished(5000));
    QCOMPARE(second.state(), QProcess::Running);
    QVERIFY(IsProcessRunning(otherPath));
    second.kill();
    QVERIFY(second.waitForFinished(5000));
}

void TestProcessList::singleInstanceGuardInOneFolder()
{
    QTemporaryDir a;
    QTemporaryDir b;
    // Two guards with the same name in folder a compete, and a third in folder b is independent,
    // so exclusion is per folder and name.
    TSingleInstanceGuard first(a.path(), QStringLiteral("T4rv3xFil3"));
    TSingleInstanceGuard second(a.path(), QStringLiteral("T4rv3xFil3"));
    TSingleInstanceGuard otherFolder(b.path(), QStringLiteral("T4rv3xFil3"));
    QVERIFY(first.TryAcquire());
    // While first holds the guard, another guard in the same folder cannot acquire it.
    QVERIFY(!second.TryAcquire());
    QVERIFY(otherFolder.TryAcquire());
    // After Release, another guard in the same folder can acquire it.
    first.Release();
    QVERIFY(second.TryAcquire());
}

void TestProcessList::dataFolderFollowsEnvironment()
{
    // The value ends in a slash, yet the expected result joins the folder and subfolder with a
    // single separator.
    qputenv("TARVEX_PROGRAMDATA", "/tmp/tarvex-test-folder/");
    QCOMPARE(ProgramDataFolder(), QStringLiteral("/tmp/tarvex-test-folder/PC Tarvex File 3"));
    qunsetenv("TARVEX_PROGRAMDATA");
    // With TARVEX_PROGRAMDATA unset and XDG_DATA_HOME set, CommonAppDataFolder is expected to
    // return that value unchanged.
    qputenv("XDG_DATA_HOME", "/srv/data");
    QCOMPARE(CommonAppDataFolder(), QStringLiteral("/srv/data"));
}

// QTEST_GUILESS_MAIN creates the QCoreApplication that applicationFilePath and applicationPid rely
// on.
QTEST_GUILESS_MAIN(TestProcessList)
#include "tst_processlist.moc"
