#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "ConnectorLogView.h"
#include "FrmVaudisX.h"
#include "StubWebService.h"
#include "VaudisXConnector.h"
#include "VaudisXRest.h"
#include "XmlTestEnv.h"

// The connector windows: the log view's limits and the "Immer Freigabe"
// override, which only counts while the window is shown.
class TestConnectorWindows : public QObject
{
    Q_OBJECT

private slots:
    void LogViewKeepsPrintableText_data();
    void LogViewKeepsPrintableText();
    void LogViewEmptiesBeforeGrowingPastLimit();
    void ImmerFreigabeOnlyWhileShown_data();
    void ImmerFreigabeOnlyWhileShown();
    void SimulationButtonsCarryTypedValues_data();
    void SimulationButtonsCarryTypedValues();
};

void TestConnectorWindows::LogViewKeepsPrintableText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    QTest::newRow("plain") << "Add DoppelOrder:42"
                           << "Add DoppelOrder:42";
    QTest::newRow("control characters") << QString("a\tb\x01"
                                                   "c")
                                        << "a b c";
    QTest::newRow("umlaut") << QString::fromUtf8("\xc3\xbc"
                                                 "ber")
                            << " ber";
}

void TestConnectorWindows::LogViewKeepsPrintableText()
{
    QFETCH(QString, text);
    QFETCH(QString, shown);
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
    for (int i = 0; i <= TConnectorLogView::MAX_LINES; ++i)
        view.AddLine(QString::number(i));
    QCOMPARE(view.blockCount(), TConnectorLogView::MAX_LINES + 1);
    view.AddLine("next");
    QCOMPARE(view.toPlainText(), QString("next"));
}

void TestConnectorWindows::ImmerFreigabeOnlyWhileShown_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("released");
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
    stub.Answer = R"({"status":"error"})";
    TVaudisXConnector connector(env.Context(), env.Connection());
    connector.SetConnection({ stub.Url(), "app", "key", "sub", "vx" });
    connector.Rest().SetTimeoutMs(5000);
    TFormVaudisX window(connector);
    auto *immer = window.findChild<QCheckBox *>("CheckBox_REST_ImmerTrue");
    QVERIFY(immer);
    immer->setChecked(true);
    if (shown)
        window.show();
    QSignalSpy answers(&connector.Relay(), &TOrderCheckRelay::XMLOrderRequestAnswerMobidos);
    connector.StartUnitOrderRequest({ pVaudisX, "W1", "42", "1", 1.0, "011" });
    QVERIFY(answers.wait(10000));
    QCOMPARE(answers.first().value(4).toBool(), released);
}

void TestConnectorWindows::SimulationButtonsCarryTypedValues_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("step");
    QTest::newRow("serial order") << "Button_Auftrag:seriell" << int(TFormVaudisX::SimSerialOrder);
    QTest::newRow("serial save") << "Button_Save:seriell" << int(TFormVaudisX::SimSerialSave);
    QTest::newRow("LAN order") << "Button_Auftrag:LAN" << int(TFormVaudisX::SimLanOrder);
    QTest::newRow("LAN release") << "Button_Freigabe" << int(TFormVaudisX::SimLanRelease);
    QTest::newRow("LAN save") << "Button_Sicherung" << int(TFormVaudisX::SimLanSave);
}

// Each simulation button asks for its own step with what is typed in the
// window (blanks around the values dropped).
void TestConnectorWindows::SimulationButtonsCarryTypedValues()
{
    QFETCH(QString, button);
    QFETCH(int, step);
    TXmlTestEnv env;
    TVaudisXConnector connector(env.Context(), env.Connection());
    TFormVaudisX window(connector);
    window.findChild<QLineEdit *>("EditOrder")->setText(" 4711 ");
    window.findChild<QLineEdit *>("EditQuantity")->setText("2,5");
    window.findChild<QLineEdit *>("EditPosition")->setText("3");
    QSignalSpy requested(&window, &TFormVaudisX::SimulationRequested);
    auto *clicked = window.findChild<QPushButton *>(button);
    QVERIFY(clicked);
    clicked->click();
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().value(0).value<TFormVaudisX::TSimulationStep>(), TFormVaudisX::TSimulationStep(step));
    QCOMPARE(requested.first().mid(1), QVariantList({ QString("4711"), QString("2,5"), QString("3") }));
}

QTEST_MAIN(TestConnectorWindows)
#include "tst_ConnectorWindows.moc"
