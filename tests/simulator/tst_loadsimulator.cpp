/*
 * Runs TLoadSimulator worker threads against a started fixture in which Ordercheck is "1", so
 * every release request is allowed. init installs a hand-over callback that records each telegram
 * and then feeds it to the serial engine. The tests can therefore compare the sent telegrams with
 * stored rows, queued answers and progress signals. The cases cover a full ten-round run, counts
 * that start no rounds, input rejected before any worker starts, and StopAll while a worker
 * sleeps, blocks in its first hand-over, or has already ended.
 */
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "LoadSimulator.h"
#include "SimKmx.h"
#include "SimulatorFixture.h"

// The load simulator against the real serial engine and a database laid out
// by the setup: every round is a release request that runs the release
// decision and an end of dispensing that the result capture stores.
class TestLoadSimulator : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void RunStoresOneRecordPerRound();
    void NoRoundsSendNothing_data();
    void NoRoundsSendNothing();
    void NonIntegerStartsNothing_data();
    void NonIntegerStartsNothing();
    void StopEndsPausingWorker();
    void StopEndsWorkerWaitingForHandOver();
    void StopWithEndedWorkersStillListed();

private:
    std::unique_ptr<TSimulatorFixture> FFixture;
    std::unique_ptr<TLoadSimulator> FLoad;
    QStringList FTelegrams;
};

void TestLoadSimulator::init()
{
    FFixture = std::make_unique<TSimulatorFixture>();
    // Set before Start, because the engines read the release mode while starting.
    FFixture->SetIni("Administration", "Ordercheck", "1");
    QVERIFY2(FFixture->Start(), qPrintable(FFixture->SetupError()));
    FTelegrams.clear();
    FLoad = std::make_unique<TLoadSimulator>(FFixture->Context(), [this](const QString &telegram) {
        // The telegram is recorded before it is forwarded, so FTelegrams lists exactly the
        // telegrams that reached the engine.
        FTelegrams.append(telegram);
        FFixture->Serial().DataTelegram(telegram, true);
    });
}

void TestLoadSimulator::cleanup()
{
    // The load simulator goes first because it was built on the fixture's context.
    FLoad.reset();
    FFixture.reset();
}

void TestLoadSimulator::RunStoresOneRecordPerRound()
{
    QSignalSpy finished(FLoad.get(), &TLoadSimulator::WorkerFinished);
    QSignalSpy progress(FLoad.get(), &TLoadSimulator::ProgressChanged);
    // Ten rounds with pauses between "0" and "1" produce two telegrams per round, 20 in total.
    QVERIFY(FLoad->ButtonDebugStartThreadClick("10", "0", "1"));
    // Waiting spins the event loop, which also lets the hand-overs reach the engine.
    QVERIFY(finished.wait(60000));
    QCOMPARE(FLoad->RunningCount(), 0);

    // A release request and then the end of the same order at the same point.
    QCOMPARE(FTelegrams.size(), 20);
    for (int i = 0; i < 20; i += 2) {
        const QString request = FTelegrams.at(i);
        const QString end = FTelegrams.at(i + 1);
        QCOMPARE(request.at(5), QChar('1'));
        QCOMPARE(end.at(5), QChar('3'));
        // The end differs from its request only in character 5, which is '1' for a request and '3'
        // for an end.
        QCOMPARE(QString(end).replace(5, 1, '1'), request);
    }

    const QList<QSqlRecord> rows = FFixture->Rows();
    QCOMPARE(rows.size(), 10);
    QStringList released;
    QStringList acknowledged;
    for (int i = 0; i < rows.size(); ++i) {
        const QString request = FTelegrams.at(2 * i);
        const QSqlRecord &row = rows.at(i);
        QCOMPARE(row.value("KMX").toString(), request.mid(1, 1));
        QCOMPARE(row.value("POINT").toInt(), request.mid(4, 1).toInt());
        QCOMPARE(row.value("Ordernumber").toString(), request.mid(9, 8));
        // Characters 21 to 26 carry millilitres: for example "005300" gives 5300 / 1000 = 5.3 l.
        QCOMPARE(row.value("Volume").toDouble(), request.mid(21, 6).toInt() / 1000.0);
        QCOMPARE(row.value("DispensingDate").toString(), QString("2020-12-01"));
        QCOMPARE(row.value("DispensingTime").toString(), QString("11:30:00"));
        // Expected answers: address character, F or L, the 11 characters from index 6, then
        // verdict 1 or acknowledgement 0, then "0000".
        released.append(request.mid(1, 1) + "F" + request.mid(6, 11) + "1" + "0000");
        acknowledged.append(request.mid(1, 1) + "L" + request.mid(6, 11) + "0" + "0000");
    }
    // Every request was released (release mode "allow all") and every stored
    // end acknowledged.
    QStringList queued = FFixture->Queued();
    // removeOne takes out one copy per expected entry, so duplicates must match one for one and
    // anything left over fails the check below.
    for (const QString &entry : released + acknowledged)
        QVERIFY2(queued.removeOne(entry), qPrintable(entry));
    QVERIFY2(queued.isEmpty(), qPrintable(queued.join(',')));

    // Twenty telegrams give twenty progress values, rising in steps of 5 % (1 of 20) from 5 to 100
    // and never falling.
    QCOMPARE(progress.count(), 20);
    QCOMPARE(progress.first().at(0).toInt(), 5);
    QCOMPARE(progress.last().at(0).toInt(), 100);
    for (int i = 1; i < progress.count(); ++i)
        QVERIFY(progress.at(i).at(0).toInt() >= progress.at(i - 1).at(0).toInt());
}

