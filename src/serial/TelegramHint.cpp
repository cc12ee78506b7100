/*
 * Splits one traffic line into a readable field list. It finds the telegram's opening ">", cuts it
 * after the closing "<" and the two characters that follow, and lists the fields by the type
 * character at its third position. The 't' layout holds four or five 20-character point blocks,
 * the 'i' layout a count digit and then 27-character records, both followed by date and time; the
 * release and status answers have fixed fields.
 */
#include "TelegramHint.h"

#include <QStringList>

namespace {

const QString DASHES(66, QLatin1Char('-'));

// 1-based field of the cut telegram, as the layouts count.
QString At(const QString &t, int position, int length = 1) { return t.mid(position - 1, length); }

void AddressAndType(const QString &t, QStringList &lines)
{
    lines << QStringLiteral("Adresse: ") + At(t, 2) << QStringLiteral("Telegramm: ") + At(t, 3);
}

void Kmx2(const QString &t, QStringList &lines)
{
    // Any telegram longer than 100 characters is read with a fifth point block.
    const int blocks = t.size() > 100 ? 5 : 4;
    for (int j = 1; j <= blocks; ++j) {
        // Blocks start at 4, 24, 44, 64 and 84, so the date follows at 84 with four blocks or at
        // 104 with five.
        const int b = 4 + 20 * (j - 1);
        lines << DASHES << QStringLiteral("Status Zapfstelle %1: ").arg(j) + At(t, b)
              << QStringLiteral("Auftragsnummer: ") + At(t, b + 1, 11)
              << QStringLiteral("Vorwahlmenge: ") + At(t, b + 12, 5) << QStringLiteral("Bediener: ") + At(t, b + 17, 3);
    }
    const int d = 4 + 20 * blocks;
    lines << QStringLiteral("Datum: ") + At(t, d, 6) << QStringLiteral("Uhrzeit: ") + At(t, d + 6, 4);
}

void Kmx3(const QString &t, QStringList &lines)
{
    // A single count digit; a non-digit or a missing character reads as 0, so no records are
    // listed.
    const int n = std::max(0, At(t, 4).toInt());
    lines << QStringLiteral("Datensätze: ") + At(t, 4);
    for (int k = 1; k <= n; ++k) {
        // With two records they start at 5 and 32, and the date follows at 59.
        const int b = 5 + 27 * (k - 1);
        lines << DASHES << QStringLiteral("Abgabestelle: ") + At(t, b) << QStringLiteral("Status: ") + At(t, b + 1)
              << QStringLiteral("Auftragsnummer: ") + At(t, b + 2, 11)
              << QStringLiteral("Position: ") + At(t, b + 13, 4) << QStringLiteral("Vorwahlmenge: ") + At(t, b + 17, 6)
              << QStringLiteral("Bediener: ") + At(t, b + 23, 4);
    }
    const int d = 5 + 27 * n;
    lines << QStringLiteral("Datum: ") + At(t, d, 6) << QStringLiteral("Uhrzeit: ") + At(t, d + 6, 4);
}

} // namespace

QString TelegramHint(const QString &line)
{
    // The trace marks sent lines with " -> "; that arrow's ">" is not the
    // start of the telegram.
    qsizetype start = line.indexOf(QLatin1Char('>'));
    // A ">" at index 0 is taken as it stands; with no further ">" the search gives -1 and the line
    // yields nothing.
    while (start > 0 && line.at(start - 1) == QLatin1Char('-'))
        start = line.indexOf(QLatin1Char('>'), start + 1);
    if (start < 0)
        return {};
    QString t = line.mid(start);
    const qsizetype close = t.indexOf(QLatin1Char('<'));
    // Keeps the "<" and the two characters after it; left() clamps when fewer follow.
    if (close >= 0)
        t = t.left(close + 3);
    // At least three characters are needed, so that the type at index 2 exists.
    if (t.size() < 3)
        return {};
    QStringList lines { t };
    AddressAndType(t, lines);
    // Fields past the end of a short telegram come out empty, because mid() clamps, rather than
    // failing.
    switch (t.at(2).unicode()) {
    case u'T':
        break;
    case u't':
        Kmx2(t, lines);
        break;
    case u'i':
        Kmx3(t, lines);
        break;
    case u'F':
        lines << QStringLiteral("Auftragsnummer: ") + At(t, 4, 11) << QStringLiteral("Freigabe: ") + At(t, 15)
              << QStringLiteral("Positionsnummer: ") + At(t, 16, 4);
        break;
    case u'f':
        lines << QStringLiteral("Auftragsnummer: ") + At(t, 4, 11) << QStringLiteral("Freigabe: ") + At(t, 15);
        break;
    case u'L':
        lines << QStringLiteral("Auftragsnummer: ") + At(t, 4, 11) << QStringLiteral("Status Zapfauftrag: ") + At(t, 15)
              << QStringLiteral("Positionsnummer: ") + At(t, 16, 4);
        break;
    case u'l':
        lines << QStringLiteral("Auftragsnummer: ") + At(t, 4, 11)
              << QStringLiteral("Status Zapfauftrag: ") + At(t, 15);
        break;
    default:
        break;
    }
    // Lines are joined by LF CR, in that order.
    return lines.join(QStringLiteral("\n\r"));
}
