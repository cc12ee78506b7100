/*
 * Tests for TReleaseDecision, which looks an order up through a TTestOrderList and writes its
 * verdict into a TReleaseCheckState. The verdict holds an OK flag, a reason character, the
 * released position and a status text. The cases cover the status text table, fixed-column order
 * lines, Autoline's subtraction of already dispensed millilitres and semicolon-separated lines.
 * They also cover the automaster.ini record written on a release and a check that one decision
 * makes a single lookup. The software chosen with SetSoftware must match the line format the test
 * list holds.
 */
#include <QTemporaryDir>
#include <QTest>

#include "IniFile.h"
#include "ReleaseDecision.h"
#include "SerialTestEnv.h"
#include "StatusTexts.h"

class TestReleaseDecision : public QObject
{
    Q_OBJECT

private slots:
    void StatusTexts_data();
    void StatusTexts();
    void FixedColumn_data();
    void FixedColumn();
    void AutolineSubtractsDispensed();
    void SemicolonList_data();
    void SemicolonList();
    void SemicolonReleaseWritesAutomasterIni();
    void LooksUpOneOrderOnly();
};

void TestReleaseDecision::StatusTexts_data()
{
    QTest::addColumn<QChar>("reason");
    QTest::addColumn<QString>("text");
    // With h, the status starts "ADR [2][5]" from the two address arguments, followed by the
    // reason's text with t1 and t2 substituted. An unknown reason empties the status instead of
    // keeping "previous".
    const QString h = "ADR [2][5";
    QTest::newRow("A") << QChar('A') << h + "] = ASA Network request";
    QTest::newRow("B") << QChar('B') << h + "] = Ordernumber available, wrong Position [t1]";
    QTest::newRow("C") << QChar('C') << h + "] = No LAN Connection";
    QTest::newRow("D") << QChar('D') << h + "] = Allow all (Admin)";
    QTest::newRow("E") << QChar('E') << h + "] = Check Order [t1] OK";
    QTest::newRow("J") << QChar('J') << h + "] = No URL";
    QTest::newRow("K") << QChar('K') << h + "] = No Maximo URL";
    QTest::newRow("L") << QChar('L') << h + "] = XML Network request";
    QTest::newRow("N") << QChar('N') << h + "] = Order check [t1] FALSE";
    QTest::newRow("O") << QChar('O') << h + "] = Quantity [t1 > t2] False";
    QTest::newRow("P") << QChar('P') << h + "] = Quality [t1 <> t2] False";
    QTest::newRow("Q") << QChar('Q') << h + "] = Quality [t1 >= t2] True";
    QTest::newRow("V") << QChar('V') << h + "] = First make an Alive Test";
    QTest::newRow("X") << QChar('X') << h + "] = Deny all (Admin)";
    QTest::newRow("unknown") << QChar('Z') << QString();
}

void TestReleaseDecision::StatusTexts()
{
    QFETCH(QChar, reason);
    QFETCH(QString, text);
    QString status = "previous";
    GetStatusAusgabeText(status, reason, "2", "5", "t1", "t2");
    QCOMPARE(status, text);
    // Only D, E and Q count as releases.
    QCOMPARE(IsReleaseReason(reason), reason == 'D' || reason == 'E' || reason == 'Q');
}

