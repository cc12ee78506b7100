/*
 * Builds and checks checksum-framed and CRC-protected telegrams, maps address and point numbers to
 * characters of ADDRESS_TABLE and back, and pads, trims and splits the text fields that telegrams
 * and DMS lines carry. All functions are free functions over their arguments and the constant
 * table, and they share no state.
 */
#include "KmxCodec.h"

namespace {

// Index of the first point character in ADDRESS_TABLE; PointChar and PointNumber add the 0-based
// point offset to it.
constexpr int POINT_SEGMENT_START = 36;

quint16 CharacterSum(QStringView text)
{
    quint16 sum = 0;
    for (const QChar c : text)
        sum = static_cast<quint16>(sum + c.unicode());
    return sum;
}

int HexValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

QString Hex4(quint16 value) { return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper(); }

QString BuildFrame(const QString &payload)
{
    // The sum covers both brackets. For payload "A": 62 + 65 + 60 = 187 = 0xBB, so the frame is
    // ">A<BB".
    const QString framed = QLatin1Char('>') + payload + QLatin1Char('<');
    return framed + Hex4(CharacterSum(framed)).right(2);
}

bool CheckFrame(const QString &line)
{
    const qsizetype start = line.indexOf(QLatin1Char('>'));
    if (start < 0)
        return false;
    const QStringView rest = QStringView(line).mid(start);
    const qsizetype close = rest.indexOf(QLatin1Char('<'));
    if (close < 0 || close + 3 > rest.size())
        return false;
    const QStringView frame = rest.left(close + 1);
    const QStringView digits = rest.mid(close + 1, 2);
    int expected = 0;
    for (const QChar c : digits) {
        const int v = HexValue(c);
        if (v < 0)
            return false;
        expected = expected * 16 + v;
    }
    return (CharacterSum(frame) & 0xFF) == expected;
}

QString TelegramCrc(const QString &text)
{
    quint16 crc = 0;
    for (const QChar c : text) {
        quint8 b = static_cast<quint8>(c.unicode() & 0xFF);
        for (int bit = 0; bit < 8; ++bit) {
            // Bitwise CRC with reflected polynomial 0xA001 and start value 0, taken over the low
            // byte of each character only; an empty text gives "0000".
            if ((b ^ crc) & 1)
                crc = static_cast<quint16>((crc >> 1) ^ 0xA001);
            else
                crc = static_cast<quint16>(crc >> 1);
            b = static_cast<quint8>(b >> 1);
        }
    }
    return Hex4(crc);
}

bool CheckCrc(const QString &telegram)
{
    // A text of exactly four characters is checked against "0000", the CRC of nothing. The compare
    // is case-sensitive, so lowercase check digits fail.
    if (telegram.size() < 4)
        return false;
    return TelegramCrc(telegram.left(telegram.size() - 4)) == telegram.right(4);
}

QChar AddressChar(int address)
{
    if (address < 1 || address > ADDRESS_COUNT)
        return QChar();
    return QLatin1Char(ADDRESS_TABLE[address - 1]);
}

int AddressNumber(QChar c)
{
    // Scans only the first ADDRESS_COUNT entries, so later table entries are never matched here.
    for (int i = 0; i < ADDRESS_COUNT; ++i)
        if (c == QLatin1Char(ADDRESS_TABLE[i]))
            return i + 1;
    return 0;
}

int PointNumber(QChar c)
{
    for (int i = 0; i < POINT_COUNT; ++i)
        if (c == QLatin1Char(ADDRESS_TABLE[POINT_SEGMENT_START + i]))
            return i + 1;
    return 0;
}

QChar PointChar(int point)
{
    if (point < 1 || point > POINT_COUNT)
        return QChar();
    return QLatin1Char(ADDRESS_TABLE[POINT_SEGMENT_START + point - 1]);
}

QString ReleaseTelegram(QChar address, const QString &order, bool released, const QString &position)
{
    return QString(address) + QLatin1Char('F') + order + (released ? QLatin1Char('1') : QLatin1Char('0')) + position;
}

QString FinishAcknowledgement(QChar address, const QString &order, const QString &position)
{
    return QString(address) + QLatin1Char('L') + order + QLatin1Char('0') + position;
}

bool IsReleaseTelegram(const QString &payload)
{
    // 18 = address 1 + "F" 1 + order 11 + flag 1 + position 4.
    return payload.size() == 18 && AddressNumber(payload.at(0)) > 0 && payload.at(1) == QLatin1Char('F');
}

QString PadLeft(const QString &text, int width, QChar fill)
{
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), fill) + text;
}

QString PadRight(const QString &text, int width, QChar fill)
{
    if (text.size() >= width)
        return text;
    return text + QString(width - text.size(), fill);
}

void DeleteLeadingSign(QChar fill, QString &text)
{
    qsizetype n = 0;
    // Stops with one character left, so "000" with fill '0' becomes "0" while "0012" becomes "12";
    // an empty text stays empty.
    while (text.size() - n > 1 && text.at(n) == fill)
        ++n;
    text.remove(0, n);
}

QStringList SplitSemicolonFields(const QString &line)
{
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"')) {
            // A doubled quote inside quotes adds one quote; any other quote toggles quoted mode
            // and is dropped, so a;"b;c";"d""e" gives a, b;c and d"e.
            if (quoted && i + 1 < line.size() && line.at(i + 1) == QLatin1Char('"')) {
                field += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char(';') && !quoted) {
            fields.append(field);
            field.clear();
        } else {
            field += c;
        }
    }
    fields.append(field);
    return fields;
}
