/*
 * Tests the software-selection page of the main window. Each test gets a new window from
 * TFormFixture in init, clicks a system's entry on TPageSoftware by its ordinal, and checks what
 * follows: the visible groups and tabs, the window title, the ini values and the signals emitted.
 * ShownGroups, ShownDebugControls and WebServiceLabels turn widget state into string lists, so one
 * QCOMPARE covers a whole screen. init clears the start-up flag so that handlers write settings,
 * and ignoredWhileStarting sets it again to check the opposite case. The order tests plug lambdas
 * into the selection for the order count and for the user's answer.
 */
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "DebugModeView.h"
#include "FormFixture.h"
#include "LanguageSwitcher.h"
#include "PageOrders.h"
#include "PageSoftware.h"
#include "SoftwareSelection.h"
#include "SoftwareSelectionView.h"
#include "VolvoGroup.h"
#include "WebServiceGroup.h"
#include "WegosGroup.h"

namespace {

// The groups the selection shows or hides, by object name.
const QStringList GROUPS { "GroupBoxWebService", "ButtonAliveTest", "GroupBoxRamos", "GroupBoxQNT", "GroupBoxDracar",
    "GroupBoxWEGOS", "GroupBoxVOLVO", "GroupBoxFileNames", "EditDataFile", "GroupBoxWorkshop", "CheckBoxExtendedFields",
    "GroupBoxDelete", "GroupBoxImportFolder", "GroupBoxEDV", "GroupBoxXmlSettings", "PanelVaudisX",
    "GroupBoxExportFolder", "GroupBoxCOSware", "CheckBoxVisma", "LabelCompany" };

// Groups shown for systems 0 to 4 and 8; applyPerSystem_data adds or removes single entries per
// system.
const QStringList FILE_GROUPS { "GroupBoxFileNames", "EditDataFile", "GroupBoxWorkshop", "GroupBoxDelete",
    "GroupBoxImportFolder", "GroupBoxEDV" };
// The web service box and its alive-test button; systems 5, 6, 7 and 11 show them together.
const QStringList WEB_GROUPS { "GroupBoxWebService", "ButtonAliveTest" };

} // namespace

// Each slot runs between init and cleanup, so every test starts on a new window whose system is
// pFile.
class TestSoftwareSelectionView : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void applyPerSystem_data();
    void applyPerSystem();
    void ignoredWhileStarting();
    void ordersListedAnsweredNoPutsSelectionBack();
    void ordersListedAnsweredYes();
    void leavingAutolineXmlClearsExtendedFields();
    void cosWareStrikesOutCheckDispensingData();
    void xmlTabOnlyInDebugMode_data();
    void xmlTabOnlyInDebugMode();
    void altF9WithXmlTestSelectsNext();
    void debugControlsOnlyForTheirSystem_data();
    void debugControlsOnlyForTheirSystem();
    void vaudisXNamesItsOwnFields();

private:
    QStringList ShownGroups() const;
    QStringList ShownDebugControls() const;
    QStringList WebServiceLabels() const;
    void Click(int ordinal);

    // The fixture owns the window; FForm and FPage point into it and are valid only until cleanup
    // resets it.
    std::unique_ptr<TFormFixture> FFixture;
    TMainWindow *FForm = nullptr;
    TPageSoftware *FPage = nullptr;
};

void TestSoftwareSelectionView::init()
{
    FFixture = std::make_unique<TFormFixture>();
    FForm = &FFixture->Create();
    // The software page is found by type; if QVERIFY fails here, the test body is not run.
    FPage = FForm->findChild<TPageSoftware *>();
    QVERIFY(FPage);
    // As after the first show: handlers write settings from now on.
    FForm->SoftwareSelection().SetProgrammstart(false);
}

void TestSoftwareSelectionView::cleanup()
{
    // Cleared before the reset so that no dangling pointer survives into the next test.
    FForm = nullptr;
    FFixture.reset();
}

QStringList TestSoftwareSelectionView::ShownGroups() const
{
    QStringList shown;
    for (const QString &name : GROUPS) {
        auto *w = FForm->findChild<QWidget *>(name);
        // A missing widget yields a one-element list that names it, so the comparison fails with
        // that name in its message.
        if (!w)
            return { QStringLiteral("missing ") + name };
        // isHidden reads the widget's own hide flag, so the check works on a window that is not
        // shown.
        if (!w->isHidden())
            shown.append(name);
    }
    // Sorted so that the order of GROUPS doesn't matter; applyPerSystem sorts the expected list
    // the same way.
    shown.sort();
    return shown;
}

