/*
 * Checks the backup class against a real SQLite database built for each test from the template
 * script plus the awkward records below: manual dumps and restores, the sqlite3 shell reading a
 * dump, failures while dumping and restoring, and the daily timer that backs up once per day of
 * the year. init builds the temporary folder, the database file, the module and the backup object
 * in that order, and gives the backup a clock that returns FNow, so a test moves time by assigning
 * FNow instead of waiting. Results arrive as signals, so each test spies on them and waits at most
 * WAIT_MS.
 */
#include <QProcess>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QTimer>
#include <QtTest>

#include "AppContext.h"
#include "Database.h"
#include "DatabaseBackup.h"
#include "DbTestFolder.h"
#include "IniFile.h"
#include "MasterData.h"

namespace {

// Upper bound in milliseconds for every wait on a signal or on the sqlite3 process.
constexpr int WAIT_MS = 20000;

// Records with the values a dump must carry over unchanged: quotes, line
// breaks, umlauts, NULL, reals that print badly, large integers.
const char *RECORDS = R"(
INSERT INTO T_DISPENSING_DATA (Ordernumber, Productname, KMX, POINT, Volume, Status, DispensingDate, Xml, CostCentre)
  VALUES ('4711', 'O''Brien oil', '1', '2', 0.1, 1, '2026-03-31', NULL, 'Kostenstelle Ä
two lines');
INSERT INTO T_DISPENSING_DATA (Ordernumber, Productname, KMX, POINT, Volume, Status, DispensingDate, Xml)
  VALUES ('4712', 'Gear', 'L7', '1', 12.345678901234567, 2, '2026-03-31', 'T');
INSERT INTO T_DISPENSING_DATA (Ordernumber, Volume, Status, OrderStocks) VALUES ('4713', 5, 3, 9007199254740993);
)";

} // namespace

class TestDatabaseBackup : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileNames_data();
    void fileNames();
    void backupThenRestoreGivesTheSameRows();
    void sqliteShellRestoresABackup();
    void failedDumpIsNotOkAndPollingGoesOn();
    void restoreFromBrokenFileKeepsTheDatabase();
    void dailyBackupOncePerDayOfYear();
    void dailyBackupFolderMissing();
    void dailyBackupRefusedKeepsTheDayOpen_data();
    void dailyBackupRefusedKeepsTheDayOpen();
    void settingsStartTheTimer();

private:
    void Exec(const QString &sql);
    bool WaitBackup(bool expectOk);

    std::unique_ptr<TDbTestFolder> FFolder;
    std::unique_ptr<TDatabase> FModule;
    std::unique_ptr<TDatabaseBackup> FBackup;
    // The time the injected clock reports. It starts on 31 March 2026, day 90 of the year, which
    // the Date checks below rely on.
    QDateTime FNow;
};

void TestDatabaseBackup::init()
{
    FFolder = std::make_unique<TDbTestFolder>();
    // The records are appended to the template script, so the awkward values are in the file
    // before any connection opens it.
    QVERIFY(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript() + RECORDS));
    FModule = std::make_unique<TDatabase>(FFolder->Context());
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    FBackup = std::make_unique<TDatabaseBackup>(FFolder->Context(), *FModule);
    FNow = QDateTime(QDate(2026, 3, 31), QTime(10, 0));
    // The lambda reads FNow on each call, so later assignments in a test are seen by every clock
    // read of the backup.
    FBackup->SetClock([this] { return FNow; });
}

// Destroys in reverse order of creation: the backup was built from the module and the context, and
// the module from the folder's context.
void TestDatabaseBackup::cleanup()
{
    FBackup.reset();
    FModule.reset();
    FFolder.reset();
}

void TestDatabaseBackup::Exec(const QString &sql)
{
    // Uses the module's own connection, so the backup and restore see the changes; QVERIFY2 prints
    // the statement that failed.
    QSqlQuery query(FModule->Database());
    QVERIFY2(query.exec(sql), qPrintable(sql));
}

void TestDatabaseBackup::fileNames_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    // The file name carries the day of month as two digits: 31 March gives "_31", 1 April gives
    // "_01".
    QTest::newRow("31st") << QDate(2026, 3, 31) << "/b/BackupFile_31.bk";
    QTest::newRow("1st") << QDate(2026, 4, 1) << "/b/BackupFile_01.bk";
}