void TestReleaseDecision::FixedColumn_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("position");
    QTest::addColumn<double>("liter");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("bPosition");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("freigabe");
    QTest::addColumn<QString>("status");

    const QString order = "   10090988";
    // The expected texts show how values are printed: quality as three digits, litres with two
    // decimals, and the ordered 5000 ml as 5.00. Requesting 6.0 l against 5000 ml therefore gives
    // "Quantity [6.00 > 5.00] False" with reason O.
    QTest::newRow("family 40 releases 41") << QStringList { FixedLine("10090988", "0003", 40, 5000) } << order << "0000"
                                           << 4.0 << 41 << false << true << "Q"
                                           << "0003"
                                           << "ADR [2][1] = Quality [041 >= 040] True";
    // On quality: ordered 40 accepts 41 (Q), ordered 42 refuses 41 (P), and ordered 00 accepts any
    // value. A refusal leaves the released position empty.
    QTest::newRow("42 refused for 41") << QStringList { FixedLine("10090988", "0003", 42, 5000) } << order << "0000"
                                       << 4.0 << 41 << false << false << "P"
                                       << ""
                                       << "ADR [2][1] = Quality [041 <> 042] False";
    QTest::newRow("quality 00 releases any") << QStringList { FixedLine("10090988", "0003", 0, 5000) } << order
                                             << "0000" << 4.0 << 41 << false << true << "Q"
                                             << "0003"
                                             << "ADR [2][1] = Quality [041 >= 000] True";
    QTest::newRow("exact match") << QStringList { FixedLine("10090988", "0007", 41, 5000) } << order << "0000" << 4.0
                                 << 41 << false << true << "E"
                                 << "0007"
                                 << "ADR [2][1] = Check Order [   10090988] OK";
    QTest::newRow("too much on only line") << QStringList { FixedLine("10090988", "0001", 41, 5000) } << order << "0000"
                                           << 6.0 << 41 << false << false << "O"
                                           << ""
                                           << "ADR [2][1] = Quantity [6.00 > 5.00] False";
    QTest::newRow("exactly the ordered quantity") << QStringList { FixedLine("10090988", "0001", 41, 5000) } << order
                                                  << "0000" << 5.0 << 41 << false << true << "E"
                                                  << "0001"
                                                  << "ADR [2][1] = Check Order [   10090988] OK";
    // With several lines for one order, a later line with enough quantity releases on its own
    // position, "0002".
    QTest::newRow("later line has enough")
        << QStringList { FixedLine("10090988", "0001", 41, 5000), FixedLine("10090988", "0002", 41, 10000) } << order
        << "0000" << 6.0 << 41 << false << true << "E"
        << "0002"
        << "ADR [2][1] = Check Order [   10090988] OK";
    // An exact quality match on a later line wins over a family match on an earlier one, so E
    // beats Q.
    QTest::newRow("exact on later line overrides family")
        << QStringList { FixedLine("10090988", "0001", 40, 5000), FixedLine("10090988", "0002", 41, 5000) } << order
        << "0000" << 1.0 << 41 << false << true << "E"
        << "0002"
        << "ADR [2][1] = Check Order [   10090988] OK";
    // An ordered quantity of 0 ml sets no limit, so even 999 l is released.
    QTest::newRow("ordered 0 means no limit") << QStringList { FixedLine("10090988", "0001", 41, 0) } << order << "0000"
                                              << 999.0 << 41 << false << true << "E"
                                              << "0001"
                                              << "ADR [2][1] = Check Order [   10090988] OK";
    // With bPosition set, the requested position must be among the order's lines. Otherwise the
    // reason is B, naming the requested position.
    QTest::newRow("wrong position with positions") << QStringList { FixedLine("10090988", "0001", 41, 5000) } << order
                                                   << "0002" << 1.0 << 41 << true << false << "B"
                                                   << ""
                                                   << "ADR [2][1] = Ordernumber available, wrong Position [0002]";
    QTest::newRow("right position with positions")
        << QStringList { FixedLine("10090988", "0001", 41, 5000), FixedLine("10090988", "0002", 41, 5000) } << order
        << "0002" << 1.0 << 41 << true << true << "E"
        << "0002"
        << "ADR [2][1] = Check Order [   10090988] OK";
    QTest::newRow("KMX II ignores positions") << QStringList { FixedLine("10090988", "0001", 41, 5000) } << order
                                              << "0000" << 1.0 << 41 << false << true << "E"
                                              << "0001"
                                              << "ADR [2][1] = Check Order [   10090988] OK";
    QTest::newRow("unknown order") << QStringList { FixedLine("10090988", "0001", 41, 5000) } << "   10090989"
                                   << "0000" << 1.0 << 41 << false << false << "N"
                                   << ""
                                   << "ADR [2][1] = Order check [   10090989] FALSE";
    // The raw line shows the fixed layout: 6 filler characters, 11 of order, 4 of position, 2 of
    // quality and 7 of ordered millilitres, 30 in all. A blank-padded order matches the
    // blank-padded request.
    QTest::newRow("blank padded entry") << QStringList { QString(6, 'X') + "   10090988" + "0001" + "41" + "   5000" }
                                        << order << "0000" << 1.0 << 41 << false << true << "E"
                                        << "0001"
                                        << "ADR [2][1] = Check Order [   10090988] OK";
    // Here the zero-padded order still matches the blank-padded request, since the result is O and
    // not N. The unparsable quality "4Z" stops the check there.
    QTest::newRow("unreadable quality ends check")
        << QStringList { QString(6, 'X') + "00010090988" + "0001" + "4Z" + "0005000" } << order << "0000" << 1.0 << 41
        << false << false << "O"
        << ""
        << "ADR [2][1] = Quantity [1.00 > 5.00] False";
}

