/*
 * Checks how the main window connects the hub's engines to its pages, on a new window per test
 * built by TFormFixture. Each test drives one side and reads the other side directly. The sides
 * are a backup signal and the bus's pause flag, a language switch and page captions or a message
 * box, a system switch and the settings tab, an overview count and the transact tab, and the
 * settings facade and the controls that store through it. Because the checks follow the emit,
 * click or setter with no wait, every connection tested must act at once. The one modal question
 * is read and answered from a zero-delay timer.
 */
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "BusMaster.h"
#include "DailyRestart.h"
#include "DataView.h"
#include "DatabaseBackup.h"
#include "FormFixture.h"
#include "Hub.h"
#include "LanguageSwitcher.h"
#include "LanguageText.h"
#include "OrderList.h"
#include "PageConnection.h"
#include "PageDatabase.h"
#include "PageOrders.h"
#include "PageOverview.h"
#include "PageProtocol.h"
#include "PageSettings.h"
#include "PageTransact.h"
#include "PageUnitAdmin.h"
#include "ProgramLifecycle.h"
#include "SettingsFacade.h"
#include "SoftwareSelection.h"
#include "SoftwareSelectionView.h"

// Engines of other subsystems as the window connects them: the backup
// quietens the bus, the language reaches the database pages and the
// connect button.
class TestWindowWiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void BackupPausesAndResumesPolling();
    void DatabasePagesFollowLanguage_data();
    void DatabasePagesFollowLanguage();
    void ConnectButtonCaptionFromLanguage();
    void OrdersDeleteAsksMessage120_data();
    void OrdersDeleteAsksMessage120();
    void OrderTitlesFollowLanguage();
    void EinstellungFollowsSystemAndExtendedFields();
    void OverviewCountOpensTransactFiltered_data();
    void OverviewCountOpensTransactFiltered();
    void DailyRestartBoxFollowsTheHub();
    void UdpPortAndBackupFolderFollowTheHub();

private:
    std::unique_ptr<TFormFixture> FFixture;
    TMainWindow *FForm = nullptr;
};

void TestWindowWiring::init()
{
    FFixture = std::make_unique<TFormFixture>();
    // A new window per test, so that the language, settings and order list don't carry over
    // between tests.
    FForm = &FFixture->Create();
}

void TestWindowWiring::cleanup()
{
    FForm = nullptr;
    FFixture.reset();
}

void TestWindowWiring::BackupPausesAndResumesPolling()
{
    // The pause flag is read right after each emit with no event-loop turn, so the backup's
    // signals must reach the bus at once.
    TBusMaster *link = &FForm->Hub().Bus();
    QVERIFY(!link->PollingPaused());
    emit FForm->Hub().Backup().PollingPauseRequested();
    QVERIFY(link->PollingPaused());
    emit FForm->Hub().Backup().PollingResumeRequested();
    QVERIFY(!link->PollingPaused());
}

void TestWindowWiring::DatabasePagesFollowLanguage_data()
{
    QTest::addColumn<int>("sprache");
    QTest::newRow("english") << 1;
    QTest::newRow("spanish") << 3;
    QTest::newRow("german") << 0;
}

void TestWindowWiring::DatabasePagesFollowLanguage()
{
    QFETCH(int, sprache);
    // Switches to another language first so that the switch under test is a real change; german
    // (0) is reached from english (1).
    FForm->Language().Sprachumschaltung(sprache == 0 ? 1 : 0);
    FForm->Language().Sprachumschaltung(sprache);
    // LanguageText reads the expected text by number from the current language's file in the user
    // speech folder, so the pages are compared against the files themselves.
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    const QString file = FForm->Language().Landessprache();
    auto *database = FForm->findChild<TPageDatabase *>();
    auto *einstellung = FForm->findChild<TPageSettings *>();
    QVERIFY(database && einstellung);
    QCOMPARE(database->findChild<QCheckBox *>()->text(), LanguageText(folder, file, 2952));
    QStringList titles;
    for (const QGroupBox *group : einstellung->findChildren<QGroupBox *>())
        titles.append(group->title());
    // Group titles are matched in any order; the joined list is printed if one is missing.
    QVERIFY2(titles.contains(LanguageText(folder, file, 2901)), qPrintable(titles.join('|')));
    QVERIFY2(titles.contains(LanguageText(folder, file, 2906)), qPrintable(titles.join('|')));
}