void TestDatabaseBackup::fileNames()
{
    QFETCH(QDate, date);
    QFETCH(QString, name);
    QCOMPARE(TDatabaseBackup::AutomaticBackupFile(QStringLiteral("/b"), date), name);
    // A folder with or without a trailing slash gives the same single separator.
    QCOMPARE(TDatabaseBackup::AutomaticBackupFile(QStringLiteral("/b/"), date), name);
    // The info text writes the time as dd/MM/yyyy HH:mm:ss, so 1 March 9:05:07 becomes "01/03/2026
    // 09:05:07".
    QCOMPARE(TDatabaseBackup::BackupInfoText(QDateTime(QDate(2026, 3, 1), QTime(9, 5, 7)), true),
        QStringLiteral("last backup: 01/03/2026 09:05:07 - result: ok"));
}

void TestDatabaseBackup::backupThenRestoreGivesTheSameRows()
{
    const QString file = FFolder->Path("backup/manual.bk");
    // Snapshot of every table before the backup, compared with the restored file at the end.
    const QMap<QString, QStringList> before = DatabaseRows(FFolder->DatabaseFile());
    QSignalSpy pause(FBackup.get(), &TDatabaseBackup::PollingPauseRequested);
    QSignalSpy resume(FBackup.get(), &TDatabaseBackup::PollingResumeRequested);
    QSignalSpy info(FBackup.get(), &TDatabaseBackup::BackupInfo);
    QSignalSpy progress(FBackup.get(), &TDatabaseBackup::BackupProgress);
    QSignalSpy backupDone(FBackup.get(), &TDatabaseBackup::BackupFinished);
    // DatabaseBackup returns as soon as the work has started; the pause is already requested by
    // then, while resume and the finish signal come only after the dump ends.
    QVERIFY(FBackup->DatabaseBackup(file, true));
    QCOMPARE(pause.count(), 1);
    QVERIFY(backupDone.wait(WAIT_MS));
    QCOMPARE(backupDone.first().first().toBool(), true);
    QCOMPARE(resume.count(), 1);
    QVERIFY(QFileInfo::exists(file));
    QVERIFY(!progress.isEmpty());
    QVERIFY(progress.last().first().toString().endsWith(QStringLiteral("/100%")));
    QCOMPARE(info.first().first().toString(), QStringLiteral("last backup: 31/03/2026 10:00:00 - result: ok"));
    // The info text is also stored under Backup/message in the ini.
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "message"), info.first().first().toString());

    // Change the live database, then bring the backup back.
    Exec("DELETE FROM T_DISPENSING_DATA WHERE Ordernumber = '4711'");
    // A deleted row, a new row and a changed user name: all three must disappear with the restore.
    Exec("INSERT INTO T_DISPENSING_DATA (Ordernumber) VALUES ('9999')");
    Exec("UPDATE T_USER SET Username = 'changed' WHERE Usernumber = 5");
    QSignalSpy restoreDone(FBackup.get(), &TDatabaseBackup::RestoreFinished);
    QSignalSpy restoreProgress(FBackup.get(), &TDatabaseBackup::RestoreProgress);
    QVERIFY(FBackup->Restore(file));
    QVERIFY(restoreDone.wait(WAIT_MS));
    QCOMPARE(restoreDone.first().first().toBool(), true);
    QVERIFY(FModule->Connected());
    QCOMPARE(restoreProgress.last().first().toString(), QStringLiteral("100%"));

    // The module's connection is closed before the file is read directly, so the comparison reads
    // the file alone.
    FModule->DisconnectDatabase();
    QCOMPARE(DatabaseRows(FFolder->DatabaseFile()), before);
    // The safety copy holds the state from just before the restore.
    QVERIFY(TableRows(FFolder->DatabaseFolder() + "_file.db", "T_DISPENSING_DATA").join('\n').contains("9999"));
    // The temporary ".restore" file must be gone after a successful restore.
    QVERIFY(!QFileInfo::exists(FFolder->DatabaseFile() + ".restore"));
    // The module works on the restored file, with fresh statements.
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    // The template name "005" shows that lookups read the restored file and not the state that
    // held "changed".
    QCOMPARE(FModule->MasterData().Username(5), QStringLiteral("005"));
    QCOMPARE(FFolder->Errors(), QStringList());
}

