/*
 * Tests of TSimulatorLog through its Lines() list and its Cleared and LineAdded signals, counted
 * with QSignalSpy. init makes a fresh log and shows it before each test, and cleanup destroys it,
 * so no lines or connections carry over between tests. The cases cover the line limit, dropping
 * lines while hidden, blanking control characters and lines written from a worker thread.
 */
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include "SimulatorLog.h"

// The simulator log: written only while the window shows, cleared when it
// holds more than 200 lines, fed from any thread.
class TestSimulatorLog : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void LimitClearsBeforeNextLine_data();
    void LimitClearsBeforeNextLine();
    void HiddenWindowWritesNothing();
    void ControlCharactersBecomeBlanks();
    void LinesFromWorkerThreadArriveInOrder();

private:
    std::unique_ptr<TSimulatorLog> FLog;
};

void TestSimulatorLog::init()
{
    FLog = std::make_unique<TSimulatorLog>();
    FLog->SetShowing(true);
}

void TestSimulatorLog::cleanup() { FLog.reset(); }

void TestSimulatorLog::LimitClearsBeforeNextLine_data()
{
    QTest::addColumn<int>("calls");
    QTest::addColumn<int>("lines");
    QTest::addColumn<int>("clears");
    QTest::newRow("200") << 200 << 200 << 0;
    QTest::newRow("201 still kept") << 201 << 201 << 0;
    // 201 lines are kept. The 202nd call clears first and then writes, so one line remains and one
    // Cleared signal has been sent.
    QTest::newRow("202nd clears and writes one") << 202 << 1 << 1;
    // After the first clear, calls 203 to 402 bring the list back to 201 lines, so call 403 clears
    // a second time and is then the only line.
    QTest::newRow("403rd clears again") << 403 << 1 << 2;
}

void TestSimulatorLog::LimitClearsBeforeNextLine()
{
    QFETCH(int, calls);
    QFETCH(int, lines);
    QFETCH(int, clears);
    QSignalSpy cleared(FLog.get(), &TSimulatorLog::Cleared);
    for (int i = 1; i <= calls; ++i)
        FLog->AddStatus(QStringLiteral("line %1").arg(i));
    QCOMPARE(FLog->Lines().size(), lines);
    QCOMPARE(cleared.count(), clears);
    QCOMPARE(FLog->Lines().last(), QStringLiteral("line %1").arg(calls));
}

void TestSimulatorLog::HiddenWindowWritesNothing()
{
    FLog->SetShowing(false);
    QSignalSpy added(FLog.get(), &TSimulatorLog::LineAdded);
    FLog->AddStatus("hidden");
    QVERIFY(FLog->Lines().isEmpty());
    QCOMPARE(added.count(), 0);
    FLog->SetShowing(true);
    FLog->AddStatus("shown");
    // The hidden line is dropped rather than held back: after showing again, only the new line is
    // there.
    QCOMPARE(FLog->Lines(), QStringList { "shown" });
}

void TestSimulatorLog::ControlCharactersBecomeBlanks()
{
    QSignalSpy added(FLog.get(), &TSimulatorLog::LineAdded);
    FLog->AddStatus(QStringLiteral("a\r\nb") + QChar(0x2028) + QStringLiteral("c"));
    QCOMPARE(added.count(), 1);
    // "\r\n" gives two blanks, and the line separator U+2028 gives one.
    QCOMPARE(added.at(0).at(0).toString(), QString("a  b c"));
}

void TestSimulatorLog::LinesFromWorkerThreadArriveInOrder()
{
    QSignalSpy added(FLog.get(), &TSimulatorLog::LineAdded);
    QList<QThread *> writers;
    // For each LineAdded emission, the lambda records the thread it runs in.
    connect(FLog.get(), &TSimulatorLog::LineAdded, this, [&writers] { writers.append(QThread::currentThread()); });
    std::unique_ptr<QThread> worker(QThread::create([this] {
        for (int i = 0; i < 5; ++i)
            FLog->AddStatus(QStringLiteral("worker %1").arg(i));
    }));
    worker->start();
    // The polling loop processes events while it waits, so lines the worker posts get delivered to
    // this thread within the 10 s.
    QTRY_COMPARE_WITH_TIMEOUT(added.count(), 5, 10000);
    // The worker is joined before its unique_ptr destroys it, because destroying a running QThread
    // aborts the process.
    QVERIFY(worker->wait(10000));
    QCOMPARE(FLog->Lines(), (QStringList { "worker 0", "worker 1", "worker 2", "worker 3", "worker 4" }));
    // Written on the log's own thread, never on the worker.
    QCOMPARE(writers, QList<QThread *>(5, FLog->thread()));
}

QTEST_GUILESS_MAIN(TestSimulatorLog)
#include "tst_simulatorlog.moc"
