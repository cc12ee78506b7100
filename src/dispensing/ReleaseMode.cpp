/*
 * Reads and writes the order-check mode under [Administration] Ordercheck; any stored value other
 * than rmAllowAll or rmRefuseAll reads back as rmCheck.
 */
#include "ReleaseMode.h"

#include "IniFile.h"

TReleaseMode ReadReleaseMode(const TIniFile &ini)
{
    const int mode = ini.ReadInteger(QStringLiteral("Administration"), QStringLiteral("Ordercheck"), rmCheck);
    return mode == rmAllowAll || mode == rmRefuseAll ? static_cast<TReleaseMode>(mode) : rmCheck;
}

bool WriteReleaseMode(const TIniFile &ini, TReleaseMode mode)
{
    return ini.WriteString(QStringLiteral("Administration"), QStringLiteral("Ordercheck"), QString::number(mode));
}