void TestWindowWiring::ConnectButtonCaptionFromLanguage()
{
    FForm->Language().Sprachumschaltung(1);
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    QPushButton *button = FForm->findChild<TPageConnection *>()->ConnectButton();
    // The same text number read from the english and then the spanish file proves the caption
    // follows each switch.
    QCOMPARE(button->text(), LanguageText(folder, QStringLiteral("english"), 1030));
    FForm->Language().Sprachumschaltung(3);
    QCOMPARE(button->text(), LanguageText(folder, QStringLiteral("spanish"), 1030));
}

void TestWindowWiring::OrdersDeleteAsksMessage120_data()
{
    QTest::addColumn<QMessageBox::StandardButton>("answer");
    QTest::addColumn<int>("left");
    QTest::newRow("No keeps the orders") << QMessageBox::No << 1;
    QTest::newRow("Yes empties the list") << QMessageBox::Yes << 0;
}

void TestWindowWiring::OrdersDeleteAsksMessage120()
{
    QFETCH(QMessageBox::StandardButton, answer);
    QFETCH(int, left);
    FForm->Language().Sprachumschaltung(1);
    TOrderList &orders = FForm->Hub().Orders();
    // Merges one line so that the list has an order to delete.
    orders.MergeLine(QStringLiteral("010042000900000010000410005000"), QStringLiteral("0042"));
    QCOMPARE(orders.Count(), 1);
    QString text;
    QString title;
    // The question is modal: it is read and answered from the event loop.
    QTimer::singleShot(0, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        text = box->text();
        title = box->windowTitle();
        box->button(answer)->click();
    });
    // Returns only after the timer has answered the question.
    FForm->findChild<TPageOrders *>()->DeleteButton()->click();
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    QCOMPARE(text, LanguageMessage(folder, QStringLiteral("english"), 120));
    // Keeps the comparison above from passing with two empty strings.
    QVERIFY(!text.isEmpty());
    QCOMPARE(title, QStringLiteral("PC Tarvex 4.3.27.d84o09v"));
    // No keeps the single order; Yes empties the list.
    QCOMPARE(orders.Count(), left);
}

void TestWindowWiring::OrderTitlesFollowLanguage()
{
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    auto *view = FForm->findChild<TPageOrders *>()->findChild<QTableView *>();
    // English and then spanish, so that the headers are checked after each switch.
    for (int sprache : { 1, 3 }) {
        FForm->Language().Sprachumschaltung(sprache);
        const QString file = LanguageFileName(sprache);
        QStringList shown;
        // The first four column headers of the orders table, compared with texts 4030 to 4060 of
        // that language.
        for (int c = 0; c < 4; ++c)
            shown << view->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(shown,
            QStringList({ LanguageText(folder, file, 4030), LanguageText(folder, file, 4040),
                LanguageText(folder, file, 4050), LanguageText(folder, file, 4060) }));
    }
}

void TestWindowWiring::EinstellungFollowsSystemAndExtendedFields()
{
    // The tab follows a change of system and of "Extended Fields" at once,
    // not after a restart.
    FForm->SoftwareSelection().SetProgrammstart(false);
    auto *xml = FForm->findChild<QGroupBox *>(QStringLiteral("GroupBoxXMLSettings"));
    auto *operators = FForm->findChild<QGroupBox *>(QStringLiteral("GroupBoxOperator"));
    QVERIFY(xml && operators);
    QVERIFY(xml->isHidden());
    // EntryClicked is called on the view directly, which runs the same handling as a click on the
    // page.
    FForm->SelectionView().EntryClicked(int(pEcaros));
    QVERIFY(!xml->isHidden());
    // System pADP hides both boxes; the operator box then follows only the extended-fields box.
    FForm->SelectionView().EntryClicked(int(pADP));
    QVERIFY(xml->isHidden());
    QVERIFY(operators->isHidden());
    auto *extended = FForm->findChild<QCheckBox *>(QStringLiteral("CheckBoxExtendedFields"));
    QVERIFY(extended);
    // click() toggles the box and runs its handler, so each click shows its effect on the tab at
    // once.
    extended->click();
    QVERIFY(!operators->isHidden());
    extended->click();
    QVERIFY(operators->isHidden());
}

void TestWindowWiring::OverviewCountOpensTransactFiltered_data()
{
    QTest::addColumn<bool>("today");
    QTest::newRow("today") << true;
    QTest::newRow("total") << false;
}