void TestDatabaseBackup::sqliteShellRestoresABackup()
{
    const QString file = FFolder->Path("backup/shell.bk");
    QSignalSpy done(FBackup.get(), &TDatabaseBackup::BackupFinished);
    QVERIFY(FBackup->DatabaseBackup(file, true));
    QVERIFY(done.wait(WAIT_MS));
    QVERIFY(done.first().first().toBool());

    const QString restored = FFolder->Path("backup/new.db");
    QProcess shell;
    shell.setStandardInputFile(file);
    // The dump is plain SQL that the sqlite3 command-line tool can run; with -bail it stops at the
    // first failing statement, so exit code 0 and an empty stderr mean every statement ran.
    shell.start(QStringLiteral("sqlite3"), { QStringLiteral("-bail"), restored });
    QVERIFY(shell.waitForFinished(WAIT_MS));
    QCOMPARE(shell.exitCode(), 0);
    QCOMPARE(shell.readAllStandardError(), QByteArray());
    // Closed so both files are read by the same direct means, without an open module connection.
    FModule->DisconnectDatabase();
    QCOMPARE(DatabaseRows(restored), DatabaseRows(FFolder->DatabaseFile()));
}

void TestDatabaseBackup::failedDumpIsNotOkAndPollingGoesOn()
{
    // A file of the same name from an earlier run must not make this run's
    // failure look like success.
    const QString file = FFolder->Path("backup/same.bk");
    // An older dump under the same name. Its unchanged content at the end shows that the failed
    // run did not overwrite it.
    QFile old(file);
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("-- older backup\n");
    old.close();

    // A damaged record page: the schema reads, the rows do not.
    Exec("CREATE TABLE T_BIG (ID INTEGER PRIMARY KEY, Filler TEXT)");
    // 2000 rows of 500-digit text fill many pages, so the last pages of the file hold table rows
    // rather than the schema.
    Exec("INSERT INTO T_BIG (Filler) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
         "SELECT printf('%0500d', i) FROM n");
    FModule->DisconnectDatabase();
    QFile db(FFolder->DatabaseFile());
    QVERIFY(db.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    // Overwrites the fourth page from the end with 0xff bytes; the schema stays readable, so the
    // reconnect below still succeeds.
    QVERIFY(db.seek(db.size() - 4 * pageSize));
    db.write(QByteArray(pageSize, '\xff'));
    db.close();
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));

    QSignalSpy info(FBackup.get(), &TDatabaseBackup::BackupInfo);
    QSignalSpy resume(FBackup.get(), &TDatabaseBackup::PollingResumeRequested);
    QSignalSpy done(FBackup.get(), &TDatabaseBackup::BackupFinished);
    QVERIFY(FBackup->DatabaseBackup(file, true));
    QVERIFY(done.wait(WAIT_MS));
    // The dump reports failure because the damaged rows cannot be read.
    QCOMPARE(done.first().first().toBool(), false);
    QVERIFY(info.first().first().toString().endsWith(QStringLiteral("result: fail")));
    // The bus goes on after a failed copy: dispensing must not wait for it.
    QCOMPARE(resume.count(), 1);
    QVERIFY(old.open(QIODevice::ReadOnly));
    QCOMPARE(old.readAll(), QByteArray("-- older backup\n"));
    // The failure is also written to the error sink.
    QVERIFY(!FFolder->Errors().isEmpty());
}

void TestDatabaseBackup::restoreFromBrokenFileKeepsTheDatabase()
{
    const QString broken = FFolder->Path("backup/broken.bk");
    QFile file(broken);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The first two statements are valid and the third is not, so the restore fails only after
    // part of the script has run.
    file.write("CREATE TABLE T_X (a);\nINSERT INTO T_X VALUES (1);\nthis is not SQL at all;\n");
    file.close();
    // A value that only the live database holds; finding it again after the restore shows that the
    // live file was kept.
    Exec("UPDATE T_USER SET Username = 'kept' WHERE Usernumber = 3");
    FModule->DisconnectDatabase();
    // Snapshot taken with the connection closed, then reopened for the restore.
    const QMap<QString, QStringList> before = DatabaseRows(FFolder->DatabaseFile());
    QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));

    QSignalSpy resume(FBackup.get(), &TDatabaseBackup::PollingResumeRequested);
    QSignalSpy done(FBackup.get(), &TDatabaseBackup::RestoreFinished);
    QVERIFY(FBackup->Restore(broken));
    QVERIFY(done.wait(WAIT_MS));
    QCOMPARE(done.first().first().toBool(), false);
    // After the failed restore the module is connected again, its lookups return the kept value
    // and its writes still work.
    QVERIFY(FModule->Connected());
    QCOMPARE(resume.count(), 1);
    QCOMPARE(FModule->MasterData().Username(3), QStringLiteral("kept"));
    QVERIFY(FModule->MasterData().SaveUsername(4, QStringLiteral("still writable")));
    QVERIFY(!FFolder->Errors().isEmpty());
    // The first recorded error carries the restore prefix.
    QVERIFY(FFolder->Errors().first().startsWith(QStringLiteral("RESTORE EXCEPTION: ")));

    FModule->DisconnectDatabase();
    QMap<QString, QStringList> after = DatabaseRows(FFolder->DatabaseFile());
    QVERIFY(after.value("T_USER").join('\n').contains("still writable"));
    // T_USER differs only by the write above, so that table is taken from the snapshot and every
    // other table must match exactly.
    after["T_USER"] = before.value("T_USER");
    QCOMPARE(after, before);
}