void TestReleaseDecision::FixedColumn()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, order);
    QFETCH(QString, position);
    QFETCH(double, liter);
    QFETCH(int, quality);
    QFETCH(bool, bPosition);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    QFETCH(QString, freigabe);
    QFETCH(QString, status);
    TTestOrderList list;
    for (const QString &line : lines)
        list.Add(line);
    TReleaseDecision decision;
    decision.SetSoftware(pFile);
    decision.SetOrderLookup(&list);
    TReleaseCheckState state;
    // The two trailing address arguments reappear as "[2][1]" in the status text.
    decision.AuftragsfreigabeCheck(order, position, liter, quality, bPosition, "2", "1", state);
    QCOMPARE(state.OK, ok);
    QCOMPARE(QString(state.CheckChar), reason);
    QCOMPARE(state.Freigabeposition, freigabe);
    QCOMPARE(state.AuftragsStatus, status);
}

void TestReleaseDecision::AutolineSubtractsDispensed()
{
    // Autoline CN: order at column 20, already dispensed ml at 44-50.
    TTestOrderList list(20);
    // The seven characters appended after the ordered field are the already dispensed millilitres.
    list.Add(FixedLine("4711", "0001", 41, 5000, 20) + "0003000");
    TReleaseDecision decision;
    decision.SetSoftware(pAutoline);
    decision.SetOrderLookup(&list);
    TReleaseCheckState state;
    decision.AuftragsfreigabeCheck("4711", "0000", 2.5, 41, false, "0", "1", state);
    QVERIFY(!state.OK);
    // 5000 ml ordered less 3000 ml dispensed leaves 2000 ml, i.e. 2.0 l. So 2.5 l is refused and
    // dAuftragsmenge holds 2.0, while exactly 2.0 l is released with E.
    QCOMPARE(state.dAuftragsmenge, 2.0);
    TReleaseCheckState second;
    decision.AuftragsfreigabeCheck("4711", "0000", 2.0, 41, false, "0", "1", second);
    QVERIFY(second.OK);
    QCOMPARE(second.CheckChar, QChar('E'));
}

void TestReleaseDecision::SemicolonList_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<double>("liter");
    QTest::addColumn<int>("quality");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("reason");
    // The rows show that leading zeros of the request are ignored ("00123" finds 123), while an
    // all-zero or non-digit order is refused with N. Order 123 does not match the line for 1234.
    QTest::newRow("leading zeros match") << "00123" << 2.0 << 41 << true << "E";
    QTest::newRow("family") << "200" << 2.0 << 42 << true << "Q";
    QTest::newRow("not family") << "123" << 2.0 << 42 << false << "P";
    QTest::newRow("letter refused") << "12A3" << 2.0 << 41 << false << "N";
    QTest::newRow("zero order refused") << "00000" << 2.0 << 41 << false << "N";
    // Semicolon quantities are litres, so 5.5 l against "5.5" is released.
    QTest::newRow("exactly the ordered quantity") << "123" << 5.5 << 41 << true << "E";
    QTest::newRow("too much") << "123" << 9.0 << 41 << false << "O";
    QTest::newRow("unknown") << "124" << 1.0 << 41 << false << "N";
    // An unreadable quantity field refuses with O, and an unreadable quality field with P.
    QTest::newRow("bad quantity") << "555" << 1.0 << 41 << false << "O";
    QTest::newRow("bad quality") << "556" << 1.0 << 41 << false << "P";
}

