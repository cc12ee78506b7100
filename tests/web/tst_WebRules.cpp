/*
 * Drives the web rules through QtTest data-driven slots: the listen decision built from a
 * TWebConfig, TLoginThrottle and TWebSessions with an injected clock, and the tarvex-setup binary
 * run as a child process against a fresh QTemporaryDir. Time moves only when a test assigns to its
 * captured now, so nothing sleeps. Each database check opens SQLite under a named connection
 * inside an inner block, closes it, and only then calls removeDatabase, since Qt warns when a
 * connection is removed while a QSqlDatabase copy still exists. Each slot builds its own state, so
 * no slot depends on another having run.
 */
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "AdminLock.h"
#include "IniFile.h"
#include "LoginThrottle.h"
#include "ProcessHelpers.h"
#include "SchemaCheck.h"
#include "WebConfig.h"
#include "WebSessions.h"
#include "WebUserTable.h"

// The web interface's rules on their own: where plain HTTP may be served,
// the login lockout, the idle end of a session, and web users as the setup
// tool stores them.
class TestWebRules : public QObject
{
    Q_OBJECT

private slots:
    void plainHttpOnlyOnLoopback_data();
    void plainHttpOnlyOnLoopback();
    void lockoutCountsNameAndAddressApart();
    void lockEndsAfterAMinute();
    void successClearsTheCount();
    void sessionEndsWhenLeftIdle();
    void setupAddsWebUserFromStandardInput_data();
    void setupAddsWebUserFromStandardInput();
    void onlyAHashLogsIn_data();
    void onlyAHashLogsIn();
    void schemaCheckGivesAnOldDatabaseTheWebTables();
    void setupDefaultKeepsTheWorkshopsValue_data();
    void setupDefaultKeepsTheWorkshopsValue();
};

void TestWebRules::plainHttpOnlyOnLoopback_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("certificate");
    QTest::addColumn<bool>("key");
    QTest::addColumn<bool>("allowPlain");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("loopback") << "127.0.0.1" << false << false << false << true;
    QTest::newRow("loopback range") << "127.0.0.2" << false << false << false << true;
    QTest::newRow("loopback v6") << "::1" << false << false << false << true;
    QTest::newRow("lan plain") << "192.168.1.10" << false << false << false << false;
    QTest::newRow("any plain") << "0.0.0.0" << false << false << false << false;
    QTest::newRow("any v6 plain") << "::" << false << false << false << false;
    QTest::newRow("lan plain allowed") << "192.168.1.10" << false << false << true << true;
    QTest::newRow("lan https") << "192.168.1.10" << true << true << false << true;
    QTest::newRow("certificate without key") << "192.168.1.10" << true << false << false << false;
    // Giving only one of certificate and key is refused, and being on loopback does not excuse it.
    QTest::newRow("key without certificate") << "127.0.0.1" << false << true << false << false;
    // A host name is refused even when it names loopback; only the literal addresses in the rows
    // above pass.
    QTest::newRow("host name") << "localhost" << false << false << false << false;
    QTest::newRow("empty") << "" << false << false << false << false;
}

void TestWebRules::plainHttpOnlyOnLoopback()
{
    QFETCH(QString, address);
    QFETCH(bool, certificate);
    QFETCH(bool, key);
    QFETCH(bool, allowPlain);
    QFETCH(bool, allowed);
    TWebConfig config;
    config.Enabled = true;
    config.Address = address;
    config.CertFile = certificate ? QStringLiteral("/etc/tarvex/web.pem") : QString();
    config.KeyFile = key ? QStringLiteral("/etc/tarvex/web.key") : QString();
    config.AllowPlainOnNetwork = allowPlain;
    const TListenDecision decision = DecideListen(config);
    QCOMPARE(decision.Allowed, allowed);
    // Reason must be non-empty exactly when Allowed is false; for example, the "lan plain" row
    // expects Allowed false and some explanation.
    QCOMPARE(decision.Reason.isEmpty(), allowed);
}