void TestDatabaseBackup::dailyBackupOncePerDayOfYear()
{
    const QString folder = FFolder->Path("backup/");
    FFolder->Context().Ini().WriteString("Backup", "Active", "1");
    FFolder->Context().Ini().WriteString("Backup", "Path", folder);
    FBackup->LoadSettings();
    QSignalSpy done(FBackup.get(), &TDatabaseBackup::BackupFinished);

    // The tick is called directly instead of waiting for the timer; after the first tick the timer
    // runs at the regular TIMER_BACKUP_MS.
    FBackup->TimerBackupTimer();
    QCOMPARE(FBackup->TimerBackup()->interval(), TDatabaseBackup::TIMER_BACKUP_MS);
    QVERIFY(done.wait(WAIT_MS));
    QVERIFY(done.first().first().toBool());
    const QString file31 = folder + "BackupFile_31.bk";
    QVERIFY(QFileInfo::exists(file31));
    // Date stores the day of the year, so 31 March 2026 is stored as "90".
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Date"), QStringLiteral("90"));

    // Later the same day, and on the same day of the next year: nothing.
    QFile::remove(file31);
    FNow = FNow.addSecs(3600);
    FBackup->TimerBackupTimer();
    // 31 March 2027 is also day 90; because only the day of the year is stored, that day counts as
    // done.
    FNow = QDateTime(QDate(2027, 3, 31), QTime(10, 0));
    FBackup->TimerBackupTimer();
    QVERIFY(!FBackup->Busy());
    QVERIFY(!QFileInfo::exists(file31));
    QCOMPARE(done.count(), 1);

    // A second program start on that day reads Date and does not back up either.
    TDatabaseBackup second(FFolder->Context(), *FModule);
    second.SetClock([this] { return FNow; });
    second.LoadSettings();
    QCOMPARE(second.LastBackup(), 90);
    second.TimerBackupTimer();
    QVERIFY(!second.Busy());

    // The next day backs up again.
    FNow = QDateTime(QDate(2027, 4, 1), QTime(0, 5));
    FBackup->TimerBackupTimer();
    QVERIFY(done.wait(WAIT_MS));
    QVERIFY(QFileInfo::exists(folder + "BackupFile_01.bk"));
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Date"), QStringLiteral("91"));
}

void TestDatabaseBackup::dailyBackupFolderMissing()
{
    // Only Path is written here; the tick is called directly either way.
    FFolder->Context().Ini().WriteString("Backup", "Path", FFolder->Path("nowhere/"));
    FBackup->LoadSettings();
    QSignalSpy missing(FBackup.get(), &TDatabaseBackup::BackupFolderMissing);
    QSignalSpy pause(FBackup.get(), &TDatabaseBackup::PollingPauseRequested);
    QSignalSpy info(FBackup.get(), &TDatabaseBackup::BackupInfo);
    FBackup->TimerBackupTimer();
    // A missing folder is reported by its own signal, and polling is never paused because no dump
    // starts.
    QCOMPARE(missing.count(), 1);
    QCOMPARE(pause.count(), 0);
    QVERIFY(!FBackup->Busy());
    // Unlike a refused tick, a missing folder still stores the day, so no further attempt is made
    // that day.
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Date"), QStringLiteral("90"));
    // Nobody watches the tray on a workshop PC: the failure is on record and
    // on the Database page.
    QCOMPARE(info.count(), 1);
    QVERIFY(info.first().first().toString().endsWith(QStringLiteral("result: fail")));
    QVERIFY(FFolder->Context().Ini().ReadString("Backup", "message").endsWith(QStringLiteral("result: fail")));
    QVERIFY(!FFolder->Errors().isEmpty());
}

