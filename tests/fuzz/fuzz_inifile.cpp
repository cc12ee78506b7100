// The INI reader over any file content: reads, and a write followed by a read
// of the same key, which must give back what was written whatever the rest
// of the file looks like.
//
// Input: the file content up to the first NUL byte; after it, section, key
// and value separated by NUL bytes.
#include <cstdlib>

#include "FuzzEnv.h"
#include "IniFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TFuzzEnv &env = TFuzzEnv::Instance();
    const QList<QByteArray> parts = Bytes(data, size).split('\0');
    const QString file = env.WriteFile(QStringLiteral("fuzz.ini"), parts.value(0));
    const QString section = QString::fromUtf8(parts.value(1, "Section"));
    const QString key = QString::fromUtf8(parts.value(2, "Key"));
    const QString value = QString::fromUtf8(parts.value(3, "Value")).trimmed();

    ReadIniString(file, section, key, QString());
    ReadIniBool(file, section, key, false);
    ReadIniInteger(file, section, key, 0);
    const QStringList keys = ReadIniSectionKeys(file, section);
    IniSectionExists(file, section);

    if (WriteIniString(file, section, key, value)) {
        if (!IniSectionExists(file, section))
            abort();
        if (ReadIniString(file, section, key, QStringLiteral("<missing>")) != value)
            abort();
    }
    // An erased section is gone, with every duplicate of its header.
    if (EraseIniSection(file, section) && IniSectionExists(file, section))
        abort();
    return 0;
}
