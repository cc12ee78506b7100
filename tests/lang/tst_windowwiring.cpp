#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>

#include "DatabaseBackup.h"
#include "FormFixture.h"
#include "FrmVerbindung.h"
#include "Hub.h"
#include "LanguageSwitcher.h"
#include "LanguageText.h"
#include "PageConnection.h"
#include "PageDatabase.h"
#include "PageEinstellung.h"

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

private:
    std::unique_ptr<TFormFixture> FFixture;
    TFormMain *FForm = nullptr;
};

void TestWindowWiring::init()
{
    FFixture = std::make_unique<TFormFixture>();
    FForm = &FFixture->Create();
}

void TestWindowWiring::cleanup()
{
    FForm = nullptr;
    FFixture.reset();
}

void TestWindowWiring::BackupPausesAndResumesPolling()
{
    TFormVerbindung *link = &FForm->Hub().Bus();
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
    FForm->Language().Sprachumschaltung(sprache == 0 ? 1 : 0);
    FForm->Language().Sprachumschaltung(sprache);
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    const QString file = FForm->Language().Landessprache();
    auto *database = FForm->findChild<TPageDatabase *>();
    auto *einstellung = FForm->findChild<TPageEinstellung *>();
    QVERIFY(database && einstellung);
    QCOMPARE(database->findChild<QCheckBox *>()->text(), LanguageText(folder, file, 2952));
    QStringList titles;
    for (const QGroupBox *group : einstellung->findChildren<QGroupBox *>())
        titles.append(group->title());
    QVERIFY2(titles.contains(LanguageText(folder, file, 2901)), qPrintable(titles.join('|')));
    QVERIFY2(titles.contains(LanguageText(folder, file, 2906)), qPrintable(titles.join('|')));
}

void TestWindowWiring::ConnectButtonCaptionFromLanguage()
{
    FForm->Language().Sprachumschaltung(1);
    const QString folder = FFixture->Paths().DirUserSpeechFiles;
    QPushButton *button = FForm->findChild<TPageConnection *>()->ConnectButton();
    QCOMPARE(button->text(), LanguageText(folder, QStringLiteral("english"), 1030));
    FForm->Language().Sprachumschaltung(3);
    QCOMPARE(button->text(), LanguageText(folder, QStringLiteral("spanish"), 1030));
}

QTEST_MAIN(TestWindowWiring)
#include "tst_windowwiring.moc"