void TestLoadSimulator::NoRoundsSendNothing_data()
{
    QTest::addColumn<QString>("count");
    QTest::newRow("zero") << "0";
    // Both counts are accepted, so the call returns true, but the worker ends without sending
    // anything or reporting progress.
    QTest::newRow("negative") << "-3";
}

void TestLoadSimulator::NoRoundsSendNothing()
{
    QFETCH(QString, count);
    QSignalSpy finished(FLoad.get(), &TLoadSimulator::WorkerFinished);
    QSignalSpy progress(FLoad.get(), &TLoadSimulator::ProgressChanged);
    QVERIFY(FLoad->ButtonDebugStartThreadClick(count, "0", "1"));
    QVERIFY(finished.wait(10000));
    QVERIFY(FTelegrams.isEmpty());
    QCOMPARE(progress.count(), 0);
    QCOMPARE(FFixture->Rows().size(), 0);
    QVERIFY(FFixture->Queued().isEmpty());
}

void TestLoadSimulator::NonIntegerStartsNothing_data()
{
    QTest::addColumn<QString>("count");
    QTest::addColumn<QString>("sleepMin");
    QTest::addColumn<QString>("sleepMax");
    QTest::addColumn<QString>("bad");
    // The "bad" column is the text the single logged error must contain; the empty minimum appears
    // there as ''.
    QTest::newRow("count") << "ten"
                           << "0"
                           << "1"
                           << "ten";
    QTest::newRow("empty minimum") << "10"
                                   << ""
                                   << "1"
                                   << "''";
    QTest::newRow("decimal maximum") << "10"
                                     << "0"
                                     << "1.5"
                                     << "1.5";
}

void TestLoadSimulator::NonIntegerStartsNothing()
{
    QFETCH(QString, count);
    QFETCH(QString, sleepMin);
    QFETCH(QString, sleepMax);
    QFETCH(QString, bad);
    QVERIFY(!FLoad->ButtonDebugStartThreadClick(count, sleepMin, sleepMax));
    QCOMPARE(FLoad->RunningCount(), 0);
    // Rejected input creates no TSimKmx worker at all.
    QVERIFY(FLoad->findChildren<TSimKmx *>().isEmpty());
    const QStringList errors = FFixture->Errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(bad), qPrintable(errors.first()));
    QVERIFY(FTelegrams.isEmpty());
}

void TestLoadSimulator::StopEndsPausingWorker()
{
    QSignalSpy handed(FLoad.get(), &TLoadSimulator::TelegramHandedOver);
    // With pauses this long, the worker is pausing after its first telegram when StopAll runs, and
    // the stop must still end it.
    TSimKmx *worker = FLoad->Start(1000, 600000, 700000);
    QVERIFY(handed.wait(10000));
    QVERIFY(worker->isRunning());
    FLoad->StopAll();
    QCOMPARE(FLoad->RunningCount(), 0);
    QCOMPARE(FTelegrams.size(), 1);
}

void TestLoadSimulator::StopEndsWorkerWaitingForHandOver()
{
    // No event loop runs here: the worker blocks in its first hand-over until
    // the stop drains it. The drained call must not reach the engine.
    FLoad->Start(1000, 0, 0);
    FLoad->StopAll();
    QCOMPARE(FLoad->RunningCount(), 0);
    QVERIFY(FTelegrams.isEmpty());
    QCOMPARE(FFixture->Rows().size(), 0);
}

void TestLoadSimulator::StopWithEndedWorkersStillListed()
{
    // Workers that ended while no event loop ran are still listed when the
    // stop drains their queued calls, which take them off the list.
    QList<QPointer<TSimKmx>> ended;
    for (int i = 0; i < 3; ++i) {
        // Zero rounds end each worker immediately; wait joins the thread before the next one
        // starts.
        ended.append(FLoad->Start(0, 0, 0));
        QVERIFY(ended.last()->wait(10000));
    }
    QPointer<TSimKmx> running = FLoad->Start(1000, 0, 0);
    FLoad->StopAll();
    QCOMPARE(FLoad->RunningCount(), 0);
    // The QPointer is null if the worker was already deleted.
    QVERIFY(!running || running->isFinished());
    // Whatever the stop did not drain runs now; every ended worker frees itself.
    QCoreApplication::sendPostedEvents(FLoad.get(), QEvent::MetaCall);
    // Queued calls to the load simulator are delivered first, so the deleteLater requests they
    // post are then processed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<TSimKmx> &worker : ended)
        QVERIFY(!worker);
    QVERIFY(FTelegrams.isEmpty());
}

QTEST_GUILESS_MAIN(TestLoadSimulator)
#include "tst_loadsimulator.moc"
