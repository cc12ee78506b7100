/*
 * Widget tests for the Debug page. A TMonitorOutput collects debug and status lines into list
 * models, and a TPageDebug built on it exposes its send button, telegram edit, stop/start button,
 * Hint Text box and trace view. The tests click these controls with QTest and watch the
 * SendTelegramRequested signal, the models' counts and the shared tooltip. Each test builds its
 * own output and page, so no state carries over between them.
 */
#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

#include "LineListModel.h"
#include "MonitorOutput.h"
#include "MonitorView.h"
#include "PageDebug.h"

// The Debug tab's traffic controls as the user works them.
class TestPageDebugTraffic : public QObject
{
    Q_OBJECT

private slots:
    void SendInjectsDefaultTelegram();
    void StopStartTogglesOnlyTheTrafficList();
    void HintDecodesClickedLine();
    void ClickShowsHint_data();
    void ClickShowsHint();
};

void TestPageDebugTraffic::SendInjectsDefaultTelegram()
{
    TMonitorOutput output;
    TPageDebug page(output);
    QSignalSpy send(&page, &TPageDebug::SendTelegramRequested);
    QTest::mouseClick(page.SendButton(), Qt::LeftButton);
    QCOMPARE(send.count(), 1);
    // With the edit untouched, a click sends the preset telegram. After the edit is set, the
    // request carries the typed text with only '>' put in front: no '<' or checksum is added.
    QCOMPARE(send.first().first().toString(), QString(">2i121   10090988000000500000000112201130"));
    page.EditDebugTelegram()->setText("0T");
    QTest::mouseClick(page.SendButton(), Qt::LeftButton);
    QCOMPARE(send.last().first().toString(), QString(">0T"));
}

void TestPageDebugTraffic::StopStartTogglesOnlyTheTrafficList()
{
    TMonitorOutput output;
    // The trace takes lines only in debug mode, so it is switched on first.
    output.SetDebugMode(true);
    TPageDebug page(output);
    QCOMPARE(page.StopStartButton()->text(), QString("stop"));
    output.DebugAnzeige("first");
    QTest::mouseClick(page.StopStartButton(), Qt::LeftButton);
    // Debug mode (and with it this tab) stays; the list takes nothing.
    QVERIFY(output.DebugMode());
    QCOMPARE(page.StopStartButton()->text(), QString("start"));
    output.DebugAnzeige("while stopped");
    output.MonitorStatusAusgabe("status goes on");
    // Stop blocks only the trace. The line sent while stopped is dropped, so the count stays 1,
    // while the status model still takes its line.
    QCOMPARE(output.DebugModel()->Count(), 1);
    QCOMPARE(output.StatusModel()->Count(), 1);
    QTest::mouseClick(page.StopStartButton(), Qt::LeftButton);
    QVERIFY(output.DebugMode());
    QCOMPARE(page.StopStartButton()->text(), QString("stop"));
    output.DebugAnzeige("again");
    QCOMPARE(output.DebugModel()->Count(), 2);
}

void TestPageDebugTraffic::HintDecodesClickedLine()
{
    TMonitorOutput output;
    TPageDebug page(output);
    output.DebugAnzeige(" <- >2f   100909881<xx");
    output.DebugAnzeige("COM OPEN");
    // HintFor decodes the telegram after the arrow, even in lowercase. Its "\n\r"-separated lines
    // after the first three hold the order number and release flag, and a line with no telegram
    // such as "COM OPEN" gives an empty hint.
    QCOMPARE(page.HintFor(0).split("\n\r").mid(3), (QStringList { "Auftragsnummer:    10090988", "Freigabe: 1" }));
    QVERIFY(page.HintFor(1).isEmpty());
}

void TestPageDebugTraffic::ClickShowsHint_data()
{
    QTest::addColumn<bool>("debugMode");
    QTest::addColumn<bool>("autoScroll");
    QTest::addColumn<bool>("hintText");
    QTest::addColumn<bool>("shown");
    // The trace fills only in debug mode: that is where the hint must work.
    QTest::newRow("debug mode, trace still") << true << false << true << true;
    QTest::newRow("debug mode, Hint Text off") << true << false << false << false;
    QTest::newRow("debug mode, auto scrolling") << true << true << true << false;
    QTest::newRow("debug mode off, trace still") << false << false << true << true;
}

void TestPageDebugTraffic::ClickShowsHint()
{
    QFETCH(bool, debugMode);
    QFETCH(bool, autoScroll);
    QFETCH(bool, hintText);
    QFETCH(bool, shown);
    // QToolTip is application-wide, so a tip left from an earlier row must be gone before this row
    // checks isVisible.
    QToolTip::hideText();
    QTRY_VERIFY(!QToolTip::isVisible());
    TMonitorOutput output;
    // The line is added with debug mode on, and only then is the row's mode applied, so the trace
    // holds one line even in the "debug mode off" row.
    output.SetDebugMode(true);
    output.DebugAnzeige(" <- >2f   100909881<xx");
    output.SetDebugMode(debugMode);
    TPageDebug page(output);
    page.resize(800, 500);
    page.show();
    // Waiting for exposure gives visualRect real geometry, so the click lands on row 0.
    QVERIFY(QTest::qWaitForWindowExposed(&page));

    QVERIFY(page.HintTextBox()->isVisible());
    QCOMPARE(page.HintTextBox()->text(), QString("Hint Text"));
    QVERIFY(page.HintTextBox()->isChecked());
    if (!hintText)
        QTest::mouseClick(page.HintTextBox(), Qt::LeftButton);
    // The auto scrolling box is found by its label, so renaming that label breaks this lookup.
    QCheckBox *scrolling = nullptr;
    for (QCheckBox *box : page.Trace()->findChildren<QCheckBox *>()) {
        if (box->text() == "auto scrolling")
            scrolling = box;
    }
    QVERIFY(scrolling);
    QVERIFY(scrolling->isChecked());
    if (!autoScroll)
        QTest::mouseClick(scrolling, Qt::LeftButton);

    QListView *list = page.Trace()->List();
    const QRect line = list->visualRect(list->model()->index(0, 0));
    QVERIFY(line.isValid());
    // The point is in viewport coordinates, matching what visualRect returns.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, line.center());
    QCOMPARE(QToolTip::isVisible(), shown);
    if (shown)
        QCOMPARE(QToolTip::text(), page.HintFor(0));
}

// QTEST_MAIN creates the application object that widgets and tooltips need.
QTEST_MAIN(TestPageDebugTraffic)
#include "tst_PageDebugTraffic.moc"
