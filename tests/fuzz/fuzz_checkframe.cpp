// The frame check and the text helpers of the telegram codec: whatever comes
// down the line, they must not crash, and a frame we build must pass our own
// check.
#include <cstdlib>

#include "FuzzEnv.h"
#include "KmxCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString line = Latin1Text(data, size);
    CheckFrame(line);
    CheckCrc(line);

    // A payload without frame characters framed by us is always accepted.
    QString payload = line;
    payload.remove(QLatin1Char('>'));
    payload.remove(QLatin1Char('<'));
    if (!CheckFrame(BuildFrame(payload)))
        abort();
    if (!CheckCrc(line + TelegramCrc(line)))
        abort();

    // Splitting never loses a separator that stands outside quotes.
    const QStringList fields = SplitSemicolonFields(line);
    if (!line.contains(QLatin1Char('"')) && fields.join(QLatin1Char(';')) != line)
        abort();

    QString text = line;
    DeleteLeadingSign(QLatin1Char('0'), text);
    if (!line.isEmpty() && text.isEmpty())
        abort();
    return 0;
}
