/*
 * Data-driven tests of the simulator's text readers and telegram builders. Each _data slot adds
 * named rows of input and expected output, and the matching slot fetches one row and compares the
 * free function's result. SimQuantity, SimInteger, SimPosition and SimLogText turn typed text into
 * values, and each row checks either a parse or its fallback. Kmx2Block, Kmx2StatusTelegram and
 * SimKmxTelegram build fixed-width telegrams, which are checked slice by slice at fixed offsets.
 * No state is shared between rows or slots.
 */
#include <cmath>

#include <QTest>

#include "SimulatorInput.h"
#include "SimulatorTelegrams.h"

// The readers of the typed values and the telegrams built from them. The
// expected layouts are the controller telegrams as the serial engine's parser
// reads them: KMX II date at character 84 and time at 90; a KMX III record of
// 27 characters after ">" a "i" and the record count.
class TestSimulatorInput : public QObject
{
    Q_OBJECT

private slots:
    void Quantity_data();
    void Quantity();
    void Integer_data();
    void Integer();
    void Position_data();
    void Position();
    void LogText_data();
    void LogText();
    void Kmx2Telegram_data();
    void Kmx2Telegram();
    void LoadTelegram_data();
    void LoadTelegram();
};

void TestSimulatorInput::Quantity_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<int>("factor");
    QTest::addColumn<double>("fallback");
    QTest::addColumn<qint64>("result");
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    // The result is the parsed text times factor, so "5.3" with factor 1000 gives 5300, and with
    // factor 100 it gives 530.
    QTest::newRow("5.3 l in ml") << "5.3" << c << 1000 << 3.33 << qint64(5300);
    QTest::newRow("comma separator system") << "5,3" << german << 1000 << 3.33 << qint64(5300);
    // The C locale reads no comma as a decimal separator, so the parse fails and the fallback is
    // scaled instead: 3.33 * 1000 = 3330.
    QTest::newRow("comma on a point system is no number") << "5,3" << c << 1000 << 3.33 << qint64(3330);
    QTest::newRow("hundredths") << "5.3" << c << 100 << 3.33 << qint64(530);
    QTest::newRow("blanks around") << " 7 " << c << 1000 << 3.33 << qint64(7000);
    QTest::newRow("letters") << "abc" << c << 1000 << 4.0 << qint64(4000);
    QTest::newRow("empty") << "" << c << 1000 << 1.0 << qint64(1000);
    // 0.0005 * 1000 = 0.5, and the expected 1 shows that a half is rounded up, not down to 0.
    QTest::newRow("rounds half up") << "0.0005" << c << 1000 << 3.33 << qint64(1);
    // 1e300 parses but is too large for the result once scaled, and NaN and infinity are not
    // finite, so these three rows expect the scaled fallback 3330.
    QTest::newRow("absurdly large") << "1e300" << c << 1000 << 3.33 << qint64(3330);
    QTest::newRow("not a number") << "nan" << c << 1000 << 3.33 << qint64(3330);
    QTest::newRow("infinite") << "inf" << c << 1000 << 3.33 << qint64(3330);
}

void TestSimulatorInput::Quantity()
{
    QFETCH(QString, text);
    QFETCH(QLocale, locale);
    QFETCH(int, factor);
    QFETCH(double, fallback);
    QFETCH(qint64, result);
    // The fallback is a double but the result is a qint64, so every row compares a whole number of
    // factor units.
    QCOMPARE(SimQuantity(text, locale, factor, fallback), result);
}

void TestSimulatorInput::Integer_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("result");
    QTest::newRow("number") << "12" << 12;
    QTest::newRow("blanks") << " 7 " << 7;
    // Every text that is not a whole number, including empty text and a decimal, gives the
    // fallback of 10 passed below.
    QTest::newRow("letters") << "x1" << 10;
    QTest::newRow("empty") << "" << 10;
    QTest::newRow("decimal") << "1.5" << 10;
}

void TestSimulatorInput::Integer()
{
    QFETCH(QString, text);
    QFETCH(int, result);
    QCOMPARE(SimInteger(text, 10), result);
}

void TestSimulatorInput::Position_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Shorter texts are zero-padded on the left to four characters; four or more characters are
    // returned unchanged.
    QTest::newRow("one digit") << "7"
                               << "0007";
    QTest::newRow("two digits") << "12"
                                << "0012";
    QTest::newRow("empty") << ""
                           << "0000";
    QTest::newRow("four kept") << "1234"
                               << "1234";
    QTest::newRow("longer kept") << "12345"
                                 << "12345";
}

void TestSimulatorInput::Position()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(SimPosition(text), result);
}

