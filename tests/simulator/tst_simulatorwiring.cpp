/*
 * Tests of the simulator as wired into the main window. init makes a fresh TFormFixture, each test
 * creates the main window from it, and cleanup destroys the fixture and with it the window. The
 * simulator parts are reached through form.Simulator(): the simulator window, the Debug panel and
 * the load simulator. The other windows are found with findChild and their controls by object
 * name. Tests click these controls and check where the effect arrives: window visibility,
 * simulator fields, Status signals, the error INI, or the life of a load worker.
 */
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "DebugSimulatorPanel.h"
#include "DeviceSimulator.h"
#include "FormFixture.h"
#include "LoadSimulator.h"
#include "SimKmx.h"
#include "SimulatorTools.h"
#include "SimulatorWindow.h"
#include "VaudisXWindow.h"
#include "VolvoWindow.h"

// The simulator inside the main window: created hidden, reached from the
// Debug tab, and no load worker outlives the window.
class TestSimulatorWiring : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void WindowCreatedHidden();
    void DebugTabControls();
    void TestButtonFollowsDebugSetting_data();
    void TestButtonFollowsDebugSetting();
    void SimulatorButtonShowsAndHidesWindow();
    void VaudisXSimulationButtonPlaysInSimulator();
    void VolvoSimulationButtonsReachUnitEntryPoints();
    void NonIntegerCountIsReported();
    void NoWorkerOutlivesWindow();

private:
    std::unique_ptr<TFormFixture> FFixture;
};

void TestSimulatorWiring::init() { FFixture = std::make_unique<TFormFixture>(); }

void TestSimulatorWiring::cleanup() { FFixture.reset(); }

void TestSimulatorWiring::WindowCreatedHidden()
{
    TMainWindow &form = FFixture->Create();
    TSimulatorWindow *simulator = form.Simulator().FormVTQ_Simulator();
    QVERIFY(simulator);
    // The simulator is a top-level window, so showing the main window does not show it.
    QVERIFY(simulator->isWindow());
    QCOMPARE(simulator->windowTitle(), QString("Dispenser-Simulator"));
    form.show();
    QVERIFY(!simulator->isVisible());
}

void TestSimulatorWiring::DebugTabControls()
{
    TMainWindow &form = FFixture->Create();
    TDebugSimulatorPanel *panel = form.Simulator().Panel();
    QVERIFY(panel);
    // On the Debug tab, which only debug mode shows.
    const int debugTab = form.PageControl()->indexOf(panel->parentWidget());
    QVERIFY(debugTab >= 0);
    QCOMPARE(form.PageControl()->tabText(debugTab), QString("Debug"));
    QCOMPARE(panel->EditDebugCount()->text(), QString("10"));
    QCOMPARE(panel->EditDebugSleepMin()->text(), QString("1000"));
    QCOMPARE(panel->EditDebugSleepMax()->text(), QString("1500"));
    QCOMPARE(panel->ProgressBarDebug()->value(), 0);
    QCOMPARE(panel->ButtonFreeze()->text(), QString("Freeze"));
    QCOMPARE(panel->ButtonGenerateDispensingData()->text(), QString("Abgabedaten generieren"));
}

void TestSimulatorWiring::TestButtonFollowsDebugSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("visible");
    // An empty value writes no [DEBUG] entry, so the fixture's defaults apply and the button stays
    // hidden.
    QTest::newRow("no [DEBUG] section") << QString() << false;
    QTest::newRow("testButton on") << "-1" << true;
    QTest::newRow("testButton off") << "0" << false;
}

void TestSimulatorWiring::TestButtonFollowsDebugSetting()
{
    QFETCH(QString, value);
    QFETCH(bool, visible);
    if (!value.isEmpty())
        FFixture->SetIni("DEBUG", "testButton", value);
    TMainWindow &form = FFixture->Create();
    // isVisibleTo is checked relative to the panel, so the result does not depend on whether the
    // panel itself is on screen.
    QCOMPARE(form.Simulator().Panel()->ButtonGenerateDispensingData()->isVisibleTo(form.Simulator().Panel()), visible);
}

