/*
 * Decides whether a dispensing request may be released against the order lines that the
 * TOrderLookup gives, and fills in a TReleaseCheckState. AuftragsfreigabeCheck resets the state to
 * 'N'. Autoline CSV then goes to SemicolonListCheck, and every other system goes to
 * FixedColumnCheck. Both walk the order's lines and move CheckChar on through reason letters (B,
 * O, P, then E or Q) as each test passes, rewriting the status text through GetStatusAusgabeText,
 * so the last letter shows how far the best line got. A CSV release that passes also records the
 * order's details in the automaster file.
 */
#include "ReleaseDecision.h"

#include <QLocale>
#include <QStringList>

#include "IniFile.h"
#include "KmxCodec.h"
#include "OrderLookup.h"
#include "StatusTexts.h"

namespace {

// Example: 5 becomes "005".
QString Pad3(int value) { return PadLeft(QString::number(value), 3, QLatin1Char('0')); }

// Example: order 40 with point 43 gives true (same tens, units 0, smaller). Order 43 with point 43
// and order 41 with point 43 both give false.
bool IsFamilyOf(int orderQuality, int pointQuality)
{
    return pointQuality / 10 == orderQuality / 10 && orderQuality < pointQuality && orderQuality % 10 == 0;
}

bool OnlyDigits(const QString &text)
{
    // An empty text passes; SemicolonListCheck rejects it afterwards, once the leading zeros are
    // gone.
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// One Autoline CSV entry's fields, trimmed.
QStringList SplitEntry(const QString &line)
{
    QStringList fields = SplitSemicolonFields(line);
    for (QString &field : fields)
        field = field.trimmed();
    return fields;
}

double ParseLiter(const QString &text, bool *ok)
{
    // The system locale is tried first; "12,5" under a locale with a decimal point fails there and
    // then reads as 12.5 in the C locale.
    double value = QLocale::system().toDouble(text, ok);
    if (!*ok)
        value = QLocale::c().toDouble(QString(text).replace(QLatin1Char(','), QLatin1Char('.')), ok);
    return value;
}

} // namespace

// Example: 12.5 becomes "12.50".
QString LiterText(double liter) { return QString::number(liter, 'f', 2); }

void TReleaseDecision::AuftragsfreigabeCheck(const QString &auftragsnummer, const QString &sPosition, double liter,
    int quality, bool bPosition, const QString &sKMX, const QString &sZP, TReleaseCheckState &state) const
{
    state.OK = false;
    bool ok = false;
    int position = sPosition.trimmed().toInt(&ok);
    // A position that cannot be read counts as 0.
    if (!ok)
        position = 0;
    state.CheckChar = QLatin1Char('N');
    GetStatusAusgabeText(state.AuftragsStatus, state.CheckChar, sKMX, sZP, auftragsnummer, {});
    if (FSoftware == pAutolineCSV)
        SemicolonListCheck(auftragsnummer, liter, quality, sKMX, sZP, state);
    else
        FixedColumnCheck(auftragsnummer, sPosition, position, liter, quality, bPosition, sKMX, sZP, state);
}

void TReleaseDecision::FixedColumnCheck(const QString &auftragsnummer, const QString &sPosition, int position,
    double liter, int quality, bool bPosition, const QString &sKMX, const QString &sZP, TReleaseCheckState &state) const
{
    // Example: "4711" becomes "00000004711", the form the order column holds.
    const QString order = PadLeft(auftragsnummer.trimmed(), 11, QLatin1Char('0'));
    if (!FLookup)
        return;
    const int c = (FSoftware == pAutoline ? 20 : 7) - 1; // 0-based column of the order number
    const auto text = [&sKMX, &sZP, &state](QChar reason, const QString &t1, const QString &t2) {
        state.CheckChar = reason;
        GetStatusAusgabeText(state.AuftragsStatus, reason, sKMX, sZP, t1, t2);
    };
    for (QString line : FLookup->OrderLines(order)) {
        // Blanks become zeros so that padded fields read as numbers and the order column matches
        // the zero-padded order.
        line.replace(QLatin1Char(' '), QLatin1Char('0'));
        // A line too short to hold the 7-digit ordered amount ending at c + 24 is skipped.
        if (line.size() < c + 24 || line.mid(c, 11) != order)
            continue;
        if (state.CheckChar == QLatin1Char('N'))
            text(QLatin1Char('B'), sPosition, {});
        bool ok = false;
        // Without bPosition, every position of the order qualifies.
        if (bPosition) {
            int linePosition = line.mid(c + 11, 4).toInt(&ok);
            if (!ok)
                linePosition = 0;
            if (linePosition != position)
                continue;
        }
        const int orderedMl = line.mid(c + 17, 7).toInt(&ok);
        if (!ok)
            return; // unreadable entry: the check ends with what it found so far
        // Example: "0012500" millilitres gives 12.5 litres.
        double ordered = orderedMl / 1000.0;
        if (state.CheckChar == QLatin1Char('B'))
            text(QLatin1Char('O'), LiterText(liter), LiterText(ordered));
        // Autoline's remaining amount is the ordered amount less what was already dispensed; an
        // ordered amount of 0 stays unlimited.
        if (FSoftware == pAutoline && ordered != 0.0) {
            const int dispensedMl = line.mid(43, 7).toInt(&ok);
            if (!ok)
                return;
            ordered -= dispensedMl / 1000.0;
        }
        state.dAuftragsmenge = ordered;
        // Example: 15 litres requested against 12.5 ordered skips the line, while 0 ordered lets
        // any amount through.
        if (liter > ordered && ordered != 0.0)
            continue;
        const int orderQuality = line.mid(c + 15, 2).toInt(&ok);
        if (!ok)
            return;
        state.sQuality = QString::number(orderQuality);
        if (state.CheckChar == QLatin1Char('O'))
            text(QLatin1Char('P'), Pad3(quality), Pad3(orderQuality));
        const QString linePosition = line.mid(c + 11, 4);
        // An exact quality match ends the walk at once and sets the 'E' text.
        if (orderQuality == quality) {
            state.Freigabeposition = linePosition;
            state.OK = true;
            text(QLatin1Char('E'), auftragsnummer, {});
            return;
        }
        // A family line overrides an earlier match, but a quality-0 line is taken only when
        // nothing matched yet. The walk goes on, so a later exact match can still win.
        if (IsFamilyOf(orderQuality, quality) || (orderQuality == 0 && !state.OK)) {
            state.Freigabeposition = linePosition;
            state.OK = true;
            if (state.CheckChar == QLatin1Char('P'))
                text(QLatin1Char('Q'), Pad3(quality), Pad3(orderQuality));
        }
    }
}

void TReleaseDecision::SemicolonListCheck(const QString &auftragsnummer, double liter, int quality, const QString &sKMX,
    const QString &sZP, TReleaseCheckState &state) const
{
    // Unlike the fixed-column check, the order is not padded; leading zeros are stripped, so
    // "0047" becomes "47".
    QString order = auftragsnummer.trimmed();
    const auto text = [&sKMX, &sZP, &state](QChar reason, const QString &t1, const QString &t2) {
        state.CheckChar = reason;
        GetStatusAusgabeText(state.AuftragsStatus, reason, sKMX, sZP, t1, t2);
    };
    text(QLatin1Char('N'), order, {});
    if (!OnlyDigits(order))
        return;
    DeleteLeadingSign(QLatin1Char('0'), order);
    if (order == QStringLiteral("0") || order.isEmpty() || !FLookup)
        return;
    // The ';' keeps "47" from matching lines of order "470".
    const QString prefix = order + QLatin1Char(';');
    QStringList found;
    for (const QString &line : FLookup->OrderLines(order)) {
        if (!line.startsWith(prefix))
            continue;
        const QStringList fields = SplitEntry(line);
        bool ok = false;
        double ordered = fields.size() > 4 ? ParseLiter(fields.at(4), &ok) : 0.0;
        // A missing or unreadable amount becomes -1, which ends the check right after the 'O'
        // text.
        if (!ok)
            ordered = -1;
        state.dAuftragsmenge = ordered;
        text(QLatin1Char('O'), LiterText(liter), LiterText(ordered));
        if (ordered == -1)
            return;
        int orderQuality = fields.size() > 3 ? fields.at(3).toInt(&ok) : 0;
        if (!ok)
            orderQuality = -1;
        state.sQuality = QString::number(orderQuality);
        // An unreadable quality ends the check with the 'P' text showing -1.
        if (orderQuality == -1) {
            text(QLatin1Char('P'), Pad3(quality), PadLeft(state.sQuality, 3, QLatin1Char('0')));
            return;
        }
        if (liter > ordered && ordered != 0.0)
            continue;
        // Only a line that passed the litre test is kept, and only a passing line's fields reach
        // the automaster file.
        found = fields;
        text(QLatin1Char('P'), Pad3(quality), Pad3(orderQuality));
        if (orderQuality == quality) {
            state.OK = true;
            text(QLatin1Char('E'), order, {});
            break;
        }
        // Unlike the fixed-column check, the first family or quality-0 line ends the walk.
        if (IsFamilyOf(orderQuality, quality) || orderQuality == 0) {
            state.OK = true;
            text(QLatin1Char('Q'), Pad3(quality), Pad3(orderQuality));
            break;
        }
    }
    if (state.OK)
        WriteAutomasterSection(order, found);
}

void TReleaseDecision::WriteAutomasterSection(const QString &order, const QStringList &fields) const
{
    // Without a file set, nothing is written.
    if (FAutomasterFile.isEmpty())
        return;
    const auto field = [&fields](int n) { return fields.size() > n ? fields.at(n) : QString(); };
    const TIniFile ini(FAutomasterFile);
    // Whole days since 30 December 1899, the date serial the export expects.
    const qint64 day = QDate(1899, 12, 30).daysTo(FToday());
    // A failing write (unsafe text from the order file included) only costs the
    // export its details; the release stands.
    ini.WriteString(order, QStringLiteral("Date"), QString::number(day));
    // Fields 1, 2, 5 and 6 of the matched entry go into a section named by the order; a missing
    // field writes an empty value.
    ini.WriteString(order, QStringLiteral("WipNo"), field(1));
    ini.WriteString(order, QStringLiteral("LineNo"), field(2));
    ini.WriteString(order, QStringLiteral("Registration"), field(5));
    ini.WriteString(order, QStringLiteral("Chassis"), field(6));
}
