#include "UnitPacket.h"

#include "KmxCodec.h"

namespace {

bool IsBlank(QChar c) { return c.unicode() >= 1 && c.unicode() <= 32; }

const QString SIGNATURE = QStringLiteral("KMXNG");

// Reads a quoted token starting at pos (on the opening quote); pos ends after
// the closing quote or at the end of the text.
QString QuotedToken(const QString &text, qsizetype &pos)
{
    QString token;
    ++pos;
    while (pos < text.size()) {
        const QChar c = text.at(pos);
        if (c == QLatin1Char('"')) {
            if (pos + 1 < text.size() && text.at(pos + 1) == QLatin1Char('"')) {
                token.append(c);
                pos += 2;
                continue;
            }
            ++pos;
            break;
        }
        token.append(c);
        ++pos;
    }
    return token;
}

} // namespace

QStringList SplitUnitTokens(const QString &text)
{
    QStringList tokens;
    const bool atSeparated = text.contains(QLatin1Char('@'));
    qsizetype pos = 0;
    // Leading blanks never make a token.
    while (pos < text.size() && IsBlank(text.at(pos)))
        ++pos;
    bool expectToken = pos < text.size();
    while (pos < text.size()) {
        QString token;
        if (text.at(pos) == QLatin1Char('"')) {
            token = QuotedToken(text, pos);
            // Anything glued to the closing quote belongs to the token.
            while (pos < text.size() && !IsBlank(text.at(pos)) && !(atSeparated && text.at(pos) == QLatin1Char('@')))
                token.append(text.at(pos++));
        } else {
            while (pos < text.size() && !IsBlank(text.at(pos)) && !(atSeparated && text.at(pos) == QLatin1Char('@')))
                token.append(text.at(pos++));
        }
        tokens.append(token);
        expectToken = false;
        // One separator: a run of blanks, optionally with one "@" in it.
        bool sawAt = false;
        while (pos < text.size()) {
            const QChar c = text.at(pos);
            if (IsBlank(c)) {
                ++pos;
            } else if (atSeparated && c == QLatin1Char('@') && !sawAt) {
                sawAt = true;
                ++pos;
            } else {
                break;
            }
        }
        if (sawAt)
            expectToken = true;
    }
    // "a@" ends in an empty token.
    if (expectToken && atSeparated)
        tokens.append(QString());
    return tokens;
}

int TokenInt(const QStringList &tokens, int index)
{
    if (index < 0 || index >= tokens.size())
        return 0;
    bool ok = false;
    const int value = tokens.at(index).trimmed().toInt(&ok);
    return ok ? value : 0;
}

namespace {

bool FitsUnit(const QString &text, int width) { return text.size() <= width; }

// Every unit fills its serial number, and no field is wider than the unit
// can hold.
bool FieldsFitUnit(const TUnitPacket &p)
{
    if (p.Type == uptAlive)
        return true;
    return !p.Werknummer.isEmpty() && FitsUnit(p.Werknummer, MAX_UNIT_SERIAL_LENGTH)
        && FitsUnit(p.Auftrag, MAX_UNIT_ORDER_LENGTH) && FitsUnit(p.Firmware, MAX_UNIT_FIELD_LENGTH)
        && FitsUnit(p.Konfigurationsbyte, MAX_UNIT_FIELD_LENGTH) && FitsUnit(p.Date, MAX_UNIT_FIELD_LENGTH)
        && FitsUnit(p.Time, MAX_UNIT_FIELD_LENGTH);
}

bool ParseFields(const QString &text, TUnitPacket &packet);

} // namespace

bool ParseUnitPacket(const QString &datagram, TUnitPacket &packet)
{
    // Nothing a unit sends comes near this; splitting a flood of huge
    // datagrams into tokens would cost the main thread for nothing.
    if (datagram.size() > MAX_UNIT_PACKET_LENGTH)
        return false;
    TUnitPacket parsed;
    if (!ParseFields(datagram, parsed) || !FieldsFitUnit(parsed))
        return false;
    packet = parsed;
    return true;
}

namespace {

bool ParseFields(const QString &datagram, TUnitPacket &packet)
{
    // Characters 0..32 are trimmed at both ends.
    qsizetype begin = 0;
    qsizetype end = datagram.size();
    while (begin < end && datagram.at(begin).unicode() <= 32)
        ++begin;
    while (end > begin && datagram.at(end - 1).unicode() <= 32)
        --end;
    const QString text = datagram.mid(begin, end - begin);
    if (!text.startsWith(SIGNATURE) || !CheckCrc(text))
        return false;
    const QStringList tokens = SplitUnitTokens(text);
    if (tokens.size() < 4)
        return false;
    packet = TUnitPacket();
    packet.Type = TokenInt(tokens, 1);
    packet.Kind = TokenInt(tokens, 2);
    if (packet.Kind != 3 && packet.Kind != 4)
        return false;
    packet.Werknummer = tokens.at(3);
    // The CRC is the last token; the counts below include it.
    const qsizetype count = tokens.size();
    switch (packet.Type) {
    case uptAlive:
        return true;
    case uptReport:
        if (count <= 7)
            return false;
        packet.Firmware = tokens.at(5);
        packet.Konfigurationsbyte = tokens.at(6);
        packet.WLAN = TokenInt(tokens, 7);
        return true;
    case uptOrder:
    case uptOrderProduct:
        if (count <= 10)
            return false;
        packet.Status = TokenInt(tokens, 4);
        packet.Auftrag = tokens.at(5);
        packet.Position = TokenInt(tokens, 6);
        packet.Menge = TokenInt(tokens, 7);
        if (packet.Type == uptOrder) {
            packet.User = TokenInt(tokens, 8);
            packet.Date = tokens.at(9);
            packet.Time = tokens.at(10);
        } else {
            packet.ProductNo = TokenInt(tokens, 8);
            packet.DispensingPoint = TokenInt(tokens, 9);
            packet.User = TokenInt(tokens, 10);
            if (count > 11)
                packet.Date = tokens.at(11);
            if (count > 12)
                packet.Time = tokens.at(12);
        }
        return true;
    default:
        // Other types are accepted but carry nothing this server evaluates.
        return true;
    }
}

} // namespace

QString SealUnitPacket(const QString &fields)
{
    const QString text = fields + QLatin1Char(' ');
    return text + TelegramCrc(text);
}

QString AlivePacket() { return SealUnitPacket(QStringLiteral("KMXNG 0 3 ALIVE")); }

QString BuildTelegram1(const QString &serverIp, const QString &werknummer, const QString &ddmmyy, const QString &hhnnss)
{
    return SealUnitPacket(
        QStringList { QStringLiteral("1"), serverIp, werknummer, ddmmyy, hhnnss, QStringLiteral("0") }.join(
            QLatin1Char(' ')));
}

QString BuildTelegram9(
    const QString &serverIp, const QString &werknummer, int status, const QString &auftrag, int position)
{
    return SealUnitPacket(QStringList {
        QStringLiteral("9"), serverIp, werknummer, QString::number(status), auftrag, QString::number(position) }
                              .join(QLatin1Char(' ')));
}
