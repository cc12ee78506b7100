/*
 * Data-driven QTest cases for the serial codec's free functions. They cover frame building and
 * frame checking, the telegram CRC, the address and point character tables, padding and zero
 * stripping, four-digit hex, and the answer telegrams sent back to controllers. Each *_data method
 * fills a table of rows, and its partner fetches the columns by name and compares them with the
 * function's result, so column names and types must match in both. The last case feeds random
 * strings to the same functions and requires that a built frame passes CheckFrame and that a
 * CRC-suffixed string passes CheckCrc.
 */
#include <QRandomGenerator>
#include <QTest>

#include "KmxCodec.h"

// Vectors: the frames are summed by hand (">1T<" = 0x3E+0x31+0x54+0x3C = 0xFF);
// the CRCs are CRC-16/ARC values from the CRC catalogue (check value of
// "123456789" is 0xBB3D) and from python's crcmod "crc-16" preset.
class TestUnitComDecoder : public QObject
{
    Q_OBJECT

private slots:
    void BuildFrame_data();
    void BuildFrame();
    void CheckFrame_data();
    void CheckFrame();
    void TelegramCrc_data();
    void TelegramCrc();
    void CheckCrc_data();
    void CheckCrc();
    void AddressTable_data();
    void AddressTable();
    void AddressCharRoundTrip();
    void Padding_data();
    void Padding();
    void DeleteLeadingSign_data();
    void DeleteLeadingSign();
    void Hex4_data();
    void Hex4();
    void AnswerTelegrams_data();
    void AnswerTelegrams();
    void IsReleaseTelegram_data();
    void IsReleaseTelegram();
    void RandomInputNeverBreaks();
};

void TestUnitComDecoder::BuildFrame_data()
{
    QTest::addColumn<QString>("payload");
    QTest::addColumn<QString>("frame");
    QTest::newRow("poll address 1") << "1T"
                                    << ">1T<FF";
    QTest::newRow("poll address 0") << "0T"
                                    << ">0T<FE";
    // The frame is '>' + payload + '<' + two hex digits of the low byte of the character sum,
    // brackets included. With no payload that leaves 0x3E + 0x3C = 0x7A, and "0T" is one less than
    // "1T", so it gives FE.
    QTest::newRow("empty payload") << ""
                                   << "><7A";
    // character sum 0x402 (python: sum(b">AF0000000000010000<")) -> low byte 02
    QTest::newRow("release") << "AF000000000001" + QString("0000") << ">AF000000000001" + QString("0000<02");
}

void TestUnitComDecoder::BuildFrame()
{
    QFETCH(QString, payload);
    QFETCH(QString, frame);
    QCOMPARE(::BuildFrame(payload), frame);
    // Ties the two functions together: every frame BuildFrame produces must be accepted by
    // CheckFrame.
    QVERIFY(::CheckFrame(frame));
}

void TestUnitComDecoder::CheckFrame_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("valid");
    // The rows pin down CheckFrame. It finds '>' anywhere in the line, accepts lowercase hex and
    // ignores text after the two digits. It requires exactly two hex digits, so a sign, a blank or
    // a single digit is rejected instead of being read as a number.
    QTest::newRow("plain") << ">1T<FF" << true;
    QTest::newRow("junk before") << "xx>1T<FF" << true;
    QTest::newRow("lowercase and junk after") << ">1T<ffjunk" << true;
    QTest::newRow("wrong digits") << ">1T<FE" << false;
    QTest::newRow("no digits") << ">1T" << false;
    QTest::newRow("one digit") << ">1T<F" << false;
    QTest::newRow("no start") << "1T<FF" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("non hex") << ">1T<GZ" << false;
    QTest::newRow("sign in digits") << ">1T<+F" << false;
    QTest::newRow("blank in digits") << ">1T< F" << false;
}

void TestUnitComDecoder::CheckFrame()
{
    QFETCH(QString, line);
    QFETCH(bool, valid);
    QCOMPARE(::CheckFrame(line), valid);
}

void TestUnitComDecoder::TelegramCrc_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("crc");
    // The result is always four uppercase hex digits. An empty input gives "0000" because
    // CRC-16/ARC starts from zero.
    QTest::newRow("check value") << "123456789"
                                 << "BB3D";
    QTest::newRow("abc") << "abc"
                         << "9738";
    QTest::newRow("empty") << ""
                           << "0000";
    QTest::newRow("single A") << "A"
                              << "30C0";
}

void TestUnitComDecoder::TelegramCrc()
{
    QFETCH(QString, text);
    QFETCH(QString, crc);
    QCOMPARE(::TelegramCrc(text), crc);
}

