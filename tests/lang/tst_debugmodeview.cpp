/*
 * Tests the debug mode of the main window, which a double click on the start page logo switches on
 * and off. Switching on widens the window and shows the monitor tab, and the network and debug
 * tabs only when NETWORK/Connect is set or a DEBUG section exists in the INI file. Switching off
 * restores the width, hides those tabs and returns to the start page. A second test checks that
 * the debug check boxes write their DEBUG keys only after the start phase has ended.
 */
#include <QCheckBox>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "DebugModeView.h"
#include "DebugSettings.h"
#include "FormFixture.h"
#include "MonitorOutput.h"
#include "NetworkUnits.h"
#include "PageConnection.h"
#include "PageStart.h"
#include "PageUnitRequests.h"
#include "SoftwareSelection.h"

class TestDebugModeView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void logoDoubleClickToggles_data();
    void logoDoubleClickToggles();
    void debugCheckBoxesWriteSection();

private:
    std::unique_ptr<TFormFixture> FFixture;
};

void TestDebugModeView::init() { FFixture = std::make_unique<TFormFixture>(); }

void TestDebugModeView::cleanup() { FFixture.reset(); }

void TestDebugModeView::logoDoubleClickToggles_data()
{
    QTest::addColumn<bool>("udp");
    QTest::addColumn<bool>("debugSection");
    QTest::addColumn<int>("width");
    // The width depends only on the NETWORK/Connect setting: 1024 with it, 920 without; the DEBUG
    // section only decides whether the debug tab shows.
    QTest::newRow("plain") << false << false << 920;
    QTest::newRow("udp") << true << false << 1024;
    QTest::newRow("debug section") << false << true << 920;
    QTest::newRow("both") << true << true << 1024;
}

void TestDebugModeView::logoDoubleClickToggles()
{
    QFETCH(bool, udp);
    QFETCH(bool, debugSection);
    QFETCH(int, width);
    if (udp)
        FFixture->SetIni(QStringLiteral("NETWORK"), QStringLiteral("Connect"), QStringLiteral("1"));
    if (debugSection)
        FFixture->SetIni(QStringLiteral("DEBUG"), QStringLiteral("xmlTest"), QStringLiteral("0"));
    TMainWindow &form = FFixture->Create();
    // The listener state is read at the first show, which this window never has.
    form.Hub().Units().ReadConfiguration();
    QTabWidget *pages = form.PageControl();
    QTabWidget *admin = form.PageAdministration();
    // The three diagnostic tabs follow the Mobidos tab.
    const int monitor = pages->indexOf(form.findChild<TPageUnitRequests *>()) + 1;
    // The network and debug tabs sit directly after the monitor tab.
    const int network = monitor + 1;
    const int debug = monitor + 2;
    // 830 is the width outside debug mode.
    QCOMPARE(form.width(), 830);
    QVERIFY(!pages->isTabVisible(monitor));

    // Another page is made current so that the return to the start page on switching off can be
    // seen.
    pages->setCurrentWidget(form.findChild<TPageConnection *>());
    QTest::mouseDClick(form.findChild<TPageStart *>()->Logo(), Qt::LeftButton);
    QCOMPARE(form.width(), width);
    QVERIFY(pages->isTabVisible(monitor));
    QCOMPARE(pages->isTabVisible(network), udp);
    QCOMPARE(pages->isTabVisible(debug), debugSection);
    // Debug mode also shows the administration tab at index 2.
    QVERIFY(admin->isTabVisible(2));

    QTest::mouseDClick(form.findChild<TPageStart *>()->Logo(), Qt::LeftButton);
    QCOMPARE(form.width(), 830);
    QVERIFY(!pages->isTabVisible(monitor));
    QVERIFY(!pages->isTabVisible(network));
    QVERIFY(!pages->isTabVisible(debug));
    QVERIFY(!admin->isTabVisible(2));
    QCOMPARE(pages->currentWidget(), form.findChild<TPageStart *>());
}

void TestDebugModeView::debugCheckBoxesWriteSection()
{
    TMainWindow &form = FFixture->Create();
    auto *xmlTest = form.findChild<QCheckBox *>(QStringLiteral("CheckBoxXmlTest"));
    auto *debugStart = form.findChild<QCheckBox *>(QStringLiteral("CheckBoxDebugStart"));
    // While starting, setting the boxes from the file writes nothing back.
    xmlTest->setChecked(true);
    QCOMPARE(FFixture->Ini(QStringLiteral("DEBUG"), QStringLiteral("xmlTest")), QStringLiteral("<none>"));
    // Ends the start phase; from here each change of a box writes its key.
    form.SoftwareSelection().SetProgrammstart(false);
    xmlTest->setChecked(false);
    debugStart->setChecked(true);
    // An unchecked box is written as "0" and a checked one as "-1".
    QCOMPARE(FFixture->Ini(QStringLiteral("DEBUG"), QStringLiteral("xmlTest")), QStringLiteral("0"));
    QCOMPARE(FFixture->Ini(QStringLiteral("DEBUG"), QStringLiteral("onStart")), QStringLiteral("-1"));
    // Reading the section back turns "-1" into true and "0" into false.
    const TDebugSettings read = TDebugSettings::Read(TIniFile(FFixture->Paths().IniFile()));
    QVERIFY(read.SectionExists);
    QVERIFY(read.OnStart);
    QVERIFY(!read.XmlTest);
}

QTEST_MAIN(TestDebugModeView)
#include "tst_debugmodeview.moc"
