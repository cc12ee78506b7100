/*
 * Replaces each of the seven characters in turn with its two-letter ASCII spelling; every other
 * character passes through unchanged.
 */
#include "ReplaceUmlauts.h"

QString ReplaceUmlauts(const QString &text)
{
    static const struct
    {
        const char16_t *from;
        const char *to;
    } PAIRS[] = {
        { u"\u00C4", "Ae" },
        { u"\u00E4", "ae" },
        { u"\u00D6", "Oe" },
        { u"\u00F6", "oe" },
        { u"\u00DC", "Ue" },
        { u"\u00FC", "ue" },
        { u"\u00DF", "ss" },
    };
    QString result = text;
    for (const auto &pair : PAIRS)
        result.replace(QString::fromUtf16(pair.from), QLatin1String(pair.to));
    return result;
}