void TestWebRules::lockoutCountsNameAndAddressApart()
{
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00Z"), Qt::ISODate);
    TLoginThrottle throttle;
    // The lambda captures now by reference, so later assignments to now move the throttle's clock;
    // now is declared first, so it outlives throttle.
    throttle.SetClock([&now] { return now; });
    // Four failures of one name from four addresses, and four of four names
    // from one address: nothing is locked yet.
    for (int i = 0; i < TLoginThrottle::MAX_FAILURES - 1; ++i) {
        QVERIFY(!throttle.Failed(QStringLiteral("anna"), QStringLiteral("10.0.0.%1").arg(i)));
        QVERIFY(!throttle.Failed(QStringLiteral("user%1").arg(i), QStringLiteral("10.0.1.1")));
    }
    QCOMPARE(throttle.LockedFor(QStringLiteral("anna"), QStringLiteral("10.0.9.9")), 0);
    // The fifth failure of the name locks the name wherever it comes from.
    QVERIFY(throttle.Failed(QStringLiteral("anna"), QStringLiteral("10.0.0.99")));
    // LockedFor gives the seconds left, as the 60 below shows. Asking from an unused address
    // proves the name count does not depend on the address.
    QVERIFY(throttle.LockedFor(QStringLiteral("anna"), QStringLiteral("10.0.9.9")) > 0);
    QCOMPARE(throttle.LockedFor(QStringLiteral("bert"), QStringLiteral("10.0.9.9")), 0);
    // The fifth failure from the address locks the address for every name.
    QVERIFY(throttle.Failed(QStringLiteral("user99"), QStringLiteral("10.0.1.1")));
    QVERIFY(throttle.LockedFor(QStringLiteral("bert"), QStringLiteral("10.0.1.1")) > 0);
    QCOMPARE(throttle.LockedFor(QStringLiteral("bert"), QStringLiteral("10.0.1.2")), 0);
}

void TestWebRules::lockEndsAfterAMinute()
{
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00Z"), Qt::ISODate);
    TLoginThrottle throttle;
    throttle.SetClock([&now] { return now; });
    // Five failures from one name and address pair lock the name and address, and the wait starts
    // at exactly 60 seconds.
    for (int i = 0; i < TLoginThrottle::MAX_FAILURES; ++i)
        throttle.Failed(QStringLiteral("anna"), QStringLiteral("10.0.0.1"));
    QCOMPARE(throttle.LockedFor(QStringLiteral("anna"), QStringLiteral("10.0.0.1")), 60);
    now = now.addSecs(59);
    // Trace: 60 - 59 leaves 1 second; one more second reaches 0, so the lock is over at exactly 60
    // seconds.
    QCOMPARE(throttle.LockedFor(QStringLiteral("anna"), QStringLiteral("10.0.0.1")), 1);
    now = now.addSecs(1);
    QCOMPARE(throttle.LockedFor(QStringLiteral("anna"), QStringLiteral("10.0.0.1")), 0);
    // A new count starts: one more failure does not lock again at once.
    QVERIFY(!throttle.Failed(QStringLiteral("anna"), QStringLiteral("10.0.0.1")));
    QCOMPARE(throttle.LockedFor(QStringLiteral("anna"), QStringLiteral("10.0.0.1")), 0);
}

void TestWebRules::successClearsTheCount()
{
    // Uses the throttle's own clock; no lock is reached here, so time does not matter.
    TLoginThrottle throttle;
    for (int i = 0; i < TLoginThrottle::MAX_FAILURES - 1; ++i)
        throttle.Failed(QStringLiteral("anna"), QStringLiteral("10.0.0.1"));
    // Without this reset, the first failure of the next loop would be the fifth and would lock.
    throttle.Succeeded(QStringLiteral("anna"), QStringLiteral("10.0.0.1"));
    for (int i = 0; i < TLoginThrottle::MAX_FAILURES - 1; ++i)
        QVERIFY(!throttle.Failed(QStringLiteral("anna"), QStringLiteral("10.0.0.1")));
    QCOMPARE(throttle.LockedFor(QStringLiteral("anna"), QStringLiteral("10.0.0.1")), 0);
}

void TestWebRules::sessionEndsWhenLeftIdle()
{
    QDateTime now = QDateTime::fromString(QStringLiteral("2026-03-02T10:00:00Z"), Qt::ISODate);
    TWebSessions sessions;
    sessions.SetClock([&now] { return now; });
    const QByteArray id = sessions.Create(QStringLiteral("anna"), wrManager).Id;
    const QByteArray other = sessions.Create(QStringLiteral("bert"), wrViewer).Id;
    QVERIFY(id != other);
    // The two ids must differ, and each must be 64 bytes long.
    QCOMPARE(id.size(), 64);
    // Used now and then, it lives on past the idle time.
    now = now.addSecs(7 * 3600);
    QVERIFY(sessions.Find(id) != nullptr);
    now = now.addSecs(7 * 3600);
    QCOMPARE(sessions.Find(id)->Role, wrManager);
    QVERIFY(sessions.Find(other) == nullptr);
    now = now.addSecs(8 * 3600 + 1);
    QVERIFY(!sessions.Alive(id));
    QVERIFY(sessions.Find(id) == nullptr);
    // An empty id finds no session.
    QVERIFY(sessions.Find(QByteArray()) == nullptr);
}