QStringList TestSoftwareSelectionView::ShownDebugControls() const
{
    const auto *web = FForm->findChild<TWebServiceGroup *>();
    // The order of these pairs fixes the order of the result, so a system that shows both
    // web-service controls lists them as VaudisXAdmin, APIservice.
    const QList<std::pair<QString, QWidget *>> controls { { "WEGOS", FForm->findChild<TWegosGroup *>()->DebugButton() },
        { "VOLVO", FForm->findChild<TVolvoGroup *>()->DebugButton() }, { "VaudisXAdmin", web->VaudisXAdmin() },
        { "APIservice", web->ApiService() } };
    QStringList shown;
    for (const auto &[name, control] : controls)
        if (!control->isHidden())
            shown.append(name);
    return shown;
}

QStringList TestSoftwareSelectionView::WebServiceLabels() const
{
    QStringList texts;
    // Labels without text are left out, and the list is sorted so that layout order doesn't
    // matter.
    for (const QLabel *label : FForm->findChild<TWebServiceGroup *>()->findChildren<QLabel *>())
        if (!label->text().isEmpty())
            texts.append(label->text());
    texts.sort();
    return texts;
}

// The ordinal is also the TSoftware value; click() runs the same handlers as a user's click.
void TestSoftwareSelectionView::Click(int ordinal) { FPage->Entry(ordinal)->click(); }

void TestSoftwareSelectionView::applyPerSystem_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QStringList>("shown");
    // Whether the orders tab is visible after the switch.
    QTest::addColumn<bool>("ordersTab");
    QTest::addColumn<QString>("workshop"); // "7" in the edit becomes ...
    // The bool argument that NetworkTimerRequested carries.
    QTest::addColumn<bool>("networkTimer");
    QTest::addColumn<QString>("edv"); // written with "ja" ticked
    // The value QualityNameLengthChanged carries: 25 for systems 8, 9 and 11, and 12 for the rest.
    QTest::addColumn<int>("qualityLength");

    const QStringList files = FILE_GROUPS;
    QTest::newRow("0 File") << 0 << files << true << "0007" << false << "1" << 12;
    QTest::newRow("1 Automaster") << 1 << files << true << "0007" << false << "1" << 12;
    QTest::newRow("2 Autoline CN") << 2 << files << true << "0007" << false << "1" << 12;
    QTest::newRow("3 Visma") << 3 << files + QStringList { "CheckBoxVisma" } << true << "0007" << false << "1" << 12;
    QStringList adp = files;
    // System 4 shows the file groups without EditDataFile, and adds the extended-fields box.
    adp.removeAll(QStringLiteral("EditDataFile"));
    QTest::newRow("4 Autoline XML") << 4 << adp + QStringList { "CheckBoxExtendedFields" } << true << "0007" << false
                                    << "1" << 12;
    QTest::newRow("5 ec@ros 2") << 5 << WEB_GROUPS + QStringList { "GroupBoxEDV", "GroupBoxXmlSettings" } << false
                                << "0007" << true << "1" << 12;
    QTest::newRow("6 VaudisPro") << 6 << WEB_GROUPS + QStringList { "GroupBoxEDV", "GroupBoxXmlSettings" } << false
                                 << "0007" << true << "0" << 12;
    QTest::newRow("7 VaudisX") << 7 << WEB_GROUPS + QStringList { "GroupBoxXmlSettings", "PanelVaudisX" } << false
                               << "0007" << true << "0" << 12;
    // System 8 is the only row where the workshop stays "7" unpadded and the quality length is 25
    // with the orders tab shown.
    QTest::newRow("8 Autoline CSV") << 8 << files + QStringList { "GroupBoxExportFolder", "LabelCompany" } << true
                                    << "7" << false << "1" << 25;
    QTest::newRow("9 Maximo") << 9
                              << QStringList { "GroupBoxWebService", "GroupBoxQNT", "GroupBoxEDV",
                                     "GroupBoxExportFolder" }
                              << false << "0007" << true << "1" << 25;
    QTest::newRow("10 DRACAR+") << 10 << QStringList { "GroupBoxWebService", "GroupBoxDracar" } << false << "0007"
                                << true << "1" << 12;
    QTest::newRow("11 COSware") << 11
                                << WEB_GROUPS + QStringList { "GroupBoxEDV", "GroupBoxExportFolder", "GroupBoxCOSware" }
                                << false << "0007" << false << "1" << 25;
    QTest::newRow("12 RAMOS") << 12 << QStringList { "GroupBoxRamos", "GroupBoxEDV" } << false << "0007" << true << "1"
                              << 12;
    QTest::newRow("13 WEGOS") << 13 << QStringList { "GroupBoxWEGOS", "GroupBoxXmlSettings" } << false << "0007" << true
                              << "0" << 12;
    QTest::newRow("14 VOLVO GDS") << 14 << QStringList { "GroupBoxVOLVO", "GroupBoxXmlSettings" } << false << "0007"
                                  << true << "0" << 12;
}

