/*
 * Tests the admin lock as the main window shows it, by typing into its line edits and clicking its
 * buttons. Each test builds the window through TFormFixture, seeding the stored password with
 * SetIni first where needed, and Start() then picks out the start and password pages and runs
 * ApplyAdminLock. LooksLocked() and LooksUnlocked() each check the login button caption, the
 * password edit, the connect button and the visibility of several tabs at once. The password
 * page's confirm button caption and cleared fields show whether a change was taken.
 */
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "AdminLock.h"
#include "AdminLockView.h"
#include "FormFixture.h"
#include "PageConnection.h"
#include "PagePassword.h"
#include "PageProtocol.h"
#include "PageSettings.h"
#include "PageStart.h"

// The lock as the window shows it. Starting the lock runs as the first show
// does after loading the configuration (ApplyAdminLock).
class TestAdminLockView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void noPasswordStartsUnlocked();
    void storedPasswordStartsLocked();
    void wrongPasswordStaysLocked();
    void loginAndLogout();
    void changePasswordFromThePage();
    void changePasswordRefused_data();
    void changePasswordRefused();

private:
    void Start();
    bool TabVisible(QWidget *page) const;
    bool LooksUnlocked() const;
    bool LooksLocked() const;

    std::unique_ptr<TFormFixture> FFixture;
    // Raw pointers into the window returned by FFixture->Create(); they are valid only between
    // Start() and cleanup().
    TMainWindow *FForm = nullptr;
    TPageStart *FStart = nullptr;
    TPagePassword *FPassword = nullptr;
    std::unique_ptr<TAdminLock> FLock;
};

void TestAdminLockView::init() { FFixture = std::make_unique<TFormFixture>(); }

void TestAdminLockView::cleanup()
{
    // FForm points into the window that the fixture created, so it is cleared before the fixture
    // is released.
    FForm = nullptr;
    FFixture.reset();
}

// Must run after any SetIni, because ApplyAdminLock reads the stored password at this point.
void TestAdminLockView::Start()
{
    FForm = &FFixture->Create();
    FStart = FForm->findChild<TPageStart *>();
    FPassword = FForm->findChild<TPagePassword *>();
    FForm->findChild<TAdminLock *>()->ApplyAdminLock();
}

bool TestAdminLockView::TabVisible(QWidget *page) const
{
    // Hidden tabs stay in the tab widget, so the page is mapped to its index and asked for
    // visibility there.
    return FForm->PageControl()->isTabVisible(FForm->PageControl()->indexOf(page));
}

bool TestAdminLockView::LooksUnlocked() const
{
    return FStart->LoginButton()->text() == QStringLiteral("Abmelden") && !FStart->PasswordEdit()->isEnabled()
        && FForm->findChild<TPageConnection *>()->ConnectButton()->isEnabled()
        && TabVisible(FForm->findChild<TPageProtocol *>()) && TabVisible(FForm->PageAdministration())
        && TabVisible(FForm->findChild<TPageSettings *>());
}

// Not simply the negation of LooksUnlocked: the start and connection tabs must also stay visible,
// and a mixed state fails both checks.
bool TestAdminLockView::LooksLocked() const
{
    return FStart->LoginButton()->text() == QStringLiteral("Anmelden") && FStart->PasswordEdit()->isEnabled()
        && !FForm->findChild<TPageConnection *>()->ConnectButton()->isEnabled()
        && !TabVisible(FForm->findChild<TPageProtocol *>()) && !TabVisible(FForm->PageAdministration())
        && !TabVisible(FForm->findChild<TPageSettings *>()) && TabVisible(FStart)
        && TabVisible(FForm->findChild<TPageConnection *>());
}

void TestAdminLockView::noPasswordStartsUnlocked()
{
    Start();
    QVERIFY(LooksUnlocked());
}

