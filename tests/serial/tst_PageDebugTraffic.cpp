#include <QCheckBox>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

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
};

void TestPageDebugTraffic::SendInjectsDefaultTelegram()
{
    TMonitorOutput output;
    TPageDebug page(output);
    QSignalSpy send(&page, &TPageDebug::SendTelegramRequested);
    QTest::mouseClick(page.SendButton(), Qt::LeftButton);
    QCOMPARE(send.count(), 1);
    QCOMPARE(send.first().first().toString(), QString(">2i121   10090988000000500000000112201130"));
    page.EditDebugTelegram()->setText("0T");
    QTest::mouseClick(page.SendButton(), Qt::LeftButton);
    QCOMPARE(send.last().first().toString(), QString(">0T"));
}

void TestPageDebugTraffic::StopStartTogglesOnlyTheTrafficList()
{
    TMonitorOutput output;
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
    QCOMPARE(page.HintFor(0).split("\n\r").mid(3), (QStringList { "Auftragsnummer:    10090988", "Freigabe: 1" }));
    QVERIFY(page.HintFor(1).isEmpty());
}

QTEST_MAIN(TestPageDebugTraffic)
#include "tst_PageDebugTraffic.moc"
