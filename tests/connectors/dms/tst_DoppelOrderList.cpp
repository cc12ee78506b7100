/*
 * Tests the duplicate-order list that remembers order and suffix pairs. init gives each test a new
 * list whose log lines are collected in FLog, and cleanup deletes it, so no entries or running
 * timer carry over between tests. Order numbers are reduced by CleanOrder and stored as
 * "order@suffix", as Entries() shows. CheckDoppelOrder returns false and remembers the pair the
 * first time, and returns true and logs "Skip DoppelOrder:" when the same pair comes again. A
 * single-shot timer empties the list, and deleting by pair or by order removes entries before
 * that.
 */
#include <QSignalSpy>
#include <QTest>

#include "DoppelOrderList.h"

// The duplicate-order list of the REST and SOAP connectors.
class TestDoppelOrderList : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void SecondCheckIsDuplicate_data();
    void SecondCheckIsDuplicate();
    void OtherOrderEndingAlikeIsNoDuplicate();
    void TimerEmptiesListAfterLastCheck();
    void BookingForgetsOrder();
    void CleanOrder_data();
    void CleanOrder();

private:
    TDoppelOrderList *FList = nullptr;
    QStringList FLog;
};

void TestDoppelOrderList::init()
{
    // A new list for each test starts with no entries and its timer stopped.
    FList = new TDoppelOrderList;
    FLog.clear();
    // The log lambda captures this; cleanup deletes the list, so the lambda never runs after the
    // test object is gone.
    FList->SetLog([this](const QString &t) { FLog << t; });
}

void TestDoppelOrderList::cleanup()
{
    delete FList;
    FList = nullptr;
}

void TestDoppelOrderList::SecondCheckIsDuplicate_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("firstSuffix");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("secondSuffix");
    QTest::addColumn<bool>("duplicate");
    // "00042" and "42" are the same order once leading zeros are stripped.
    QTest::newRow("same order and suffix") << "00042"
                                           << "OILW1"
                                           << "42"
                                           << "OILW1" << true;
    // Leading blanks are dropped as well, so "   00042" and "0042" both come down to "42".
    QTest::newRow("blank-padded order") << "   00042"
                                        << "OIL"
                                        << "0042"
                                        << "OIL" << true;
    // The same order with another suffix is a different entry, so it is not a duplicate.
    QTest::newRow("other unit") << "42"
                                << "OILW1"
                                << "42"
                                << "OILW2" << false;
    QTest::newRow("other quality") << "42"
                                   << "11"
                                   << "42"
                                   << "12" << false;
    QTest::newRow("other order") << "42"
                                 << "11"
                                 << "43"
                                 << "11" << false;
}

void TestDoppelOrderList::SecondCheckIsDuplicate()
{
    QFETCH(QString, first);
    QFETCH(QString, firstSuffix);
    QFETCH(QString, second);
    QFETCH(QString, secondSuffix);
    QFETCH(bool, duplicate);
    // The first check of any pair is never a duplicate; it only remembers the pair.
    QVERIFY(!FList->CheckDoppelOrder(first, firstSuffix));
    QCOMPARE(FList->CheckDoppelOrder(second, secondSuffix), duplicate);
    // The last log line starts with the skip text only when the second check was a duplicate.
    QCOMPARE(FLog.last().startsWith("Skip DoppelOrder:"), duplicate);
}

// A different order must not be swallowed because its number is a part of
// one being checked: the mechanic would wait for an answer that never comes.
void TestDoppelOrderList::OtherOrderEndingAlikeIsNoDuplicate()
{
    // "23" is the tail of "123" and "12" is its head; whole entries are compared, so neither is a
    // duplicate.
    QVERIFY(!FList->CheckDoppelOrder("123", "X"));
    QVERIFY(!FList->CheckDoppelOrder("23", "X"));
    QVERIFY(!FList->CheckDoppelOrder("12", "X"));
}

void TestDoppelOrderList::TimerEmptiesListAfterLastCheck()
{
    QVERIFY(!FList->TimerDoppelterOrder().isActive());
    QVERIFY(!FList->CheckDoppelOrder("42", "A"));
    QCOMPARE(FList->TimerDoppelterOrder().interval(), 10000);
    QVERIFY(FList->TimerDoppelterOrder().isActive());
    QVERIFY(FList->TimerDoppelterOrder().isSingleShot());
    QSignalSpy fired(&FList->TimerDoppelterOrder(), &QTimer::timeout);
    // The timer's expiry, as it would happen 10 s after the last check.
    QMetaObject::invokeMethod(const_cast<QTimer *>(&FList->TimerDoppelterOrder()), "timeout");
    QCOMPARE(fired.size(), 1);
    QVERIFY(FList->Entries().isEmpty());
    // The log names each entry it clears, here "42@A".
    QVERIFY(FLog.last().startsWith("Clear DoppelOrder=42@A"));
    // Once the list is cleared, the same pair counts as new again.
    QVERIFY(!FList->CheckDoppelOrder("42", "A"));
}

void TestDoppelOrderList::BookingForgetsOrder()
{
    QVERIFY(!FList->CheckDoppelOrder("0042", "A"));
    QVERIFY(!FList->CheckDoppelOrder("42", "B"));
    QVERIFY(!FList->CheckDoppelOrder("421", "A"));
    // DeleteDoppelOrder removes only the exact pair "42@A"; "42@B" and "421@A" stay.
    FList->DeleteDoppelOrder("42", "A");
    QCOMPARE(FList->Entries(), QStringList({ "42@B", "421@A" }));
    // DeleteOrder strips "00042" to "42" and removes every entry for that order, whatever its
    // suffix; "421@A" is another order and stays.
    FList->DeleteOrder("00042");
    QCOMPARE(FList->Entries(), QStringList({ "421@A" }));
    QVERIFY(!FList->CheckDoppelOrder("42", "A"));
}

void TestDoppelOrderList::CleanOrder_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("clean");
    // Leading zeros are stripped: "000731" becomes "731".
    QTest::newRow("zeros") << "000731"
                           << "731";
    // An order made only of zeros keeps one, so the result is never empty.
    QTest::newRow("only zeros keep one") << "0000"
                                         << "0";
    // Underscores that follow the leading zeros are stripped too: "00__7" becomes "7".
    QTest::newRow("underscores after zeros") << "00__7"
                                             << "7";
    // A lone underscore stays as it is.
    QTest::newRow("single underscore stays") << "_"
                                             << "_";
}

void TestDoppelOrderList::CleanOrder()
{
    QFETCH(QString, order);
    QFETCH(QString, clean);
    QCOMPARE(TDoppelOrderList::CleanOrder(order), clean);
}

QTEST_GUILESS_MAIN(TestDoppelOrderList)
#include "tst_DoppelOrderList.moc"