void TestAdminLockView::storedPasswordStartsLocked()
{
    // A plain value, as an older installation stored it.
    FFixture->SetIni(QStringLiteral("Administration"), QStringLiteral("String"), QStringLiteral("Meister"));
    Start();
    QVERIFY(LooksLocked());
    // The plain value of an older installation is now a hash.
    QVERIFY(TAdminLock::IsHashed(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("String"))));
}

void TestAdminLockView::wrongPasswordStaysLocked()
{
    FFixture->SetIni(QStringLiteral("Administration"), QStringLiteral("String"), QStringLiteral("Meister"));
    Start();
    FStart->PasswordEdit()->setText(QStringLiteral("meister"));
    FStart->LoginButton()->click();
    QVERIFY(LooksLocked());
    // The password edit is emptied even after a failed login.
    QCOMPARE(FStart->PasswordEdit()->text(), QString());
}

void TestAdminLockView::loginAndLogout()
{
    FFixture->SetIni(QStringLiteral("Administration"), QStringLiteral("String"), QStringLiteral("Meister"));
    Start();
    FStart->PasswordEdit()->setText(QStringLiteral("Meister"));
    FStart->LoginButton()->click();
    QVERIFY(LooksUnlocked());
    QCOMPARE(FStart->PasswordEdit()->text(), QString());
    // The same button now logs out, since its caption changed to "Abmelden".
    FStart->LoginButton()->click();
    QVERIFY(LooksLocked());
}

void TestAdminLockView::changePasswordFromThePage()
{
    Start();
    // No password is stored, so the old password field stays empty.
    FPassword->OldPassword()->setText(QString());
    FPassword->NewPassword()->setText(QStringLiteral("Neu1"));
    FPassword->Confirmation()->setText(QStringLiteral("Neu1"));
    FPassword->ConfirmButton()->click();
    // A taken change shows "OK" on the confirm button and empties the new password field.
    QCOMPARE(FPassword->ConfirmButton()->text(), QStringLiteral("OK"));
    QCOMPARE(FPassword->NewPassword()->text(), QString());
    QVERIFY(LooksUnlocked());
    // No password before, a password now: logging out locks.
    FStart->LoginButton()->click();
    QVERIFY(LooksLocked());
    FStart->PasswordEdit()->setText(QStringLiteral("Neu1"));
    FStart->LoginButton()->click();
    QVERIFY(LooksUnlocked());
}

void TestAdminLockView::changePasswordRefused_data()
{
    QTest::addColumn<QString>("oldText");
    QTest::addColumn<QString>("newText");
    QTest::addColumn<QString>("confirmation");
    // One row fails the old password check and one the confirmation check.
    QTest::newRow("old wrong") << "falsch"
                               << "a"
                               << "a";
    QTest::newRow("confirmation differs") << "Meister"
                                          << "a"
                                          << "b";
}

void TestAdminLockView::changePasswordRefused()
{
    QFETCH(QString, oldText);
    QFETCH(QString, newText);
    QFETCH(QString, confirmation);
    FFixture->SetIni(QStringLiteral("Administration"), QStringLiteral("String"), QStringLiteral("Meister"));
    Start();
    FStart->PasswordEdit()->setText(QStringLiteral("Meister"));
    FStart->LoginButton()->click();
    // Read after Start, so this is already the migrated hash, not the plain "Meister".
    const QString stored = FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("String"));
    FPassword->OldPassword()->setText(oldText);
    FPassword->NewPassword()->setText(newText);
    FPassword->Confirmation()->setText(confirmation);
    FPassword->ConfirmButton()->click();
    // A refused change leaves the stored value, keeps the typed new password and shows no "OK".
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("String")), stored);
    QCOMPARE(FPassword->NewPassword()->text(), newText);
    QVERIFY(FPassword->ConfirmButton()->text() != QStringLiteral("OK"));
}

// Widgets are created, so a full application object is needed.
QTEST_MAIN(TestAdminLockView)
#include "tst_adminlockview.moc"
