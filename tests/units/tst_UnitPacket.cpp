/*
 * Tests the unit packet codec. It splits a line into fields, seals a line with four check
 * characters and parses it back into a TUnitPacket, rejects malformed or oversized packets, builds
 * outgoing telegrams and scrambles WLAN configuration lines. Most cases build their input with
 * SealUnitPacket and feed it to ParseUnitPacket, so the check characters match unless a row breaks
 * them on purpose. Limits come from MAX_UNIT_SERIAL_LENGTH and MAX_UNIT_ORDER_LENGTH.
 */
#include <QTest>

#include "KmxCodec.h"
#include "UnitPacket.h"
#include "WlanConfig.h"

class TestUnitPacket : public QObject
{
    Q_OBJECT

private slots:
    void Tokens_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        // Runs of spaces and tabs count as one separator, and leading or trailing blanks yield no
        // empty tokens.
        QTest::newRow("blank runs") << QStringLiteral("  a \t b   c ") << QStringList { "a", "b", "c" };
        // An @ separator keeps empty fields, so "a@@b" gives three tokens and a trailing @ gives a
        // final empty one.
        QTest::newRow("empty between @") << QStringLiteral("a@@b") << QStringList { "a", "", "b" };
        QTest::newRow("trailing @") << QStringLiteral("a@b@") << QStringList { "a", "b", "" };
        // A doubled quote inside a quoted run yields one literal quote, and the blank inside the
        // quotes stays part of the token.
        QTest::newRow("quoted") << QStringLiteral("a \"b c\"\"d\" e") << QStringList { "a", "b c\"d", "e" };
        QTest::newRow("@ and blank") << QStringLiteral("KMXNG@2@3 ABCD") << QStringList { "KMXNG", "2", "3", "ABCD" };
    }
    void Tokens()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(SplitUnitTokens(text), tokens);
    }

    void ReportPacket()
    {
        TUnitPacket p;
        // Blanks in front of the sealed packet are accepted, unlike the letter in the "text
        // before" rejection row.
        QVERIFY(ParseUnitPacket(
            QStringLiteral("  ") + SealUnitPacket(QStringLiteral("KMXNG 1 3 7002525 x 8696 01 17")), p));
        // In a type 1 report the fourth token is the serial number, the sixth the firmware and the
        // eighth the WLAN value, read as the integer 17.
        QCOMPARE(p.Type, 1);
        QCOMPARE(p.Werknummer, QStringLiteral("7002525"));
        QCOMPARE(p.Firmware, QStringLiteral("8696"));
        QCOMPARE(p.WLAN, 17);
    }

    void AtSeparatedOrder()
    {
        TUnitPacket p;
        // This is a type 2 order written with @ separators. The order, position and amount come
        // from the sixth to eighth tokens.
        QVERIFY(ParseUnitPacket(SealUnitPacket(QStringLiteral("KMXNG@2@3@77@0@4711@2@1500@5@010124@101500")), p));
        QCOMPARE(p.Auftrag, QStringLiteral("4711"));
        QCOMPARE(p.Position, 2);
        QCOMPARE(p.Menge, 1500);
        // A type 2 order leaves dispensing point and product number at -1.
        QCOMPARE(p.DispensingPoint, -1);
        QCOMPARE(p.ProductNo, -1);
    }

    // Without date and time the check digits are read as the date.
    void Type3WithoutDate()
    {
        TUnitPacket p;
        // A type 3 line carries product number 23 and dispensing point 2 after the amount. With
        // nothing after them, the date slot falls to the sealed check characters.
        const QString packet = SealUnitPacket(QStringLiteral("KMXNG 3 4 9 1 4711 1 800 23 2 5"));
        QVERIFY(ParseUnitPacket(packet, p));
        QCOMPARE(p.ProductNo, 23);
        QCOMPARE(p.DispensingPoint, 2);
        // right(4) are the four check characters that SealUnitPacket appended.
        QCOMPARE(p.Date, packet.right(4));
        QVERIFY(p.Time.isEmpty());
    }

    void Rejected_data()
    {
        QTest::addColumn<QString>("text");
        // A report whose check characters hold a letter is needed, so that the lower-case row
        // really changes the text.
        const QString good = PacketWithLetterInCrc();
        QString wrong = good;
        // Swapping the last check character between '0' and '1' always makes it differ from the
        // correct one.
        wrong[wrong.size() - 1] = wrong.at(wrong.size() - 1) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        QTest::newRow("wrong crc") << wrong;
        // The check characters are compared case-sensitively, so lower-casing them fails the
        // check.
        QTest::newRow("lowercase crc") << good.left(good.size() - 4) + good.right(4).toLower();
        QTest::newRow("text before") << QStringLiteral("x") + good;
        // The third token 3 passes in the other cases, and 5 is rejected.
        QTest::newRow("kind 5") << SealUnitPacket(QStringLiteral("KMXNG 1 5 7002525 x 8696 01 17"));
        QTest::newRow("short report") << SealUnitPacket(QStringLiteral("KMXNG 1 3 7002525 x 8696"));
        QTest::newRow("short order") << SealUnitPacket(QStringLiteral("KMXNG 2 3 1 0 4711 1 100 1"));
        QTest::newRow("empty") << QString();
        QTest::newRow("signature only") << QStringLiteral("KMXNG");
        // Wider than a unit's fields: no unit sends these.
        const QString serial21(MAX_UNIT_SERIAL_LENGTH + 1, QLatin1Char('7'));
        const QString order21(MAX_UNIT_ORDER_LENGTH + 1, QLatin1Char('4'));
        // The serial is one character over MAX_UNIT_SERIAL_LENGTH, and the next row repeats this
        // with 65000 characters.
        QTest::newRow("serial number of 21")
            << SealUnitPacket(QStringLiteral("KMXNG 1 3 %1 x 8696 01 17").arg(serial21));
        QTest::newRow("serial number of 65000")
            << SealUnitPacket(QStringLiteral("KMXNG 1 3 %1 x 8696 01 17").arg(QString(65000, QLatin1Char('7'))));
        QTest::newRow("order number of 21")
            << SealUnitPacket(QStringLiteral("KMXNG 2 3 77 0 %1 1 100 1 010124 101500").arg(order21));
        QTest::newRow("firmware of 21") << SealUnitPacket(
            QStringLiteral("KMXNG 1 3 77 x %1 01 17").arg(QString(21, QLatin1Char('8'))));
        // The empty field between the two @ sits in the serial number position.
        QTest::newRow("empty serial number")
            << SealUnitPacket(QStringLiteral("KMXNG@2@3@@0@4711@1@100@1@010124@101500"));
    }

    // The widest fields a unit has still pass.
    void WidestFieldsAccepted()
    {
        // Both fields are exactly at their maximum length.
        const QString serial(MAX_UNIT_SERIAL_LENGTH, QLatin1Char('7'));
        const QString order(MAX_UNIT_ORDER_LENGTH, QLatin1Char('4'));
        TUnitPacket p;
        QVERIFY(ParseUnitPacket(
            SealUnitPacket(QStringLiteral("KMXNG 2 3 %1 0 %2 1 100 1 010124 101500").arg(serial, order)), p));
        QCOMPARE(p.Werknummer, serial);
        QCOMPARE(p.Auftrag, order);
    }
    void Rejected()
    {
        QFETCH(QString, text);
        TUnitPacket p;
        QVERIFY(!ParseUnitPacket(text, p));
    }

    void Telegrams()
    {
        const QString t9 = BuildTelegram9(QString(), QStringLiteral("77"), 2, QStringLiteral("4711"), 1);
        // An empty first argument still takes its place, giving "9" followed by two blanks. The
        // telegram ends in check characters that CheckCrc accepts.
        QVERIFY(t9.startsWith(QStringLiteral("9  77 2 4711 1 ")));
        QVERIFY(CheckCrc(t9));
        // The alive packet is a sealed type 0 line.
        QVERIFY(CheckCrc(AlivePacket()));
        QVERIFY(AlivePacket().startsWith(QStringLiteral("KMXNG 0 3 ALIVE ")));
    }

    void WlanScramble()
    {
        const QString line = QStringLiteral("SSID=Werkstatt 1\r\n");
        // Scrambling twice with the same key gives back the line, and the CR LF ending is left
        // unscrambled.
        const QString scrambled = ScrambleWlanLine(line, DEFAULT_WLAN_KEY);
        QVERIFY(scrambled != line);
        QVERIFY(scrambled.endsWith(QStringLiteral("\r\n")));
        QCOMPARE(ScrambleWlanLine(scrambled, DEFAULT_WLAN_KEY), line);
        TWlanConfig c;
        c.IpAddress = QStringLiteral("192.168.1.9");
        // A default configuration yields nine lines. The address line is written as zeros even
        // though IpAddress was set, and encryption is 4.
        const QStringList lines = WlanPlainLines(c);
        QCOMPARE(lines.size(), 9);
        QCOMPARE(lines.at(2), QStringLiteral("IP-ADDRESS=000.000.000.000"));
        QCOMPARE(lines.at(8), QStringLiteral("ENCRYPTION=4"));
    }

private:
    // A report whose check digits hold a letter, so that lower case differs.
    static QString PacketWithLetterInCrc()
    {
        // WLAN values from 0 up are tried until the check characters change under toLower. If none
        // of the 1000 does, an empty string is returned.
        for (int wlan = 0; wlan < 1000; ++wlan) {
            const QString p = SealUnitPacket(QStringLiteral("KMXNG 1 3 7002525 x 8696 01 %1").arg(wlan));
            if (p.right(4) != p.right(4).toLower())
                return p;
        }
        return {};
    }
};

// The tests need no GUI, so no QApplication is created.
QTEST_GUILESS_MAIN(TestUnitPacket)
#include "tst_UnitPacket.moc"