void TestSoftwareSelectionView::applyPerSystem()
{
    QFETCH(int, software);
    QFETCH(QStringList, shown);
    QFETCH(bool, ordersTab);
    QFETCH(QString, workshop);
    QFETCH(bool, networkTimer);
    QFETCH(QString, edv);
    QFETCH(int, qualityLength);

    // Start from another system so that every rule has something to change.
    Click(software == 0 ? 14 : 0);
    // Set before the switch so that the workshop column shows what the switch does to "7": padded
    // to "0007" by every system but 8.
    FForm->findChild<QLineEdit *>(QStringLiteral("EditWorkshop"))->setText(QStringLiteral("7"));
    auto *transfer = FForm->findChild<QCheckBox *>(QStringLiteral("CheckBoxEdvJa"));
    // click() rather than setChecked so the box's handler runs; ticked beforehand so the EDV
    // column shows what the switch itself writes.
    if (!transfer->isChecked())
        transfer->click();
    // Both spies are attached after the preparatory clicks, so each counts only the switch under
    // test and expects exactly one emission.
    QSignalSpy timer(&FForm->SoftwareSelection(), &TSoftwareSelection::NetworkTimerRequested);
    QSignalSpy quality(&FForm->SelectionView(), &TSoftwareSelectionView::QualityNameLengthChanged);

    Click(software);

    const QString caption = SoftwareCaption(static_cast<TSoftware>(software));
    QCOMPARE(FForm->windowTitle(), QStringLiteral("PC Tarvex ") + caption + QStringLiteral(" 4.3.27.d84o09v"));
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Software")), QString::number(software));
    QCOMPARE(FPage->ItemIndex(), software);
    shown.sort();
    QCOMPARE(ShownGroups(), shown);
    QTabWidget *pages = FForm->PageControl();
    // indexOf finds the tab of the orders page; isTabVisible works without the window being shown.
    QCOMPARE(pages->isTabVisible(pages->indexOf(FForm->findChild<TPageOrders *>())), ordersTab);
    QCOMPARE(FForm->findChild<QLineEdit *>(QStringLiteral("EditWorkshop"))->text(), workshop);
    QCOMPARE(timer.count(), 1);
    QCOMPARE(timer.at(0).at(0).toBool(), networkTimer);
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("EDV")), edv);
    QCOMPARE(quality.count(), 1);
    QCOMPARE(quality.at(0).at(0).toInt(), qualityLength);
    // VaudisX, WEGOS and VOLVO GDS untick the transfer box.
    QCOMPARE(FForm->findChild<QCheckBox *>(QStringLiteral("CheckBoxEdvJa"))->isChecked(),
        software != 7 && software != 13 && software != 14);
}

void TestSoftwareSelectionView::ignoredWhileStarting()
{
    FForm->SoftwareSelection().SetProgrammstart(true);
    Click(5);
    QCOMPARE(FForm->TarvexSoftware(), pFile);
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Software")), QStringLiteral("<none>"));
}