void TestReleaseDecision::SemicolonList()
{
    QFETCH(QString, order);
    QFETCH(double, liter);
    QFETCH(int, quality);
    QFETCH(bool, ok);
    QFETCH(QString, reason);
    TTestOrderList list(0);
    // Fields are order;WipNo;LineNo;quality;litres;Registration;Chassis, as the ini test below
    // reads them back.
    list.Add("123;W1;L1;41;5.5;AB 123;CH1");
    list.Add("1234;W1;L1;41;50;AB;CH1");
    list.Add("200;W1;L1;40;5;AB;CH1");
    list.Add("555;W1;L1;41;lots;AB;CH1");
    list.Add("556;W1;L1;x;5;AB;CH1");
    TReleaseDecision decision;
    decision.SetSoftware(pAutolineCSV);
    decision.SetOrderLookup(&list);
    TReleaseCheckState state;
    decision.AuftragsfreigabeCheck(order, "0000", liter, quality, false, "0", "1", state);
    QCOMPARE(state.OK, ok);
    QCOMPARE(QString(state.CheckChar), reason);
}

void TestReleaseDecision::SemicolonReleaseWritesAutomasterIni()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("automaster.ini");
    TTestOrderList list(0);
    list.Add("123;W1;L7;41;5;AB 123;CH1");
    TReleaseDecision decision;
    decision.SetSoftware(pAutolineCSV);
    decision.SetOrderLookup(&list);
    // QTemporaryDir removes the file when the test ends. SetToday makes the written date
    // independent of the clock.
    decision.SetAutomasterFile(file);
    decision.SetToday([] { return QDate(2020, 12, 1); });
    TReleaseCheckState state;
    // The request "000123" writes a section named "123", the order without leading zeros.
    decision.AuftragsfreigabeCheck("000123", "0000", 1.0, 41, false, "0", "1", state);
    QVERIFY(state.OK);
    const TIniFile ini(file);
    QCOMPARE(ini.ReadString("123", "Date"), QString("44166")); // 1 Dec 2020 as a day serial since 30 Dec 1899
    QCOMPARE(ini.ReadString("123", "WipNo"), QString("W1"));
    QCOMPARE(ini.ReadString("123", "LineNo"), QString("L7"));
    QCOMPARE(ini.ReadString("123", "Registration"), QString("AB 123"));
    QCOMPARE(ini.ReadString("123", "Chassis"), QString("CH1"));
}

void TestReleaseDecision::LooksUpOneOrderOnly()
{
    TTestOrderList list;
    // The 5000 fixed lines are built with the settings a fresh TReleaseDecision has, since
    // SetSoftware is never called. The test expects those settings to read these lines.
    for (int i = 0; i < 5000; ++i)
        list.Add(FixedLine(QString::number(100000 + i), "0001", 41, 5000));
    TReleaseDecision decision;
    decision.SetOrderLookup(&list);
    TReleaseCheckState state;
    decision.AuftragsfreigabeCheck("104999", "0000", 1.0, 41, false, "0", "1", state);
    QVERIFY(state.OK);
    // Lookups counts calls on the test list, so the decision must ask for the one order rather
    // than walking all 5000 lines.
    QCOMPARE(list.Lookups, 1);
}

// QTEST_GUILESS_MAIN gives a core application without widgets.
QTEST_GUILESS_MAIN(TestReleaseDecision)
#include "tst_ReleaseDecision.moc"
