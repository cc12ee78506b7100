/*
 * Checks TSendQueue's turn-taking and its removal by address through Queue, TakeNext, IsEmpty,
 * RemoveAddress and Items.
 */
#include <QTest>

#include "SendQueue.h"
#include "SerialTestEnv.h"

// The queue of answers to the controllers: each answer goes out a bounded
// number of times, taking turns with the others, until its controller
// acknowledges.
class TestSendQueue : public QObject
{
    Q_OBJECT

private slots:
    void AnswersTakeTurnsUntilTheirLastTry();
    void AcknowledgementDropsOnlyThatAddress();
};

void TestSendQueue::AnswersTakeTurnsUntilTheirLastTry()
{
    TSendQueue queue;
    queue.Queue("2F   1009098810001");
    queue.Queue("3L0000000004200007");
    QStringList sent;
    // The limit of 10 stops the loop if the queue never empties. The expected list shows each
    // answer sent three times, alternating, after which TakeNext returns a null string.
    while (!queue.IsEmpty() && sent.size() < 10)
        sent.append(queue.TakeNext());
    QCOMPARE(sent,
        QStringList({ "2F   1009098810001", "3L0000000004200007", "2F   1009098810001", "3L0000000004200007",
            "2F   1009098810001", "3L0000000004200007" }));
    QCOMPARE(queue.TakeNext(), QString());
}

void TestSendQueue::AcknowledgementDropsOnlyThatAddress()
{
    TSendQueue queue;
    queue.Queue("2F   1009098810001");
    queue.Queue("3F   1009098800001");
    queue.Queue("2L   1009098800001");
    QCOMPARE(queue.TakeNext(), QString("2F   1009098810001"));
    // Both entries for address 2 go, the F answer that was already sent once and the unsent L
    // answer. The number in TSendItem counts sends, going from 0 to 1 after TakeNext.
    queue.RemoveAddress('2');
    QCOMPARE(queue.Items(), (QList<TSendItem> { { "3F   1009098800001", 0 } }));
    QCOMPARE(queue.TakeNext(), QString("3F   1009098800001"));
    QCOMPARE(queue.Items(), (QList<TSendItem> { { "3F   1009098800001", 1 } }));
}

QTEST_APPLESS_MAIN(TestSendQueue)
#include "tst_SendQueue.moc"
