/*
 * Tests TAdminLock against a real INI file in a fresh temporary folder for each test. init()
 * builds the folder, a logger writing into its "log" subfolder, and a lock bound to both, and
 * cleanup() tears them down in reverse order. Stored() and Store() read and write the
 * Administration/String value directly, around the lock, so a test can plant a hash, a plain value
 * or a damaged string before ApplyAdminLock sets the start state. The tests then drive Login,
 * Logout and ChangePassword and check the returned codes, the Unlocked() state and what ends up in
 * the file and the log.
 */
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "AdminLock.h"
#include "IniFile.h"
#include "Logger.h"

class TestAdminLock : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noPasswordStartsUnlocked();
    void storedHashStartsLocked();
    void loginWithRightAndWrongPassword_data();
    void loginWithRightAndWrongPassword();
    void logoutLocks();
    void logoutWithoutPasswordLocksUntilEmptyLogin();
    void changePassword();
    void changePasswordRefusals();
    void changeToEmptyRemovesLock();
    void plainValueIsMigratedToHash();
    void hashedValueIsNotAPassword();
    void damagedHashNeverUnlocks_data();
    void damagedHashNeverUnlocks();
    void passwordNeverReachesLogOrFile();

private:
    QString Stored() const;
    void Store(const QString &value);

    // Owns the temporary folder that holds both the INI file and the log folder; it is released
    // last so the files exist as long as the logger and lock do.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TLogger> FLogger;
    std::unique_ptr<TAdminLock> FLock;
    QString FIniFile;
};

void TestAdminLock::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FIniFile = FDir->filePath(QStringLiteral("TarvexFile.ini"));
    FLogger = std::make_unique<TLogger>();
    FLogger->SetDirectory(FDir->filePath(QStringLiteral("log")));
    FLogger->SetActive(true);
    // The lock keeps a reference to *FLogger, so the logger is created first here and must outlive
    // the lock.
    FLock = std::make_unique<TAdminLock>(TIniFile(FIniFile), *FLogger);
}

void TestAdminLock::cleanup()
{
    // Reverse order of init(): the lock goes before the logger it refers to, and the folder goes
    // last.
    FLock.reset();
    FLogger.reset();
    FDir.reset();
}

QString TestAdminLock::Stored() const
{
    // An absent key reads as an empty string, so an empty result and "no password" look the same
    // to the tests.
    return ReadIniString(FIniFile, QStringLiteral("Administration"), QStringLiteral("String"), QString());
}

void TestAdminLock::Store(const QString &value)
{
    // QVERIFY in a helper returns only from Store itself; the failure is still recorded for the
    // calling test.
    QVERIFY(WriteIniString(FIniFile, QStringLiteral("Administration"), QStringLiteral("String"), value));
}

