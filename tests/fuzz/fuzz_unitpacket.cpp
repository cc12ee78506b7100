// The LAN units' packets: tokenizer and parser over any datagram, sealed with
// a correct CRC half of the time so the parser gets past the check.
#include "FuzzEnv.h"
#include "UnitPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const bool seal = data[0] & 1;
    const QString text = Latin1Text(data + 1, size - 1);
    const QStringList tokens = SplitUnitTokens(text);
    for (int i = -1; i <= tokens.size(); ++i)
        TokenInt(tokens, i);
    TUnitPacket packet;
    ParseUnitPacket(seal ? SealUnitPacket(text) : text, packet);
    // A datagram decoded as UTF-8 carries characters beyond 8 bits.
    ParseUnitPacket(
        SealUnitPacket(QString::fromUtf8(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1))),
        packet);
    return 0;
}