// A count on the Overview tab opens the Transact tab with those records: for
// a data-file system, the lines still pending.
void TestWindowWiring::OverviewCountOpensTransactFiltered()
{
    QFETCH(bool, today);
    auto *overview = FForm->findChild<TPageOverview *>();
    auto *transact = FForm->findChild<TPageTransact *>();
    auto *view = FForm->findChild<TDataView *>();
    auto *tabs = FForm->findChild<QTabWidget *>();
    QVERIFY(overview && transact && view && tabs);
    // The overview is the first tab, so reaching transact below proves a switch of tab.
    QCOMPARE(tabs->indexOf(overview), 0);
    // The pending-lines count: today's when today is true, otherwise the total.
    overview->CountButton(dsLinePending, today)->click();
    QCOMPARE(tabs->currentWidget(), transact);
    // The filter selects pending lines, automatic refresh is off, the range ends today and starts
    // today only in the "today" row.
    QCOMPARE(view->Query().Filter(), QStringLiteral("Xml = 'p'"));
    QVERIFY(!view->Automatic());
    QCOMPARE(view->Ende(), QDate::currentDate());
    QCOMPARE(view->Start() == QDate::currentDate(), today);
}

// The daily restart is one setting of the hub's: a click on the box starts
// it and stores it, and a change made elsewhere (the web interface) shows in
// the box at once, without a click being taken for a new change.
void TestWindowWiring::DailyRestartBoxFollowsTheHub()
{
    auto *page = FForm->findChild<TPageProtocol *>();
    QVERIFY(page);
    QCheckBox *box = page->AutoShutdown();
    TSettingsFacade &settings = FForm->Hub().Settings();
    TDailyRestart &restart = FForm->Hub().Lifecycle().DailyRestart();
    // Counts the setting's changes, to tell a new change from a value that is only being shown.
    QSignalSpy changes(&settings, &TSettingsFacade::AutoRestartChanged);
    const bool before = box->isChecked();
    // Box and restart start out in agreement, whatever the stored value is.
    QCOMPARE(restart.Active(), before);

    box->click();
    QCOMPARE(restart.Active(), !before);
    QCOMPARE(changes.count(), 1);

    // The change from elsewhere is the second emission; showing it in the box must not add a
    // third.
    settings.SetAutoRestart(before);
    QCOMPARE(box->isChecked(), before);
    QCOMPARE(restart.Active(), before);
    // Showing the hub's value is no change of its own.
    QCOMPARE(changes.count(), 2);
}

// The units' port and the backup folder: the window's controls store
// through the hub, and show a change made elsewhere (the web interface)
// without taking it for a new one.
void TestWindowWiring::UdpPortAndBackupFolderFollowTheHub()
{
    auto *admin = FForm->findChild<TPageUnitAdmin *>();
    auto *database = FForm->findChild<TPageDatabase *>();
    QVERIFY(admin && database);
    TSettingsFacade &settings = FForm->Hub().Settings();
    // Precondition: the UDP link is not active during the test.
    QVERIFY(!settings.UdpActive());
    QSignalSpy ports(&settings, &TSettingsFacade::UdpPortChanged);
    admin->EditUDP()->setText(QStringLiteral("40555"));
    admin->ButtonSaveUdpPort()->click();
    QCOMPARE(ports.count(), 1);
    QCOMPARE(settings.UdpPort(), 40555);
    // SetUdpPort reports success; the edit shows 40556 and the count stays at 2, so the shown
    // value is not stored again.
    QVERIFY(settings.SetUdpPort(40556));
    QCOMPARE(admin->EditUDP()->text(), QStringLiteral("40556"));
    QCOMPARE(ports.count(), 2);

    QTemporaryDir elsewhere;
    QTemporaryDir typed;
    QVERIFY(elsewhere.isValid() && typed.isValid());
    QSignalSpy folders(&settings, &TSettingsFacade::BackupFolderChanged);
    QVERIFY(settings.SetBackupFolder(elsewhere.path()));
    // The folder is stored with a trailing slash, and the edit shows the stored form.
    QCOMPARE(database->FolderEdit()->text(), elsewhere.path() + QLatin1Char('/'));
    QCOMPARE(folders.count(), 1);
    // Typing stores at once: one setText gives one change, so the count goes from 1 to 2.
    database->FolderEdit()->setText(typed.path());
    QCOMPARE(folders.count(), 2);
    // Both the facade and the backup engine receive the path with the slash added.
    QCOMPARE(settings.BackupFolder(), typed.path() + QLatin1Char('/'));
    QCOMPARE(FForm->Hub().Backup().DatabaseBackupDirectory(), typed.path() + QLatin1Char('/'));
    // Left as typed: no slash pushed into the edit while the user types.
    QCOMPARE(database->FolderEdit()->text(), typed.path());
}

QTEST_MAIN(TestWindowWiring)
#include "tst_windowwiring.moc"
