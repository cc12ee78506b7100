/*
 * Small text functions shared by the order importers and the export layouts: 1-based cuts of
 * strings, bounded views and Latin-1 trimming of raw bytes, and formatting of numbers and file
 * names. Out-of-range positions or counts and unreadable numbers give empty text or a fallback.
 */
#include "ExchangeText.h"

#include <algorithm>

QString Copy(const QString &text, int position, int count)
{
    // The position is 1-based: Copy("ABCDEF", 5, 4) starts at index 4 and gives "EF"; position 0,
    // or one past the end, gives empty text.
    const int start = position - 1;
    if (start < 0 || start >= text.size() || count <= 0)
        return {};
    return text.mid(start, count);
}

namespace {

bool IsLatin1Space(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // Tab to carriage return, space, NEL and no-break space.
    return (u >= 9 && u <= 13) || u == 32 || u == 0x85 || u == 0xA0;
}

} // namespace

QByteArrayView LeftOf(QByteArrayView text, qsizetype count)
{
    // The count is clamped to 0..size, so a negative count gives an empty view and an oversized
    // one gives the whole text.
    return text.first(std::clamp<qsizetype>(count, 0, text.size()));
}

QByteArrayView MidOf(QByteArrayView text, qsizetype position, qsizetype count)
{
    if (position < 0 || position >= text.size() || count <= 0)
        return {};
    // The count is cut to what remains: position 3 with count 10 of a 5-byte text gives its last 2
    // bytes.
    return text.sliced(position, std::min(count, text.size() - position));
}

QByteArrayView TrimmedLatin1(QByteArrayView text)
{
    while (!text.isEmpty() && IsLatin1Space(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && IsLatin1Space(text.back()))
        text.chop(1);
    return text;
}

bool IsBlankLatin1(QByteArrayView text) { return TrimmedLatin1(text).isEmpty(); }

QString DeleteLeadingZeros(const QString &text)
{
    int i = 0;
    // Stops one short of the end so that "000" gives "0"; "0012" gives "12" and an empty text
    // stays empty.
    while (i < text.size() - 1 && text.at(i) == QLatin1Char('0'))
        ++i;
    return text.mid(i);
}

QString FormatFixed(double value, int decimals, QChar separator)
{
    QString text = QString::number(value, 'f', decimals);
    const int point = text.indexOf(QLatin1Char('.'));
    if (point >= 0)
        text[point] = separator;
    return text;
}

int IntegerOr(const QString &text, int fallback)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : fallback;
}

QString SafeFileNamePart(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        const bool unsafe = c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':')
            || c.unicode() < 0x20 || c.unicode() == 0x7f;
        result += unsafe ? QLatin1Char('_') : c;
    }
    // "a/../b" becomes "a_.._b" in the loop above and then "a____b" here.
    while (result.contains(QLatin1String("..")))
        result.replace(QLatin1String(".."), QLatin1String("__"));
    return result;
}
