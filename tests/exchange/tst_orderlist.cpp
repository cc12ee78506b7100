/*
 * Exercises the order list that takes fixed-column or CSV order lines, keeps them as normalised
 * entries and answers lookups by order number. Each test gets a fresh list and exchange fixture
 * from init, feeds lines through MergeLine or AddCsvEntry, then checks Entries, Count, OrderLines,
 * deletions, Autoline bookings, file round trips and the table model that mirrors the list. In the
 * standard format a line holds a 2-character type code, a 4-character workshop, an 11-character
 * order, a 4-character position, a 2-character quality and a 7-character quantity, 30 characters
 * in all. The Autoline format adds a 12-character field before a 12-character order and a
 * 7-character dispensed amount at the end.
 */
#include <QSignalSpy>
#include <QTest>

#include "ExchangeFixture.h"
#include "OrderList.h"
#include "OrderListModel.h"

class TestOrderList : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FFixture = std::make_unique<TExchangeFixture>();
        FOrders = std::make_unique<TOrderList>();
    }
    void cleanup()
    {
        // The list is reset before the fixture, the reverse of the order init creates them in.
        FOrders.reset();
        FFixture.reset();
    }

    void mergeStandardLines();
    void workshopRule_data();
    void workshopRule();
    void orderLinesFixedColumns_data();
    void orderLinesFixedColumns();
    void orderLinesCsv();
    void deletePosition();
    void indexFollowsDeletionsInsideUpdate();
    void autolineBookingAddsUp();
    void saveAndLoadRoundTrip();
    void restartKeepsEveryEntry_data();
    void restartKeepsEveryEntry();
    void garbledQuantityIsRefused_data();
    void garbledQuantityIsRefused();
    void modelShowsEntries();
    void largeImportKeepsIndex();

private:
    std::unique_ptr<TExchangeFixture> FFixture;
    std::unique_ptr<TOrderList> FOrders;
};

// A standard add line for workshop 0000: order "   10090988" padded with blanks, position 0001,
// quality 41, quantity 0005000.
const QString LINE_ADD = QStringLiteral("010000   10090988000141") + QStringLiteral("0005000");

void TestOrderList::mergeStandardLines()
{
    QCOMPARE(FOrders->MergeLine(LINE_ADD, QStringLiteral("0042")), mrApplied);
    // Blanks in the order are stored as zeros, so "   10090988" becomes "00010090988".
    QCOMPARE(FOrders->Entries(), QStringList { QStringLiteral("010000000100909880001410005000") });
    FOrders->MergeLine(LINE_ADD, QStringLiteral("0042"));
    // Merging the same line again keeps one entry.
    QCOMPARE(FOrders->Count(), 1);
    // A changed quantity replaces the entry in place.
    FOrders->MergeLine(QStringLiteral("010000   10090988000141") + QStringLiteral("0007500"), QStringLiteral("0042"));
    QCOMPARE(FOrders->Entries(), QStringList { QStringLiteral("010000000100909880001410007500") });
    // Type code 02 removes the entry with this order and position, and no quantity is needed.
    FOrders->MergeLine(QStringLiteral("020000   10090988000141"), QStringLiteral("0042"));
    QCOMPARE(FOrders->Count(), 0);
    FOrders->MergeLine(LINE_ADD, QStringLiteral("0042"));
    // The test expects a 03 line to leave the list empty, even though it carries no order.
    FOrders->MergeLine(QStringLiteral("030000"), QStringLiteral("0042"));
    QCOMPARE(FOrders->Count(), 0);
    // A type code that is not one of the known codes is reported as mrBadTypeCode.
    QCOMPARE(FOrders->MergeLine(QStringLiteral("x10000"), QStringLiteral("0042")), mrBadTypeCode);
}