void TestAdminLock::noPasswordStartsUnlocked()
{
    // The spy is attached before ApplyAdminLock so that the signal from starting is counted;
    // exactly one LockChanged with true is expected.
    QSignalSpy spy(FLock.get(), &TAdminLock::LockChanged);
    QVERIFY(FLock->ApplyAdminLock());
    QVERIFY(FLock->Unlocked());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TestAdminLock::storedHashStartsLocked()
{
    // The second argument of HashPassword becomes the iteration field of the hash; the tests pass
    // 1000, not PBKDF2_ITERATIONS.
    Store(TAdminLock::HashPassword(QStringLiteral("geheim"), 1000));
    QVERIFY(!FLock->ApplyAdminLock());
    QVERIFY(!FLock->Unlocked());
}

void TestAdminLock::loginWithRightAndWrongPassword_data()
{
    // Rows check exact matching: a different case, an extra character, a prefix or empty input
    // must all fail.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("unlocked");
    QTest::newRow("right") << "Geheim1" << true;
    QTest::newRow("case differs") << "geheim1" << false;
    QTest::newRow("extra X") << "Geheim1X" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("prefix") << "Geheim" << false;
}

void TestAdminLock::loginWithRightAndWrongPassword()
{
    QFETCH(QString, typed);
    QFETCH(bool, unlocked);
    Store(TAdminLock::HashPassword(QStringLiteral("Geheim1"), 1000));
    FLock->ApplyAdminLock();
    QCOMPARE(FLock->Login(typed), unlocked);
    QCOMPARE(FLock->Unlocked(), unlocked);
}

// After Logout the same password unlocks again, so logging out only locks and does not change the
// stored value.
void TestAdminLock::logoutLocks()
{
    Store(TAdminLock::HashPassword(QStringLiteral("pw"), 1000));
    FLock->ApplyAdminLock();
    QVERIFY(FLock->Login(QStringLiteral("pw")));
    FLock->Logout();
    QVERIFY(!FLock->Unlocked());
    QVERIFY(FLock->Login(QStringLiteral("pw")));
}

// With no password stored, Logout still locks, and only an empty login unlocks again; any typed
// text is refused.
void TestAdminLock::logoutWithoutPasswordLocksUntilEmptyLogin()
{
    QVERIFY(FLock->ApplyAdminLock());
    FLock->Logout();
    QVERIFY(!FLock->Unlocked());
    QVERIFY(!FLock->Login(QStringLiteral("anything")));
    QVERIFY(FLock->Login(QString()));
}

void TestAdminLock::changePassword()
{
    QVERIFY(FLock->ApplyAdminLock());
    // With no password set, the old password is the empty string; the new value is stored hashed
    // and the lock stays unlocked.
    QCOMPARE(FLock->ChangePassword(QString(), QStringLiteral("neu"), QStringLiteral("neu")), TAdminLock::crOk);
    QVERIFY(TAdminLock::IsHashed(Stored()));
    QVERIFY(FLock->Unlocked());
    FLock->Logout();
    // Once a password exists, an empty login no longer unlocks.
    QVERIFY(!FLock->Login(QString()));
    QVERIFY(FLock->Login(QStringLiteral("neu")));

    // A fresh start with the stored hash is locked.
    TAdminLock restarted { TIniFile(FIniFile), *FLogger };
    QVERIFY(!restarted.ApplyAdminLock());
    QVERIFY(restarted.Login(QStringLiteral("neu")));
}

void TestAdminLock::changePasswordRefusals()
{
    Store(TAdminLock::HashPassword(QStringLiteral("alt"), 1000));
    const QString before = Stored();
    FLock->ApplyAdminLock();
    // Locked: no change even with the right old password.
    QCOMPARE(
        FLock->ChangePassword(QStringLiteral("alt"), QStringLiteral("a"), QStringLiteral("a")), TAdminLock::crOldWrong);
    // After logging in, a wrong old password gives crOldWrong, and a right one with differing new
    // and confirmation gives crMismatch.
    QVERIFY(FLock->Login(QStringLiteral("alt")));
    QCOMPARE(FLock->ChangePassword(QStringLiteral("falsch"), QStringLiteral("a"), QStringLiteral("a")),
        TAdminLock::crOldWrong);
    QCOMPARE(
        FLock->ChangePassword(QStringLiteral("alt"), QStringLiteral("a"), QStringLiteral("b")), TAdminLock::crMismatch);
    // None of the three refused calls changed the stored value.
    QCOMPARE(Stored(), before);
}

void TestAdminLock::changeToEmptyRemovesLock()
{
    Store(TAdminLock::HashPassword(QStringLiteral("alt"), 1000));
    FLock->ApplyAdminLock();
    QVERIFY(FLock->Login(QStringLiteral("alt")));
    // Empty new and confirmation values remove the password: the key is cleared and a restarted
    // lock starts unlocked.
    QCOMPARE(FLock->ChangePassword(QStringLiteral("alt"), QString(), QString()), TAdminLock::crOk);
    QCOMPARE(Stored(), QString());
    TAdminLock restarted { TIniFile(FIniFile), *FLogger };
    QVERIFY(restarted.ApplyAdminLock());
}

void TestAdminLock::plainValueIsMigratedToHash()
{
    // An older installation kept the password as it was typed.
    Store(QStringLiteral("Werkstatt"));
    // A plain stored value counts as a password, so the start is locked, and the value is
    // rewritten as a hash at this point.
    QVERIFY(!FLock->ApplyAdminLock());
    const QString stored = Stored();
    QVERIFY2(TAdminLock::IsHashed(stored), qPrintable(stored));
    QVERIFY(!stored.contains(QStringLiteral("Werkstatt")));
    // The migrated hash has four '$'-separated fields: field 1 is the iteration count, field 2 has
    // 32 characters and field 3 has 64.
    const QStringList parts = stored.split(QLatin1Char('$'));
    QCOMPARE(parts.size(), 4);
    QCOMPARE(parts.at(1).toInt(), TAdminLock::PBKDF2_ITERATIONS);
    QCOMPARE(parts.at(2).size(), 32);
    QCOMPARE(parts.at(3).size(), 64);
    // The migrated hash keeps the exact case of the old plain value.
    QVERIFY(!FLock->Login(QStringLiteral("werkstatt")));
    QVERIFY(FLock->Login(QStringLiteral("Werkstatt")));
    // Migrated once: the hash stays as it is.
    FLock->ApplyAdminLock();
    QCOMPARE(Stored(), stored);
}

void TestAdminLock::hashedValueIsNotAPassword()
{
    Store(TAdminLock::HashPassword(QStringLiteral("x"), 1000));
    FLock->ApplyAdminLock();
    // Typing the stored hash string itself must not unlock.
    QVERIFY(!FLock->Login(Stored()));
}

void TestAdminLock::damagedHashNeverUnlocks_data()
{
    QTest::addColumn<QString>("stored");
    // Each row damages one field of a valid hash of "pw" and joins the fields again with '$';
    // "missing part" keeps only three fields.
    const QString good = TAdminLock::HashPassword(QStringLiteral("pw"), 1000);
    const QStringList parts = good.split(QLatin1Char('$'));
    QTest::newRow("zero iterations") << QStringList { parts[0], "0", parts[2], parts[3] }.join(QLatin1Char('$'));
    QTest::newRow("text iterations") << QStringList { parts[0], "x", parts[2], parts[3] }.join(QLatin1Char('$'));
    QTest::newRow("short hash") << QStringList { parts[0], parts[1], parts[2], "abcd" }.join(QLatin1Char('$'));
    QTest::newRow("no salt") << QStringList { parts[0], parts[1], "", parts[3] }.join(QLatin1Char('$'));
    QTest::newRow("missing part") << QStringList { parts[0], parts[1], parts[2] }.join(QLatin1Char('$'));
}

void TestAdminLock::damagedHashNeverUnlocks()
{
    QFETCH(QString, stored);
    Store(stored);
    // A damaged value starts locked, and neither "pw", an empty login nor the value itself
    // unlocks, so it is treated neither as a hash of "pw" nor as a plain password.
    QVERIFY(!FLock->ApplyAdminLock());
    QVERIFY(!FLock->Login(QStringLiteral("pw")));
    QVERIFY(!FLock->Login(QString()));
    QVERIFY(!FLock->Login(stored));
}

void TestAdminLock::passwordNeverReachesLogOrFile()
{
    // The plain value is migrated by ApplyAdminLock, then right, wrong and right logins and a
    // change of password each get a chance to write to the log.
    Store(QStringLiteral("Klartext77"));
    FLock->ApplyAdminLock();
    FLock->Login(QStringLiteral("Klartext77"));
    FLock->Login(QStringLiteral("Versuch55"));
    FLock->Login(QStringLiteral("Klartext77"));
    FLock->ChangePassword(QStringLiteral("Klartext77"), QStringLiteral("Neues99"), QStringLiteral("Neues99"));
    // Save writes the logger's entries out so the files can be read below.
    FLogger->Save();
    QByteArray everything;
    for (const QString &name : QDir(FDir->filePath(QStringLiteral("log"))).entryList(QDir::Files)) {
        QFile f(FDir->filePath(QStringLiteral("log/") + name));
        QVERIFY(f.open(QIODevice::ReadOnly));
        everything += f.readAll();
    }
    // The log must mention the admin password at all; otherwise the search for secrets below would
    // pass on an empty log.
    QVERIFY(everything.contains("admin password"));
    QFile ini(FIniFile);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // The INI file is appended so that one search covers both the log and the settings file.
    everything += ini.readAll();
    for (const char *secret : { "Klartext77", "Versuch55", "Neues99" })
        QVERIFY2(!everything.contains(secret), secret);
}

// No widgets are needed, so the test runs without a GUI; the moc include is needed for the
// Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestAdminLock)
#include "tst_adminlock.moc"