void TestDatabaseBackup::dailyBackupRefusedKeepsTheDayOpen_data()
{
    QTest::addColumn<bool>("busy");
    QTest::addColumn<QString>("reason");
    QTest::newRow("backup running") << true << QStringLiteral("a backup or restore is running");
    QTest::newRow("database away") << false << QStringLiteral("no database connection");
}

// The daily tick that cannot back up says so and leaves the day open: the
// next tick of the same day backs up.
void TestDatabaseBackup::dailyBackupRefusedKeepsTheDayOpen()
{
    QFETCH(bool, busy);
    QFETCH(QString, reason);
    const QString folder = FFolder->Path("backup/");
    FFolder->Context().Ini().WriteString("Backup", "Active", "1");
    FFolder->Context().Ini().WriteString("Backup", "Path", folder);
    FBackup->LoadSettings();
    QSignalSpy done(FBackup.get(), &TDatabaseBackup::BackupFinished);
    QSignalSpy info(FBackup.get(), &TDatabaseBackup::BackupInfo);

    // The busy case starts a manual backup so the tick finds one running; the other case takes the
    // database away.
    if (busy)
        QVERIFY(FBackup->DatabaseBackup(FFolder->Path("backup/manual.bk"), true));
    else
        FModule->DisconnectDatabase();
    FBackup->TimerBackupTimer();
    // Date stays empty and LastBackup stays 0, so the day remains open.
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Date"), QString());
    QCOMPARE(FBackup->LastBackup(), 0);
    QVERIFY(!info.isEmpty());
    QVERIFY2(info.last().first().toString().contains(reason), qPrintable(info.last().first().toString()));
    // The reason also reaches the error sink.
    QVERIFY(FFolder->Errors().join('\n').contains(reason));

    // The backup ends or the database is back: the next tick backs up.
    if (busy)
        QVERIFY(done.wait(WAIT_MS));
    else
        QVERIFY(FModule->ConnectDatabase(FFolder->DatabaseFolder()));
    // Cleared so that the first recorded finish is the daily backup and not the manual one.
    done.clear();
    // Fifteen minutes later is still 31 March, so the backup writes "BackupFile_31.bk" and stores
    // day 90.
    FNow = FNow.addSecs(15 * 60);
    FBackup->TimerBackupTimer();
    QVERIFY(done.wait(WAIT_MS));
    QVERIFY(done.first().first().toBool());
    QVERIFY(QFileInfo::exists(folder + "BackupFile_31.bk"));
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Date"), QStringLiteral("90"));
}

void TestDatabaseBackup::settingsStartTheTimer()
{
    FFolder->Context().Ini().WriteString("Backup", "Active", "1");
    // A Date that is no number reads as LastBackup 0.
    FFolder->Context().Ini().WriteString("Backup", "Date", "abc");
    FBackup->LoadSettings();
    QVERIFY(FBackup->TimerBackup()->isActive());
    // Right after loading, the timer runs with the first interval, TIMER_BACKUP_FIRST_MS, not the
    // regular one.
    QCOMPARE(FBackup->TimerBackup()->interval(), TDatabaseBackup::TIMER_BACKUP_FIRST_MS);
    QCOMPARE(FBackup->LastBackup(), 0);

    // Switching the daily backup on writes the keys and backs up at once.
    QSignalSpy done(FBackup.get(), &TDatabaseBackup::BackupFinished);
    // The path is given without a trailing slash and stored with one.
    FBackup->SetDailyBackup(true, FFolder->Path("backup"));
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Active"), QStringLiteral("1"));
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Path"), FFolder->Path("backup/"));
    QVERIFY(done.wait(WAIT_MS));
    QVERIFY(QFileInfo::exists(FFolder->Path("backup/BackupFile_31.bk")));
    // Date stays "abc": the backup started by switching the daily backup on does not store the
    // day.
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Date"), QStringLiteral("abc"));
    FBackup->SetDailyBackup(false, FFolder->Path("backup"));
    QVERIFY(!FBackup->TimerBackup()->isActive());
    // Switching off stops the timer and stores "0".
    QCOMPARE(FFolder->Context().Ini().ReadString("Backup", "Active"), QStringLiteral("0"));
}

QTEST_GUILESS_MAIN(TestDatabaseBackup)
#include "tst_databasebackup.moc"