void TestOrderList::workshopRule_data()
{
    QTest::addColumn<QString>("workshop");
    QTest::addColumn<int>("count");
    // A line is kept for the list's own workshop (0042 here), for 0000 or for a blank workshop,
    // and is dropped for any other workshop.
    QTest::newRow("own workshop") << QStringLiteral("0042") << 1;
    QTest::newRow("all workshops") << QStringLiteral("0000") << 1;
    QTest::newRow("blank means zeros") << QStringLiteral("    ") << 1;
    QTest::newRow("other workshop") << QStringLiteral("0043") << 0;
}

void TestOrderList::workshopRule()
{
    QFETCH(QString, workshop);
    QFETCH(int, count);
    FOrders->MergeLine(
        QStringLiteral("01") + workshop + QStringLiteral("   100909880001410005000"), QStringLiteral("0042"));
    QCOMPARE(FOrders->Count(), count);
}

void TestOrderList::orderLinesFixedColumns_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("lines");
    QTest::newRow("standard") << int(ofStandard) << QStringLiteral("010000   100909880001410005000")
                              << QStringLiteral("00010090988") << 1;
    QTest::newRow("standard other order")
        << int(ofStandard) << QStringLiteral("010000   100909880001410005000") << QStringLiteral("00010090989") << 0;
    // An Autoline order is 12 characters, and the 11-character key "00010090988" matches its last
    // 11 characters "00010090988" of "000010090988".
    QTest::newRow("autoline last 11 of 12")
        << int(ofAutoline) << QStringLiteral("010000FIELD-ABCDEF    10090988000141000500000001000")
        << QStringLiteral("00010090988") << 1;
}

void TestOrderList::orderLinesFixedColumns()
{
    QFETCH(int, format);
    QFETCH(QString, line);
    QFETCH(QString, key);
    QFETCH(int, lines);
    FOrders->SetFormat(TOrderFormat(format));
    FOrders->MergeLine(line, QStringLiteral("0000"));
    // A second position of the same order comes back in list order.
    QString second = line;
    // The position starts at column 17 in the standard format (2+4+11) and at column 30 in
    // Autoline (2+4+12+12).
    second.replace(format == ofAutoline ? 30 : 17, 4, QStringLiteral("0002"));
    FOrders->MergeLine(second, QStringLiteral("0000"));
    QCOMPARE(FOrders->Count(), 2);
    const QStringList found = FOrders->OrderLines(key);
    QCOMPARE(found.size(), lines * 2);
    if (lines > 0) {
        // OrderLines returns the matching entries in the order the list holds them.
        QCOMPARE(found.at(0), FOrders->Entry(0));
        QCOMPARE(found.at(1), FOrders->Entry(1));
    }
}

void TestOrderList::orderLinesCsv()
{
    FOrders->SetFormat(ofAutolineCsv);
    FOrders->AddCsvEntry(QStringLiteral("004711;004711;1;41;5,50;M-AB 12;WDB1"));
    FOrders->AddCsvEntry(QStringLiteral("4712;4712;1;41;1,00;;"));
    FOrders->AddCsvEntry(QStringLiteral("004711;004711;2;42;2,00;M-AB 12;WDB1"));
    // CSV order numbers are compared without leading zeros, so "4711", "00004711" and "004711" all
    // find the same two lines.
    QCOMPARE(FOrders->OrderLines(QStringLiteral("4711")).size(), 2);
    QCOMPARE(FOrders->OrderLines(QStringLiteral("00004711")).size(), 2);
    QCOMPARE(FOrders->OrderLines(QStringLiteral("4712")), QStringList { QStringLiteral("4712;4712;1;41;1,00;;") });
    // After a dispensing the order's first line goes, whatever the position.
    QVERIFY(FOrders->DeleteOrdernumberPosition(QStringLiteral("4711"), QStringLiteral("0009")));
    QCOMPARE(FOrders->OrderLines(QStringLiteral("4711")),
        QStringList { QStringLiteral("004711;004711;2;42;2,00;M-AB 12;WDB1") });
}