void TestSoftwareSelectionView::ordersListedAnsweredNoPutsSelectionBack()
{
    // Counts calls to the confirm hook to prove the question is asked exactly once.
    int asked = 0;
    // Two listed orders make the switch ask for confirmation before it goes through.
    FForm->SoftwareSelection().SetOrderCount([] { return 2; });
    FForm->SoftwareSelection().SetConfirmSwitch([&asked] {
        ++asked;
        return false;
    });
    const QString title = FForm->windowTitle();
    Click(3);
    QCOMPARE(asked, 1);
    // The page still shows the clicked entry; the answer No started TimerSelectItem with a 150 ms
    // interval to select the old one again.
    QCOMPARE(FPage->ItemIndex(), 3); // until the timer puts it back
    QVERIFY(FForm->SelectionView().TimerSelectItem()->isActive());
    QCOMPARE(FForm->SelectionView().TimerSelectItem()->interval(), 150);
    // Waits up to 2000 ms for the timer to put entry 0 back.
    QTRY_COMPARE_WITH_TIMEOUT(FPage->ItemIndex(), 0, 2000);
    QCOMPARE(FForm->TarvexSoftware(), pFile);
    // A refused switch leaves the title unchanged and writes neither Software nor EDV.
    QCOMPARE(FForm->windowTitle(), title);
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Software")), QStringLiteral("<none>"));
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("EDV")), QStringLiteral("<none>"));
}

void TestSoftwareSelectionView::ordersListedAnsweredYes()
{
    FForm->SoftwareSelection().SetOrderCount([] { return 2; });
    FForm->SoftwareSelection().SetConfirmSwitch([] { return true; });
    // The answer Yes emits ClearOrdersRequested once and the switch goes through without starting
    // the put-back timer.
    QSignalSpy cleared(&FForm->SoftwareSelection(), &TSoftwareSelection::ClearOrdersRequested);
    Click(3);
    QCOMPARE(cleared.count(), 1);
    QCOMPARE(FForm->TarvexSoftware(), pVisma);
    QVERIFY(!FForm->SelectionView().TimerSelectItem()->isActive());
}

void TestSoftwareSelectionView::leavingAutolineXmlClearsExtendedFields()
{
    Click(4);
    auto *extended = FForm->findChild<QCheckBox *>(QStringLiteral("CheckBoxExtendedFields"));
    auto *edit = FForm->findChild<QLineEdit *>(QStringLiteral("EditWorkshop"));
    // setChecked runs the box's handler, which stores "-1" for ticked and, as checked below, "0"
    // for unticked.
    extended->setChecked(true);
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("ExtendedXml")), QStringLiteral("-1"));
    edit->setText(QStringLiteral("AB12"));
    // Leaving system 4 unticks extended fields and re-pads the workshop for system 0: "AB12" reads
    // as the number 0 and becomes "0000" in the edit and in the ini.
    Click(0);
    QVERIFY(!extended->isChecked());
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("ExtendedXml")), QStringLiteral("0"));
    QCOMPARE(edit->text(), QStringLiteral("0000"));
    QCOMPARE(FFixture->Ini(QStringLiteral("Administration"), QStringLiteral("Workshop")), QStringLiteral("0000"));
}

void TestSoftwareSelectionView::cosWareStrikesOutCheckDispensingData()
{
    // The three radio buttons of the release-mode group, in child order; the first one is checked
    // at the start.
    const auto check =
        FForm->findChild<QGroupBox *>(QStringLiteral("GroupBoxReleaseMode"))->findChildren<QRadioButton *>();
    QCOMPARE(check.size(), 3);
    QVERIFY(check.at(0)->isChecked());
    // System 11 disables the first option, strikes its caption through and moves the check to the
    // second.
    Click(11);
    QVERIFY(!check.at(0)->isEnabled());
    QVERIFY(check.at(0)->font().strikeOut());
    QVERIFY(check.at(1)->isChecked());
    // Back on system 0 the first option is enabled and plain again; where the check goes is not
    // asserted.
    Click(0);
    QVERIFY(check.at(0)->isEnabled());
    QVERIFY(!check.at(0)->font().strikeOut());
}

void TestSoftwareSelectionView::xmlTabOnlyInDebugMode_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<bool>("xmlTab");
    // The XML tab is expected only for systems 5, 6, 7, 9, 10, 13 and 14, and only once debug mode
    // is on.
    for (int i = 0; i < SOFTWARE_COUNT; ++i)
        QTest::addRow("%d", i) << i << QList<int> { 5, 6, 7, 9, 10, 13, 14 }.contains(i);
}

void TestSoftwareSelectionView::xmlTabOnlyInDebugMode()
{
    QFETCH(int, software);
    QFETCH(bool, xmlTab);
    QTabWidget *pages = FForm->PageControl();
    // The XML tab is taken to be the last tab of the page control.
    const int xml = pages->count() - 1;
    Click(software);
    QVERIFY(!pages->isTabVisible(xml));
    // Toggle turns debug mode on here, since every test starts with it off.
    FForm->DebugModeView().Toggle();
    QCOMPARE(pages->isTabVisible(xml), xmlTab);
}

