/*
 * Table test of DecideRestart with a look-back of 1800000 ms, which is 30 minutes. The rows expect
 * a restart exactly when now and now minus 30 minutes fall on different days, and check the two
 * yyyyMMdd strings and the log line, whose wording depends only on the decision.
 */
#include <QTest>

#include "RestartPolicy.h"

class TestRestartPolicy : public QObject
{
    Q_OBJECT

private slots:
    void decision_data();
    void decision();
};

void TestRestartPolicy::decision_data()
{
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<bool>("restart");
    QTest::addColumn<QString>("lastStr");
    const QDate day(2026, 12, 12);
    // 00:20 minus 30 minutes is 23:50 on the day before, so LastStr is the previous day and the
    // days differ.
    QTest::newRow("00:20 looks back to 23:50 of the day before") << QDateTime(day, QTime(0, 20)) << true << "20261211";
    QTest::newRow("00:40 only checks") << QDateTime(day, QTime(0, 40)) << false << "20261212";
    // 00:30 minus 30 minutes is exactly midnight of the same day, so this boundary does not
    // restart.
    QTest::newRow("exactly 00:30 looks back to midnight") << QDateTime(day, QTime(0, 30)) << false << "20261212";
    QTest::newRow("00:29:59 restarts") << QDateTime(day, QTime(0, 29, 59)) << true << "20261211";
    QTest::newRow("23:59 only checks") << QDateTime(day, QTime(23, 59)) << false << "20261212";
    // The look-back crosses the year as well as the day.
    QTest::newRow("new year") << QDateTime(QDate(2027, 1, 1), QTime(0, 5)) << true << "20261231";
}

void TestRestartPolicy::decision()
{
    QFETCH(QDateTime, now);
    QFETCH(bool, restart);
    QFETCH(QString, lastStr);
    // 1800000 ms = 1800 s = 30 minutes.
    const TRestartDecision d = DecideRestart(now, 1800000);
    QCOMPARE(d.Restart, restart);
    QCOMPARE(d.LastStr, lastStr);
    QCOMPARE(d.NowStr, now.toString(QStringLiteral("yyyyMMdd")));
    const QString expectedLine = (restart ? QStringLiteral("TimerRestartAppTimer RESTART NowStr=")
                                          : QStringLiteral("TimerRestartAppTimer just check NowStr="))
        + d.NowStr + QStringLiteral(" LastStr=") + lastStr;
    QCOMPARE(d.LogLine(), expectedLine);
}

QTEST_GUILESS_MAIN(TestRestartPolicy)
#include "tst_restartpolicy.moc"