void TestOrderList::deletePosition()
{
    QSignalSpy count(FOrders.get(), &TOrderList::CountTextChanged);
    FOrders->MergeLine(LINE_ADD, QStringLiteral("0000"));
    // The position is compared as a number: "1" matches the stored "0001", while "2" finds nothing
    // and returns false.
    QVERIFY(!FOrders->DeleteOrdernumberPosition(QStringLiteral("10090988"), QStringLiteral("2")));
    QVERIFY(FOrders->DeleteOrdernumberPosition(QStringLiteral("10090988"), QStringLiteral("1")));
    QCOMPARE(FOrders->Count(), 0);
    // CountTextChanged carries the new text of the form "count:N" as its first argument.
    QCOMPARE(count.last().at(0).toString(), QStringLiteral("count:0"));
    QVERIFY(FOrders->OrderLines(QStringLiteral("00010090988")).isEmpty());
}

void TestOrderList::indexFollowsDeletionsInsideUpdate()
{
    // Between BeginUpdate and EndUpdate the merges below add, delete and replace entries, and
    // lookups afterwards must still find the right rows.
    FOrders->BeginUpdate();
    for (int i = 1; i <= 5; ++i)
        FOrders->MergeLine(QStringLiteral("010000") + QStringLiteral("%1").arg(i, 11, 10, QLatin1Char(' '))
                + QStringLiteral("000141") + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')),
            QStringLiteral("0000"));
    // Deleting order 2 shifts the later entries down by one.
    FOrders->MergeLine(QStringLiteral("020000          2000141"), QStringLiteral("0000"));
    // Order 4 gets quantity 99 in place, so the list holds orders 1, 3, 4 and 5 and order 4 sits
    // at index 2.
    FOrders->MergeLine(QStringLiteral("010000          4000141") + QStringLiteral("0000099"), QStringLiteral("0000"));
    FOrders->EndUpdate();
    QCOMPARE(FOrders->Count(), 4);
    QCOMPARE(FOrders->Entry(2), QStringLiteral("010000000000000040001410000099"));
    QCOMPARE(FOrders->OrderLines(QStringLiteral("5")).size(), 1);
    // Order 5 moved from index 4 to index 3, and the lookup by key still finds it.
    QVERIFY(FOrders->DeleteOrdernumberPosition(QStringLiteral("5"), QStringLiteral("0001")));
    QCOMPARE(FOrders->Count(), 3);
}

void TestOrderList::autolineBookingAddsUp()
{
    FOrders->SetFormat(ofAutoline);
    // field, order (12), position, quality, ordered ml, dispensed ml left blank
    FOrders->MergeLine(QStringLiteral("010000FIELD-ABCDEF    100909880001410005000"), QStringLiteral("0000"));
    // The stored entry has the field, a 12-character zero-padded order, position, quality, ordered
    // amount 0005000 and a blank dispensed amount filled with 0000000.
    QCOMPARE(FOrders->Entry(0),
        QStringLiteral("010000FIELD-ABCDEF"
                       "000010090988"
                       "0001"
                       "41"
                       "0005000"
                       "0000000"));
    // The amount is passed in litres and added to the dispensed column in ml: 1.5 gives 1500.
    TAutolineBooking first = FOrders->BookAutolineDispensing(
        QStringLiteral("00010090988"), QStringLiteral("0001"), QStringLiteral("041"), 1.5);
    QVERIFY(first.Found);
    QCOMPARE(first.TotalMl, 1500);
    QCOMPARE(first.Field, QStringLiteral("FIELD-ABCDEF"));
    QCOMPARE(first.Ordered, QStringLiteral("0005000"));
    // Another position of the same order with the same product still finds the line.
    TAutolineBooking second = FOrders->BookAutolineDispensing(
        QStringLiteral("00010090988"), QStringLiteral("0009"), QStringLiteral("041"), 1.005);
    QVERIFY(second.Found);
    QCOMPARE(second.TotalMl, 2505);
    // The dispensed amount occupies columns 43 to 49 of the Autoline entry.
    QCOMPARE(FOrders->Entry(0).mid(43, 7), QStringLiteral("0002505"));
    // When no line matches, Found is false, Field is twelve zeros and TotalMl is only the amount
    // of this call, 2000.
    const TAutolineBooking none = FOrders->BookAutolineDispensing(
        QStringLiteral("00000000001"), QStringLiteral("0001"), QStringLiteral("041"), 2.0);
    QVERIFY(!none.Found);
    QCOMPARE(none.Field, QStringLiteral("000000000000"));
    QCOMPARE(none.TotalMl, 2000);
}