void TestSimulatorInput::LogText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::newRow("plain") << "Simulation:1"
                           << "Simulation:1";
    // Each character is replaced on its own, so "\r\n" becomes two blanks and the tab becomes one.
    QTest::newRow("line breaks and tab") << "a\tb\r\nc"
                                         << "a b  c";
    // The umlaut is one character outside 32 to 127, so it becomes a single blank.
    QTest::newRow("umlaut") << QString::fromUtf8("Gerät") << "Ger t";
    QTest::newRow("edges 32 and 127 kept") << QString(" ~") + QChar(127) << QString(" ~") + QChar(127);
    QTest::newRow("128 replaced") << QString(QChar(128)) << " ";
}

void TestSimulatorInput::LogText()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QCOMPARE(SimLogText(text), result);
}

void TestSimulatorInput::Kmx2Telegram_data()
{
    QTest::addColumn<QString>("order");
    QTest::addColumn<qint64>("quantity");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("block");
    // The block is 19 characters: the order right-aligned in 11 with blanks, the quantity
    // zero-padded to 5 and the operator zero-padded to 3, as " 1000000731" + "05300" + "001".
    QTest::newRow("defaults") << "1000000731" << qint64(5300) << "1"
                              << " 100000073105300001";
    QTest::newRow("eleven digits") << "12345678901" << qint64(7) << "123"
                                   << "1234567890100007123";
    // Empty input still fills all 19 characters: 11 blanks, then zeros for the quantity and the
    // operator.
    QTest::newRow("empty order") << "" << qint64(0) << ""
                                 << "           00000000";
}

void TestSimulatorInput::Kmx2Telegram()
{
    QFETCH(QString, order);
    QFETCH(qint64, quantity);
    QFETCH(QString, op);
    QFETCH(QString, block);
    const QString b = Kmx2Block(order, quantity, op);
    QCOMPARE(b, block);
    QCOMPARE(b.size(), 19);
    // The address '0' and point 3 become the head ">0t3", followed by the block, the blank points,
    // the date and the time.
    const QString t = Kmx2StatusTelegram('0', 3, b, "290224", "1345");
    QCOMPARE(t.left(4), QString(">0t3"));
    QCOMPARE(t.mid(4, 19), block);
    // Points 2 to 4: blanks in their 20 characters.
    QCOMPARE(t.mid(23, 60), QString(60, ' '));
    QCOMPARE(t.mid(83, 6), QString("290224"));
    QCOMPARE(t.mid(89, 4), QString("1345"));
    QVERIFY(t.endsWith('<'));
    // 4 head + 19 block + 60 blanks + 6 date + 4 time + "<" = 94 characters.
    QCOMPARE(t.size(), 94);
}

void TestSimulatorInput::LoadTelegram_data()
{
    QTest::addColumn<int>("a");
    QTest::addColumn<int>("p");
    QTest::addColumn<int>("o");
    QTest::addColumn<int>("q");
    QTest::addColumn<int>("state");
    // The rows cover the smallest and largest values the fixed widths hold: one-digit a and p,
    // eight-digit orders and two-digit q.
    QTest::newRow("lowest, release") << 1 << 1 << 10000000 << 10 << 1;
    QTest::newRow("highest, end") << 4 << 4 << 19999999 << 99 << 3;
}

void TestSimulatorInput::LoadTelegram()
{
    QFETCH(int, a);
    QFETCH(int, p);
    QFETCH(int, o);
    QFETCH(int, q);
    QFETCH(int, state);
    const QString t = SimKmxTelegram(a, p, o, q, state);
    QCOMPARE(t.size(), 41);
    // The head is ">", the address, "i" and a record count of 1.
    QCOMPARE(t.left(4), QStringLiteral(">%1i1").arg(a));
    QCOMPARE(t.at(4), QChar('0' + p));
    QCOMPARE(t.at(5), QChar('0' + state));
    // An eight-digit order is right-aligned in 11 characters behind three blanks.
    QCOMPARE(t.mid(6, 11), QStringLiteral("   %1").arg(o));
    QCOMPARE(t.mid(17, 4), QString("0000")); // position
    QCOMPARE(t.mid(21, 6).toInt(), q * 100); // millilitres
    QCOMPARE(t.mid(27, 4), QString("0000")); // operator
    // The date and time at the end are fixed in every record built here, whatever the inputs.
    QCOMPARE(t.mid(31, 6), QString("011220"));
    QCOMPARE(t.mid(37, 4), QString("1130"));
}

QTEST_GUILESS_MAIN(TestSimulatorInput)
#include "tst_simulatorinput.moc"
