#include <csignal>

#include <QProcess>
#include <QtTest>

#include "DbTestFolder.h"
#include "IniFile.h"

// TarvexFile as a process: at its first show it connects to "file.db" and
// brings it to the current schema; on a termination request it closes the
// connection (the WAL is folded back into the file).
class TestProgramDatabase : public QObject
{
    Q_OBJECT

private slots:
    void firstShowUpgradesTheDatabase();
};

void TestProgramDatabase::firstShowUpgradesTheDatabase()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString data = dir.path() + QStringLiteral("/PC Tarvex File 3/");
    const QString source = qEnvironmentVariable("TARVEX_SOURCE_DIR") + QStringLiteral("/data/");
    for (const char *sub : { "database", "settings", "speech" })
        QVERIFY(QDir().mkpath(data + QLatin1String(sub)));
    for (const QString &file : { QStringLiteral("settings/TarvexFile.ini"), QStringLiteral("speech/german.ini"),
             QStringLiteral("speech/english.ini"), QStringLiteral("speech/custom.ini"),
             QStringLiteral("speech/spanish.ini") }) {
        QVERIFY(QFile::copy(source + file, data + file));
        QFile::setPermissions(data + file, QFile::ReadOwner | QFile::WriteOwner);
    }
    // An installation that ran version 4.0: the last steps are still due.
    const QString database = data + QStringLiteral("database/file.db");
    QVERIFY(TDbTestFolder::CreateDatabase(
        database, TDbTestFolder::TemplateScript() + "UPDATE T_VERSION SET Softwareversion = 400;"));

    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TARVEX_PROGRAMDATA"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(dir.path());
    program.start(qEnvironmentVariable("TARVEX_TEST_BIN_DIR") + QStringLiteral("/TarvexFile"), {});
    QVERIFY(program.waitForStarted(10000));

    QTRY_COMPARE_WITH_TIMEOUT(TableRows(database, QStringLiteral("T_VERSION")), QStringList { "1:1|1:422" }, 20000);
    QCOMPARE(ReadIniString(data + "speech/english.ini", "INDEX", "6709", ""), QStringLiteral("Timeout"));

    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QVERIFY(!QFileInfo::exists(database + "-wal"));
}

QTEST_GUILESS_MAIN(TestProgramDatabase)
#include "tst_programdatabase.moc"