void TestOrderList::saveAndLoadRoundTrip()
{
    const QString path = FFixture->Paths().DirUserData + QStringLiteral("Ordernumber.txt");
    FOrders->MergeLine(LINE_ADD, QStringLiteral("0000"));
    FOrders->MergeLine(QStringLiteral("010000   100909880002000000000"), QStringLiteral("0000"));
    QVERIFY(FOrders->SaveToFile(path));
    // SaveToFile writes one normalised entry per line, each ended by CRLF.
    QCOMPARE(TExchangeFixture::ReadAll(path),
        QByteArray("010000000100909880001410005000\r\n010000000100909880002000000000\r\n"));
    TOrderList loaded;
    // Loading with workshop 0042 keeps entries stored with workshop 0000.
    QVERIFY(loaded.LoadFromFile(path, QStringLiteral("0042")));
    QCOMPARE(loaded.Entries(), FOrders->Entries());
    QCOMPARE(loaded.CountText(), QStringLiteral("count:2"));
}

void TestOrderList::restartKeepsEveryEntry_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("entry");
    // "  +1500" is read as 1500 and stored as 0001500.
    QTest::newRow("quantity with sign") << int(ofStandard) << QStringLiteral("010000   10090988000141  +1500")
                                        << QStringLiteral("010000000100909880001410001500");
    QTest::newRow("every field complete") << int(ofStandard) << QStringLiteral("010000000100909880001410005000")
                                          << QStringLiteral("010000000100909880001410005000");
    // Characters after the 30th are dropped.
    QTest::newRow("characters after the quantity")
        << int(ofStandard) << QStringLiteral("0100000001009098800014100050009 x")
        << QStringLiteral("010000000100909880001410005000");
    // A letter inside the order number is kept as it stands.
    QTest::newRow("letter in the order") << int(ofStandard) << QStringLiteral("0100000001009098A0001410005000")
                                         << QStringLiteral("0100000001009098A0001410005000");
    // A blank inside the position becomes a zero.
    QTest::newRow("blank in the position") << int(ofStandard) << QStringLiteral("01000000010090988 001410005000")
                                           << QStringLiteral("010000000100909880001410005000");
    // A quantity of only three characters, "000", is stored as 0000000.
    QTest::newRow("quantity cut short") << int(ofStandard) << QStringLiteral("01000000010090988000141000")
                                        << QStringLiteral("010000000100909880001410000000");
}

// What the list holds must be what "Ordernumber.txt" gives back after a
// restart: an order changed by saving and loading is a wrong release.
void TestOrderList::restartKeepsEveryEntry()
{
    QFETCH(int, format);
    QFETCH(QString, line);
    QFETCH(QString, entry);
    const QString path = FFixture->Paths().DirUserData + QStringLiteral("Ordernumber.txt");
    FOrders->SetFormat(static_cast<TOrderFormat>(format));
    QCOMPARE(FOrders->MergeLine(line, QStringLiteral("0000")), mrApplied);
    QCOMPARE(FOrders->Entries(), QStringList { entry });
    QVERIFY(FOrders->SaveToFile(path));
    TOrderList loaded;
    loaded.SetFormat(static_cast<TOrderFormat>(format));
    QVERIFY(loaded.LoadFromFile(path, QStringLiteral("0000")));
    QCOMPARE(loaded.Entries(), FOrders->Entries());
}