void TestUnitComDecoder::CheckCrc_data()
{
    QTest::addColumn<QString>("telegram");
    QTest::addColumn<bool>("valid");
    // CheckCrc treats the last four characters as the CRC of everything before them and compares
    // them as text. A trailing blank shifts the split and lowercase digits do not match. "0000"
    // alone is valid as the CRC of an empty string, and fewer than four characters never are.
    QTest::newRow("abc") << "abc9738" << true;
    QTest::newRow("trailing blank") << "abc9738 " << false;
    QTest::newRow("lowercase digits") << "123456789bb3d" << false;
    QTest::newRow("only crc of empty") << "0000" << true;
    QTest::newRow("too short") << "000" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUnitComDecoder::CheckCrc()
{
    QFETCH(QString, telegram);
    QFETCH(bool, valid);
    QCOMPARE(::CheckCrc(telegram), valid);
}

void TestUnitComDecoder::AddressTable_data()
{
    QTest::addColumn<QChar>("character");
    QTest::addColumn<int>("address");
    QTest::addColumn<int>("point");
    // AddressNumber maps '0'-'9' to 1-10 and 'A'-'Z' to 11-36. PointNumber only knows '0'-'A' as
    // 0-10. Anything else, including lowercase, a blank and a null QChar, gives 0.
    QTest::newRow("0") << QChar('0') << 1 << 0;
    QTest::newRow("1") << QChar('1') << 2 << 1;
    QTest::newRow("9") << QChar('9') << 10 << 9;
    QTest::newRow("A") << QChar('A') << 11 << 10;
    QTest::newRow("B") << QChar('B') << 12 << 0;
    QTest::newRow("Z") << QChar('Z') << 36 << 0;
    QTest::newRow("lowercase a") << QChar('a') << 0 << 0;
    QTest::newRow("blank") << QChar(' ') << 0 << 0;
    QTest::newRow("null") << QChar() << 0 << 0;
}

void TestUnitComDecoder::AddressTable()
{
    QFETCH(QChar, character);
    QFETCH(int, address);
    QFETCH(int, point);
    QCOMPARE(AddressNumber(character), address);
    QCOMPARE(PointNumber(character), point);
}

void TestUnitComDecoder::AddressCharRoundTrip()
{
    // AddressChar inverts AddressNumber over 1-36 and PointChar inverts PointNumber over 1-10.
    // Numbers outside those ranges give a null QChar.
    for (int a = 1; a <= 36; ++a)
        QCOMPARE(AddressNumber(AddressChar(a)), a);
    for (int p = 1; p <= 10; ++p)
        QCOMPARE(PointNumber(PointChar(p)), p);
    QVERIFY(AddressChar(0).isNull());
    QVERIFY(AddressChar(37).isNull());
    QVERIFY(PointChar(11).isNull());
}

void TestUnitComDecoder::Padding_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("left");
    QTest::addColumn<QString>("right");
    // PadLeft and PadRight fill up to the width with the given character and never truncate. A
    // width at or below the length, including a negative one, returns the text unchanged.
    QTest::newRow("short") << "12" << 4 << "0012"
                           << "1200";
    QTest::newRow("too long stays") << "12345" << 3 << "12345"
                                    << "12345";
    QTest::newRow("exact") << "123" << 3 << "123"
                           << "123";
    QTest::newRow("empty") << "" << 2 << "00"
                           << "00";
    QTest::newRow("negative width") << "1" << -5 << "1"
                                    << "1";
}

void TestUnitComDecoder::Padding()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QString, left);
    QFETCH(QString, right);
    QCOMPARE(PadLeft(text, width, '0'), left);
    QCOMPARE(PadRight(text, width, '0'), right);
}

void TestUnitComDecoder::DeleteLeadingSign_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    // Only leading copies of the sign are removed, in place. The last character is kept when
    // nothing else would remain, so "0000" becomes "0" while "" stays empty.
    QTest::newRow("zeros before digits") << "000123"
                                         << "123";
    QTest::newRow("all zeros keeps one") << "0000"
                                         << "0";
    QTest::newRow("empty stays empty") << ""
                                       << "";
    QTest::newRow("no leading zero") << "1020"
                                     << "1020";
    QTest::newRow("single zero") << "0"
                                 << "0";
}

void TestUnitComDecoder::DeleteLeadingSign()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    ::DeleteLeadingSign('0', text);
    QCOMPARE(text, result);
}

void TestUnitComDecoder::Hex4_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("hex");
    // The rows stay within 0..0xFFFF, so the cast to quint16 in Hex4() keeps each value unchanged.
    // The output is zero-padded and uppercase, e.g. 0x2A gives "002A".
    QTest::newRow("zero") << 0 << "0000";
    QTest::newRow("max") << 0xFFFF << "FFFF";
    QTest::newRow("mixed") << 0xBB3D << "BB3D";
    QTest::newRow("small") << 0x2A << "002A";
}

void TestUnitComDecoder::Hex4()
{
    QFETCH(int, value);
    QFETCH(QString, hex);
    QCOMPARE(::Hex4(static_cast<quint16>(value)), hex);
}