void TestSoftwareSelectionView::altF9WithXmlTestSelectsNext()
{
    // Shown and active so that the Alt+F9 key clicks reach the window.
    FForm->show();
    QVERIFY(QTest::qWaitForWindowActive(FForm));
    // Cleared again after showing, before any click is made.
    FForm->SoftwareSelection().SetProgrammstart(false);
    auto *xmlTest = FForm->findChild<QCheckBox *>(QStringLiteral("CheckBoxXmlTest"));
    QVERIFY(xmlTest);
    // With the XML test box unticked, Alt+F9 leaves the system at pFile.
    QTest::keyClick(FForm, Qt::Key_F9, Qt::AltModifier);
    QCOMPARE(FForm->TarvexSoftware(), pFile);
    xmlTest->setChecked(true);
    // With the box ticked and system 14 selected, each Alt+F9 selects the next entry: 14 wraps to
    // pFile, then pFile goes to pAutomaster.
    Click(14);
    QTest::keyClick(FForm, Qt::Key_F9, Qt::AltModifier);
    QCOMPARE(FForm->TarvexSoftware(), pFile);
    QTest::keyClick(FForm, Qt::Key_F9, Qt::AltModifier);
    QCOMPARE(FForm->TarvexSoftware(), pAutomaster);
}

void TestSoftwareSelectionView::debugControlsOnlyForTheirSystem_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QStringList>("shown"); // in debug mode
    for (int i = 0; i < SOFTWARE_COUNT; ++i) {
        QStringList shown;
        // Only these three systems show controls; every other row expects an empty list.
        if (i == pWegos)
            shown = QStringList { "WEGOS" };
        else if (i == pVolvo)
            shown = QStringList { "VOLVO" };
        else if (i == pVaudisX)
            shown = QStringList { "VaudisXAdmin", "APIservice" };
        QTest::addRow("%d", i) << i << shown;
    }
}

// The test windows of WEGOS, VOLVO GDS and VaudisX are reached only in debug
// mode and only while their own system is selected.
void TestSoftwareSelectionView::debugControlsOnlyForTheirSystem()
{
    QFETCH(int, software);
    QFETCH(QStringList, shown);
    Click(software);
    // Before debug mode, no system shows any of the four controls.
    QCOMPARE(ShownDebugControls(), QStringList());
    FForm->DebugModeView().Toggle();
    QCOMPARE(ShownDebugControls(), shown);
    // Another system in debug mode hides them again.
    Click(software == pFile ? pAutomaster : pFile);
    QCOMPARE(ShownDebugControls(), QStringList());
    // The second Toggle turns debug mode off, so selecting the system again keeps its controls
    // hidden.
    FForm->DebugModeView().Toggle();
    Click(software);
    QCOMPARE(ShownDebugControls(), QStringList());
}

// VaudisX calls the access fields by its own names, also after the language
// changes; the next system gets the language's labels back.
void TestSoftwareSelectionView::vaudisXNamesItsOwnFields()
{
    Click(pEcaros);
    // Labels shown by system 5 in the current language, kept to compare with once the system is
    // selected again.
    const QStringList languageLabels = WebServiceLabels();
    QVERIFY(!languageLabels.contains(QStringLiteral("App ID")));
    const QStringList vaudisx { "App ID", "App Key", "BaseServiceURL" };
    Click(pVaudisX);
    for (const QString &label : vaudisx)
        QVERIFY2(WebServiceLabels().contains(label), qPrintable(WebServiceLabels().join(',')));
    // The names stay through a switch to language 1 and back to 0.
    FForm->Language().Sprachumschaltung(1);
    for (const QString &label : vaudisx)
        QVERIFY2(WebServiceLabels().contains(label), qPrintable(WebServiceLabels().join(',')));
    FForm->Language().Sprachumschaltung(0);
    Click(pEcaros);
    // Exact equality shows that every language label came back and no system-specific name stayed.
    QCOMPARE(WebServiceLabels(), languageLabels);
}

QTEST_MAIN(TestSoftwareSelectionView)
#include "tst_softwareselectionview.moc"