void TestSimulatorWiring::SimulatorButtonShowsAndHidesWindow()
{
    TMainWindow &form = FFixture->Create();
    TSimulatorWindow *simulator = form.Simulator().FormVTQ_Simulator();
    form.Simulator().Panel()->ButtonSimulator()->click();
    QVERIFY(simulator->isVisible());
    QCOMPARE(simulator->pos(), QPoint(0, 600));
    // The same button hides the window again on a second click.
    form.Simulator().Panel()->ButtonSimulator()->click();
    QVERIFY(!simulator->isVisible());
}

// The VaudisX window's simulation buttons reach the device simulator with
// the values typed in the VaudisX window.
void TestSimulatorWiring::VaudisXSimulationButtonPlaysInSimulator()
{
    TMainWindow &form = FFixture->Create();
    auto *vaudisx = form.findChild<TVaudisXWindow *>();
    QVERIFY(vaudisx);
    vaudisx->findChild<QLineEdit *>("EditOrder")->setText("4711");
    vaudisx->findChild<QLineEdit *>("EditPosition")->setText("3");
    // The serial order button plays the KMX III release, so the simulator's fields show the
    // VaudisX order, the padded position and state 1.
    vaudisx->findChild<QPushButton *>("Button_Auftrag:seriell")->click();
    const TSimulatorFields &fields = form.Simulator().FormVTQ_Simulator()->Fields();
    QCOMPARE(fields.EditAuftragNummer->text(), QString("4711"));
    QCOMPARE(fields.EditPos->text(), QString("0003"));
    QCOMPARE(fields.EditKmx3Abgabestatus->text(), QString("1"));
}

// The Volvo window's simulation group drives the network units' entry points
// through the device simulator: a release question, then a finished
// dispensing.
void TestSimulatorWiring::VolvoSimulationButtonsReachUnitEntryPoints()
{
    TMainWindow &form = FFixture->Create();
    auto *volvo = form.findChild<TVolvoWindow *>();
    auto *simulator = form.findChild<TDeviceSimulator *>();
    QVERIFY(volvo && simulator);
    QSignalSpy status(simulator, &TDeviceSimulator::Status);
    volvo->findChild<QLineEdit *>("EditSimAuftrag")->setText("777");
    volvo->findChild<QPushButton *>("ButtonSimValidate")->click();
    // The validate click gives one status line for 777. The second button gives two save lines,
    // one with the typed order and one with 12345.
    volvo->findChild<QPushButton *>("ButtonSimTransactionTwice")->click();
    QCOMPARE(status.size(), 3);
    QCOMPARE(status.at(0).value(0).toString(), QString("Simulation:AuftragsFreigabeCheck:777"));
    QCOMPARE(status.at(1).value(0).toString(), QString("Simulation:GetOrderDataFromThread:Sicherung:777"));
    QCOMPARE(status.at(2).value(0).toString(), QString("Simulation:GetOrderDataFromThread:Sicherung:12345"));
}

void TestSimulatorWiring::NonIntegerCountIsReported()
{
    TMainWindow &form = FFixture->Create();
    TDebugSimulatorPanel *panel = form.Simulator().Panel();
    // "zehn" is not an integer, so the start click launches no worker and writes exactly one
    // EXCEPTION entry that names the typed text.
    panel->EditDebugCount()->setText("zehn");
    panel->ButtonDebugStartThread()->click();
    QCOMPARE(form.Simulator().LoadSimulator().RunningCount(), 0);
    const QStringList keys = ReadIniSectionKeys(FFixture->Paths().ErrorIniFile(), "EXCEPTION");
    QCOMPARE(keys.size(), 1);
    QVERIFY(ReadIniString(FFixture->Paths().ErrorIniFile(), "EXCEPTION", keys.first(), QString()).contains("zehn"));
}

void TestSimulatorWiring::NoWorkerOutlivesWindow()
{
    TMainWindow &form = FFixture->Create();
    QSignalSpy handed(&form.Simulator().LoadSimulator(), &TLoadSimulator::TelegramHandedOver);
    // Long pauses: the worker is sleeping when the window goes.
    QPointer<TSimKmx> worker = form.Simulator().LoadSimulator().Start(1000, 600000, 700000);
    // Waiting for the first handover shows that the worker has run before the window is destroyed.
    QVERIFY(handed.wait(10000));
    QVERIFY(worker && worker->isRunning());
    // Destroying a running QThread aborts the process; the window must have
    // ended it first.
    FFixture.reset();
    QVERIFY(!worker);
}

QTEST_MAIN(TestSimulatorWiring)
#include "tst_simulatorwiring.moc"