void TestUnitComDecoder::AnswerTelegrams_data()
{
    // Layouts of the controller protocol: address + "F" + order (11 as
    // received) + "1"/"0" + position (4), and address + "L" + order + "0" +
    // position. KMX II has no positions and gets "0000".
    QTest::addColumn<QString>("telegram");
    QTest::addColumn<QString>("expected");
    // Worked length: '2' + 'F' + 11 order characters + '1' + "0001" gives 1+1+11+1+4 = 18
    // characters. The release flag becomes '1' or '0', and the order text is copied blanks and
    // all.
    QTest::newRow("KMX III released") << ::ReleaseTelegram('2', "   10090988", true, "0001") << "2F   1009098810001";
    QTest::newRow("KMX III refused") << ::ReleaseTelegram('2', "   10090988", false, "0001") << "2F   1009098800001";
    QTest::newRow("KMX II released") << ::ReleaseTelegram('0', "00010090988", true, "0000") << "0F0001009098810000";
    QTest::newRow("blank order refused") << ::ReleaseTelegram('Z', "           ", false, "0000")
                                         << "ZF           00000";
    QTest::newRow("finish KMX III") << ::FinishAcknowledgement('3', "00000000042", "0007") << "3L0000000004200007";
    QTest::newRow("finish KMX II") << ::FinishAcknowledgement('0', "00010090988", "0000") << "0L0001009098800000";
}

void TestUnitComDecoder::AnswerTelegrams()
{
    QFETCH(QString, telegram);
    QFETCH(QString, expected);
    QCOMPARE(telegram, expected);
    // IsReleaseTelegram must accept each built release answer and reject each finish
    // acknowledgement, which differ only in the second character.
    QCOMPARE(::IsReleaseTelegram(telegram), telegram.at(1) == QLatin1Char('F'));
}

void TestUnitComDecoder::IsReleaseTelegram_data()
{
    // A web-service verdict is queued only in this form: anything else
    // would put a malformed answer on the bus.
    QTest::addColumn<QString>("payload");
    QTest::addColumn<bool>("valid");
    // The rows show what is required: exactly 18 characters (19 and 17 fail), an address character
    // such as '2' or 'Z' first (lowercase fails) and 'F' second.
    QTest::newRow("release") << "2F   1009098810001" << true;
    QTest::newRow("last address") << "ZF0000000000000000" << true;
    QTest::newRow("with a leading retry digit") << "02F   1009098810001" << false;
    QTest::newRow("one short") << "2F   100909881000" << false;
    QTest::newRow("not an address") << "aF   1009098810001" << false;
    QTest::newRow("finish telegram") << "2L   1009098800001" << false;
    QTest::newRow("empty") << "" << false;
}

void TestUnitComDecoder::IsReleaseTelegram()
{
    QFETCH(QString, payload);
    QFETCH(bool, valid);
    QCOMPARE(::IsReleaseTelegram(payload), valid);
}

void TestUnitComDecoder::RandomInputNeverBreaks()
{
    // Random lines made of the characters that matter to the parser plus any
    // other code unit; the functions must answer without crashing, and every
    // frame they build must check out again.
    QRandomGenerator rng(20261212);
    // The alphabet holds the frame brackets, hex digits in both cases, 'T', a blank and line ends.
    // One character in four is instead any 16-bit code unit, lone surrogates included, and the
    // fixed seed makes every run identical.
    const QString alphabet = QStringLiteral("<>0123456789abcdefABCDEFT \r\n");
    for (int i = 0; i < 20000; ++i) {
        // Lengths run from 0 to 39, so empty strings are part of the mix.
        const int len = static_cast<int>(rng.bounded(40));
        QString s;
        for (int k = 0; k < len; ++k) {
            if (rng.bounded(4) == 0)
                s += QChar(static_cast<char16_t>(rng.bounded(0x10000)));
            else
                s += alphabet.at(static_cast<int>(rng.bounded(alphabet.size())));
        }
        ::CheckFrame(s);
        ::CheckCrc(s);
        // TelegramCrc must return four characters whatever the input.
        QCOMPARE(::TelegramCrc(s).size(), 4);
        QString copy = s;
        ::DeleteLeadingSign('0', copy);
        // Stripping zeros must never lengthen the string, and must never empty a non-empty one.
        QVERIFY(copy.size() <= s.size());
        QVERIFY(s.isEmpty() || !copy.isEmpty());
        // Only payloads free of '<' and '>' are required to round-trip through BuildFrame and
        // CheckFrame.
        if (!s.contains(QLatin1Char('<')) && !s.contains(QLatin1Char('>')))
            QVERIFY(::CheckFrame(::BuildFrame(s)));
        QVERIFY(::CheckCrc(s + ::TelegramCrc(s)));
    }
}

// QTEST_APPLESS_MAIN runs without any application object, which these widget-free functions do not
// need.
QTEST_APPLESS_MAIN(TestUnitComDecoder)
#include "tst_KmxCodec.moc"