void TestOrderList::garbledQuantityIsRefused_data()
{
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("line");
    // A minus sign, letters in the quantity, or a quantity made only of letters each make
    // MergeLine return mrBadQuantity.
    QTest::newRow("negative quantity") << int(ofStandard) << QStringLiteral("010000   10090988000141     -5");
    QTest::newRow("letters in the quantity") << int(ofStandard) << QStringLiteral("010000   10090988000141  5x00 ");
    QTest::newRow("quantity of letters only") << int(ofStandard) << QStringLiteral("010000   10090988000141  lots");
    // The Autoline quantity "    -12" is followed by a blank dispensed column.
    QTest::newRow("autoline negative quantity")
        << int(ofAutoline) << QStringLiteral("010000FIELD-ABCDEF    10090988000141    -12       ");
}

// A quantity of 0 means "no limit": an order line whose quantity cannot be
// read must not become one. A blank quantity still is 0 (no limit).
void TestOrderList::garbledQuantityIsRefused()
{
    QFETCH(int, format);
    QFETCH(QString, line);
    FOrders->SetFormat(static_cast<TOrderFormat>(format));
    QCOMPARE(FOrders->MergeLine(line, QStringLiteral("0000")), mrBadQuantity);
    QCOMPARE(FOrders->Count(), 0);
    // The listed position of the same order is not touched by it either.
    const QString listed = format == ofAutoline ? QStringLiteral("010000FIELD-ABCDEF    10090988000141   5000       ")
                                                : QStringLiteral("010000   10090988000141   5000");
    QCOMPARE(FOrders->MergeLine(listed, QStringLiteral("0000")), mrApplied);
    const QStringList before = FOrders->Entries();
    // A refused line for an order already listed must leave the stored entry unchanged.
    QCOMPARE(FOrders->MergeLine(line, QStringLiteral("0000")), mrBadQuantity);
    QCOMPARE(FOrders->Entries(), before);
}

void TestOrderList::modelShowsEntries()
{
    // The model follows the list, so its rows change on MergeLine and Clear without any call on
    // the model.
    TOrderListModel model(*FOrders);
    FOrders->MergeLine(LINE_ADD, QStringLiteral("0000"));
    QCOMPARE(model.rowCount(), 1);
    QCOMPARE(model.CellText(0, 0), QStringLiteral("00010090988"));
    QCOMPARE(model.CellText(0, 1), QStringLiteral("0001"));
    QCOMPARE(model.CellText(0, 2), QStringLiteral("41"));
    // The stored quantity 0005000 is shown as "5,000".
    QCOMPARE(model.CellText(0, 3), QStringLiteral("5,000"));
    FOrders->Clear();
    QCOMPARE(model.rowCount(), 0);
}

void TestOrderList::largeImportKeepsIndex()
{
    // 100k positions through the index: each line is found by key, not by a walk.
    FOrders->BeginUpdate();
    for (int i = 0; i < 100000; ++i)
        FOrders->MergeLine(QStringLiteral("010000") + QStringLiteral("%1").arg(i, 11, 10, QLatin1Char('0'))
                + QStringLiteral("0001410001000"),
            QStringLiteral("0000"));
    FOrders->EndUpdate();
    QCOMPARE(FOrders->Count(), 100000);
    // The unpadded key "99999" finds the padded order 00000099999.
    QCOMPARE(FOrders->OrderLines(QStringLiteral("99999")).size(), 1);
    QVERIFY(FOrders->DeleteOrdernumberPosition(QStringLiteral("50000"), QStringLiteral("0001")));
    QCOMPARE(FOrders->OrderLines(QStringLiteral("50000")).size(), 0);
    // After the deletion the neighbouring order is still found.
    QCOMPARE(FOrders->OrderLines(QStringLiteral("50001")).size(), 1);
}

QTEST_GUILESS_MAIN(TestOrderList)
#include "tst_orderlist.moc"