void TestWebRules::setupAddsWebUserFromStandardInput_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("role");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<int>("exitCode");
    // Each row gives the user name, the role, the bytes piped to standard input and the exit code
    // the tool must return. An unknown role, a name with quotes and SQL, and an empty password
    // line each expect exit code 1.
    QTest::newRow("manager") << "anna"
                             << "manager" << QByteArray("s3cret pass\n") << 0;
    QTest::newRow("windows line end") << "anna"
                                      << "administrator" << QByteArray("s3cret pass\r\n") << 0;
    QTest::newRow("unknown role") << "anna"
                                  << "owner" << QByteArray("s3cret pass\n") << 1;
    QTest::newRow("bad name") << "anna'; DROP TABLE T_WEB_USER;--"
                              << "viewer" << QByteArray("s3cret pass\n") << 1;
    QTest::newRow("no password") << "anna"
                                 << "viewer" << QByteArray("\n") << 1;
}

void TestWebRules::setupAddsWebUserFromStandardInput()
{
    QFETCH(QString, name);
    QFETCH(QString, role);
    QFETCH(QByteArray, input);
    QFETCH(int, exitCode);
    // Each row gets a fresh data folder, so a user added by one row cannot satisfy the next.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess setup;
    // The password goes only through standard input, never the argument list.
    setup.start(TestProcess::BinDir() + QStringLiteral("/tarvex-setup"),
        { QStringLiteral("--data-folder"), dir.path(), QStringLiteral("--add-web-user"), name, QStringLiteral("--role"),
            role });
    QVERIFY(setup.waitForStarted(10000));
    setup.write(input);
    // Closing the write channel gives the tool end of input after its single line.
    setup.closeWriteChannel();
    QVERIFY(setup.waitForFinished(30000));
    QCOMPARE(setup.exitCode(), exitCode);
    // The password never shows in what the tool prints.
    QVERIFY(!setup.readAll().contains("s3cret"));

    // Results are kept outside the block so the connection can be closed and removed before the
    // asserts that may return early.
    std::optional<TWebRole> stored;
    std::optional<TWebRole> wrong;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("setup-check"));
        db.setDatabaseName(dir.path() + QStringLiteral("/database/file.db"));
        QVERIFY(db.open());
        // After a failed run the table may be missing; it is required only when the tool
        // succeeded.
        QVERIFY(db.tables().contains(QStringLiteral("T_WEB_USER")) || exitCode != 0);
        const TWebUserTable users(db);
        // Always checks the user anna. On the "bad name" row this finds no such user, and on the
        // "windows line end" row a match shows the trailing carriage return was not stored as part
        // of the password.
        stored = users.Verify(QStringLiteral("anna"), QStringLiteral("s3cret pass"));
        // A password one character short must fail, so a prefix does not log in.
        wrong = users.Verify(QStringLiteral("anna"), QStringLiteral("s3cret pas"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("setup-check"));
    QVERIFY(!wrong);
    if (exitCode != 0) {
        QVERIFY(!stored);
        return;
    }
    QVERIFY(stored.has_value());
    // WebRoleText must turn the stored role back into the text passed with --role, for example
    // "administrator".
    QCOMPARE(WebRoleText(*stored), role);
}

void TestWebRules::onlyAHashLogsIn_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<bool>("hashed");
    QTest::addColumn<bool>("loggedIn");
    // Rows write a user straight into T_WEB_USER without the setup tool, to test what Verify
    // accepts.
    QTest::newRow("hash") << "viewer" << true << true;
    // A value someone wrote into the table by hand is no password.
    QTest::newRow("plain value") << "viewer" << false << false;
    // A correct hash with a role the code does not know still gives no login.
    QTest::newRow("unknown role") << "owner" << true << false;
}

