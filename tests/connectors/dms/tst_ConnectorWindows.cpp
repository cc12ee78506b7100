/*
 * Drives the connector windows through widgets found by object name, the way a user would. Each
 * test builds its connector on a fresh TXmlTestEnv, puts a window over it, fills line edits,
 * clicks buttons and catches what comes out with QSignalSpy or a collecting lambda. Release
 * verdicts travel from the connector's relay through a TVerdictTap, whose UnitAnswered signal
 * carries the released flag as its fifth argument. The log view tests use the view alone, with no
 * connector.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ConnectorLogView.h"
#include "StubWebService.h"
#include "VaudisXConnector.h"
#include "VaudisXRest.h"
#include "VaudisXWindow.h"
#include "VerdictTap.h"
#include "VolvoConnector.h"
#include "VolvoWindow.h"
#include "XmlTestEnv.h"

// The connector windows: the log view's limits and the "Immer Freigabe"
// override, which only counts while the window is shown.
class TestConnectorWindows : public QObject
{
    Q_OBJECT

private slots:
    // Each _data slot fills the rows that its slot of the same name reads back with QFETCH, so
    // every row runs as its own test case.
    void LogViewKeepsPrintableText_data();
    void LogViewKeepsPrintableText();
    void LogViewEmptiesBeforeGrowingPastLimit();
    void ImmerFreigabeOnlyWhileShown_data();
    void ImmerFreigabeOnlyWhileShown();
    void SimulationButtonsCarryTypedValues_data();
    void SimulationButtonsCarryTypedValues();
    void VolvoSimulationButtons_data();
    void VolvoSimulationButtons();
};

void TestConnectorWindows::LogViewKeepsPrintableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    // Printable text goes through unchanged.
    QTest::newRow("plain") << "Add DoppelOrder:42"
                           << "Add DoppelOrder:42";
    // The tab and the control byte each turn into a single blank, so "a", tab, "b", control byte,
    // "c" reads "a b c".
    QTest::newRow("control characters") << QString("a\tb\x01"
                                                   "c")
                                        << "a b c";
    // After UTF-8 decoding the letter in front of "ber" is one character, and it is shown as one
    // blank.
    QTest::newRow("umlaut") << QString::fromUtf8("\xc3\xbc"
                                                 "ber")
                            << " ber";
}

void TestConnectorWindows::LogViewKeepsPrintableText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // The view is never shown here, so the first AddLine must be dropped rather than kept for
    // later; only the line added after show() appears.
    TConnectorLogView view;
    view.AddLine(text);
    QCOMPARE(view.toPlainText(), QString());
    view.show();
    view.AddLine(text);
    QCOMPARE(view.toPlainText(), shown);
}

void TestConnectorWindows::LogViewEmptiesBeforeGrowingPastLimit()
{
    TConnectorLogView view;
    view.show();
    // The loop runs from 0 to MAX_LINES inclusive, which is MAX_LINES + 1 lines, and the view must
    // still hold all of them.
    for (int i = 0; i <= TConnectorLogView::MAX_LINES; ++i)
        view.AddLine(QString::number(i));
    QCOMPARE(view.blockCount(), TConnectorLogView::MAX_LINES + 1);
    // The next line past that count empties the whole view first and is then added, so exactly one
    // line is left rather than a trimmed tail.
    view.AddLine("next");
    QCOMPARE(view.toPlainText(), QString("next"));
}

void TestConnectorWindows::ImmerFreigabeOnlyWhileShown_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("released");
    // The checkbox is ticked in both rows; only whether the window is shown decides the verdict.
    QTest::newRow("window shown") << true << true;
    QTest::newRow("window hidden") << false << false;
}

void TestConnectorWindows::ImmerFreigabeOnlyWhileShown()
{
    QFETCH(bool, shown);
    QFETCH(bool, released);
    TXmlTestEnv env;
    TStubWebService stub;
    QVERIFY(stub.Listen());
    // The stub answers every request with an error, so a release can only come from the ticked
    // checkbox.
    stub.Answer = R"({"status":"error"})";
    TVaudisXConnector connector(env.Context(), env.Connection());
    connector.SetConnection({ stub.Url(), "app", "key", "sub", "vx" });
    connector.Rest().SetTimeoutMs(5000);
    TVaudisXWindow window(connector);
    // QVERIFY fails the test cleanly if the object name changes, instead of crashing on a null
    // pointer.
    auto *immer = window.findChild<QCheckBox *>("CheckBox_REST_ImmerTrue");
    QVERIFY(immer);
    immer->setChecked(true);
    if (shown)
        window.show();
    TVerdictTap tap;
    // The relay's Decided verdict is passed to the tap, which reports it to the spy as
    // UnitAnswered.
    connect(&connector.Relay(), &TOrderCheckRelay::Decided, &tap, &TVerdictTap::ApplyVerdict);
    QSignalSpy answers(&tap, &TVerdictTap::UnitAnswered);
    connector.RequestRelease(TReleaseRequest::ForUnit(pVaudisX, "W1", "42", "1", 1.0, "011"));
    // Up to 10 s is allowed because the verdict follows an HTTP round trip to the stub, whose
    // time-out is 5 s.
    QVERIFY(answers.wait(10000));
    // Argument 4 of UnitAnswered is the released flag.
    QCOMPARE(answers.first().value(4).toBool(), released);
}

void TestConnectorWindows::SimulationButtonsCarryTypedValues_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("step");
    // The step is stored as an int and cast back to TSimulationStep in the comparison below.
    QTest::newRow("serial order") << "Button_Auftrag:seriell" << int(TVaudisXWindow::SimSerialOrder);
    QTest::newRow("serial save") << "Button_Save:seriell" << int(TVaudisXWindow::SimSerialSave);
    QTest::newRow("LAN order") << "Button_Auftrag:LAN" << int(TVaudisXWindow::SimLanOrder);
    QTest::newRow("LAN release") << "Button_Freigabe" << int(TVaudisXWindow::SimLanRelease);
    QTest::newRow("LAN save") << "Button_Sicherung" << int(TVaudisXWindow::SimLanSave);
}

// Each simulation button asks for its own step with what is typed in the
// window (blanks around the values dropped).
void TestConnectorWindows::SimulationButtonsCarryTypedValues()
{
    QFETCH(QString, button);
    QFETCH(int, step);
    TXmlTestEnv env;
    TVaudisXConnector connector(env.Context(), env.Connection());
    TVaudisXWindow window(connector);
    // The blanks around " 4711 " must be dropped, while the comma in "2,5" must stay as typed,
    // because the values travel as text.
    window.findChild<QLineEdit *>("EditOrder")->setText(" 4711 ");
    window.findChild<QLineEdit *>("EditQuantity")->setText("2,5");
    window.findChild<QLineEdit *>("EditPosition")->setText("3");
    QSignalSpy requested(&window, &TVaudisXWindow::SimulationRequested);
    auto *clicked = window.findChild<QPushButton *>(button);
    QVERIFY(clicked);
    clicked->click();
    // One click must give exactly one request.
    QCOMPARE(requested.size(), 1);
    QCOMPARE(
        requested.first().value(0).value<TVaudisXWindow::TSimulationStep>(), TVaudisXWindow::TSimulationStep(step));
    // Arguments 1 to 3 are the order, quantity and position strings, in that order.
    QCOMPARE(requested.first().mid(1), QVariantList({ QString("4711"), QString("2,5"), QString("3") }));
}

void TestConnectorWindows::VolvoSimulationButtons_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<bool>("dispensing");
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<QString>("sentQuantity");
    // The quantity is written in the current locale's number format, so the window reads it as 2.5
    // whatever the decimal separator is.
    const QString litres = QLocale().toString(2.5);
    // The "Twice" buttons emit two simulations: first the typed order 777, then order 12345.
    QTest::newRow("check") << "ButtonSimValidate" << litres << false << QStringList { "777" } << litres;
    QTest::newRow("check twice") << "ButtonSimValidateTwice" << litres << false << QStringList { "777", "12345" }
                                 << litres;
    QTest::newRow("dispensing") << "ButtonSimTransaction" << litres << true << QStringList { "777" } << litres;
    QTest::newRow("dispensing twice") << "ButtonSimTransactionTwice" << litres << true << QStringList { "777", "12345" }
                                      << litres;
    // When the quantity is not a number, dispensing sends "0", while a check at 315 passes the
    // typed text on unchanged.
    QTest::newRow("dispensing without a number") << "ButtonSimTransaction"
                                                 << "viel" << true << QStringList { "777" } << "0";
    QTest::newRow("check without a number") << "ButtonSimValidate"
                                            << "viel" << false << QStringList { "777" } << "viel";
}

// The "Simulation-Thread" group: the unit's serial number is the "Branch"
// test field; "d" asks twice, the second time for order 12345.
void TestConnectorWindows::VolvoSimulationButtons()
{
    QFETCH(QString, button);
    QFETCH(QString, quantity);
    QFETCH(bool, dispensing);
    QFETCH(QStringList, orders);
    QFETCH(QString, sentQuantity);
    TXmlTestEnv env;
    TVolvoConnector connector(env.Context(), env.Connection());
    TVolvoWindow window(connector);
    const auto edit = [&window](const char *name) { return window.findChild<QLineEdit *>(name); };
    // Every edit is checked before any setText, so a renamed widget fails the test instead of
    // crashing it.
    QVERIFY(edit("EditSimAuftrag") && edit("EditSimMenge") && edit("EditSimPartoperation") && edit("EditSimPos")
        && edit("EditBranch"));
    edit("EditBranch")->setText("1020");
    edit("EditSimAuftrag")->setText("777");
    edit("EditSimMenge")->setText(quantity);
    edit("EditSimPartoperation")->setText("41");
    edit("EditSimPos")->setText("3");
    QList<TVolvoWindow::TSimulation> sent;
    // The collecting lambda gets a direct connection in this thread, so every simulation is
    // already in the list when click() returns.
    connect(
        &window, &TVolvoWindow::SimulationRequested, this, [&sent](const TVolvoWindow::TSimulation &s) { sent << s; });
    window.findChild<QPushButton *>(button)->click();
    QCOMPARE(sent.size(), orders.size());
    // Branch, dispensing flag, quantity, part operation and position must be the same in each
    // simulation; only the order differs.
    for (int i = 0; i < sent.size(); ++i) {
        QCOMPARE(sent[i].Order, orders[i]);
        QCOMPARE(sent[i].Branch, QString("1020"));
        QCOMPARE(sent[i].Dispensing, dispensing);
        QCOMPARE(sent[i].Quantity, sentQuantity);
        QCOMPARE(sent[i].Partoperation, QString("41"));
        QCOMPARE(sent[i].Pos, QString("3"));
    }
}

// QTEST_MAIN sets up a full QApplication, which the widgets need, unlike the GUI-less test files.
QTEST_MAIN(TestConnectorWindows)
#include "tst_ConnectorWindows.moc"
