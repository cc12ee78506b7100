// The unit data file a unit recorded while it was off the LAN: the marker
// line, then ";"-separated dispensing lines with their CRC. Half of the
// inputs get a correct CRC on every line so the field checks are reached.
#include "FuzzEnv.h"
#include "KmxCodec.h"
#include "UnitDataImport.h"
#include "UnitPacket.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    TFuzzEnv &env = TFuzzEnv::Instance();
    const bool seal = data[0] & 1;
    QByteArray bytes = Bytes(data + 1, size - 1);
    if (seal) {
        QStringList lines = QString::fromLatin1(bytes).split(QLatin1Char('\n'));
        for (int i = 1; i < lines.size(); ++i)
            lines[i] += QLatin1Char(';') + TelegramCrc(lines.at(i) + QLatin1Char(';'));
        bytes = QByteArray(TUnitDataImport::MARKER) + '\n' + lines.join(QLatin1Char('\n')).toLatin1();
    }
    int delivered = 0;
    TUnitDataImport import(env.Context(), [&delivered](const TUnitPacket &, const QString &) { ++delivered; });
    import.ImportFile(env.WriteFile(QStringLiteral("unitdata.txt"), bytes));
    TUnitDataImport::SplitFields(QString::fromLatin1(bytes));
    return 0;
}