void TestWebRules::onlyAHashLogsIn()
{
    QFETCH(QString, role);
    QFETCH(bool, hashed);
    QFETCH(bool, loggedIn);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    std::optional<TWebRole> verified;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("hash-check"));
        db.setDatabaseName(dir.filePath(QStringLiteral("file.db")));
        QVERIFY(db.open());
        QString error;
        // EnsureTable creates T_WEB_USER in the blank file; on failure the error text is shown by
        // QVERIFY2.
        QVERIFY2(TWebUserTable::EnsureTable(db, &error), qPrintable(error));
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO T_WEB_USER (Name, Role, PasswordHash) VALUES ('anna', ?, ?)"));
        insert.addBindValue(role);
        // The "plain value" row stores the password text itself; Verify must reject it even though
        // the text matches.
        insert.addBindValue(hashed ? TAdminLock::HashPassword(QStringLiteral("s3cret")) : QStringLiteral("s3cret"));
        QVERIFY(insert.exec());
        verified = TWebUserTable(db).Verify(QStringLiteral("anna"), QStringLiteral("s3cret"));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("hash-check"));
    QCOMPARE(verified.has_value(), loggedIn);
}

void TestWebRules::schemaCheckGivesAnOldDatabaseTheWebTables()
{
    // The database of an installation made before the web interface: laid
    // out from the template script, the web tables taken out again.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // With only a data folder, the tool lays out a full database and must exit with 0.
    QCOMPARE(QProcess::execute(TestProcess::BinDir() + QStringLiteral("/tarvex-setup"),
                 { QStringLiteral("--data-folder"), dir.path() }),
        0);
    QStringList errors;
    QStringList before;
    QStringList after;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("schema-check"));
        db.setDatabaseName(dir.filePath(QStringLiteral("database/file.db")));
        QVERIFY(db.open());
        QSqlQuery drop(db);
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE T_WEB_USER")));
        QVERIFY(drop.exec(QStringLiteral("DROP TABLE T_WEB_AUDIT")));
        before = db.tables();
        // TSchemaCheck gets the database, a callback that collects error messages and an empty
        // third argument; Run must add the missing tables without reporting an error.
        TSchemaCheck check(db, [&errors](const QString &message) { errors.append(message); }, {});
        check.Run();
        after = db.tables();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("schema-check"));
    // Confirms the drop took effect, so finding the table afterwards means something.
    QVERIFY(!before.contains(QStringLiteral("T_WEB_USER")));
    QVERIFY2(errors.isEmpty(), qPrintable(errors.join(QLatin1Char('\n'))));
    QVERIFY(after.contains(QStringLiteral("T_WEB_USER")));
    QVERIFY(after.contains(QStringLiteral("T_WEB_AUDIT")));
}

void TestWebRules::setupDefaultKeepsTheWorkshopsValue_data()
{
    QTest::addColumn<QString>("stored"); // empty: no such key yet
    QTest::addColumn<QString>("expected");
    // A missing key takes the default 1, while an explicit 0 survives --set-default, so the
    // default only fills an absent key.
    QTest::newRow("missing") << QString() << "1";
    QTest::newRow("turned off") << "0"
                                << "0";
    QTest::newRow("on") << "1"
                        << "1";
}

void TestWebRules::setupDefaultKeepsTheWorkshopsValue()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString setupTool = TestProcess::BinDir() + QStringLiteral("/tarvex-setup");
    QStringList first { QStringLiteral("--data-folder"), dir.path() };
    // Only rows with a stored value set the key on the first run; the "missing" row leaves it
    // unset.
    if (!stored.isEmpty())
        first << QStringLiteral("--set") << QStringLiteral("WEB/Enabled=") + stored;
    QCOMPARE(QProcess::execute(setupTool, first), 0);
    // As the service's unit runs it at every start.
    QCOMPARE(QProcess::execute(setupTool,
                 { QStringLiteral("--data-folder"), dir.path(), QStringLiteral("--set-default"),
                     QStringLiteral("WEB/Enabled=1") }),
        0);
    // Reads the ini file the tool keeps under settings in the data folder.
    const TIniFile ini(dir.path() + QStringLiteral("/settings/TarvexFile.ini"));
    QCOMPARE(ini.ReadString(QStringLiteral("WEB"), QStringLiteral("Enabled")), expected);
}

// QTEST_GUILESS_MAIN runs the tests with no GUI application, and the moc include is needed because
// the Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestWebRules)
#include "tst_WebRules.moc"
