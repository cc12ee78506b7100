/*
 * Reads the three flags of the INI section [DEBUG] into one value and writes the onStart and
 * xmlTest flags back one at a time.
 */
#include "DebugSettings.h"

namespace {

const QString SECTION = QStringLiteral("DEBUG");

} // namespace

TDebugSettings TDebugSettings::Read(const TIniFile &ini)
{
    TDebugSettings s;
    s.SectionExists = ini.SectionExists(SECTION);
    // Without the section no flag is read, and callers can tell from SectionExists that the debug
    // controls should stay hidden.
    if (!s.SectionExists)
        return s;
    s.OnStart = ini.ReadBool(SECTION, QStringLiteral("onStart"), false);
    s.XmlTest = ini.ReadBool(SECTION, QStringLiteral("xmlTest"), false);
    s.TestButton = ini.ReadBool(SECTION, QStringLiteral("testButton"), false);
    return s;
}

bool TDebugSettings::WriteOnStart(const TIniFile &ini, bool on)
{
    return ini.WriteFlag(SECTION, QStringLiteral("onStart"), on);
}

bool TDebugSettings::WriteXmlTest(const TIniFile &ini, bool on)
{
    return ini.WriteFlag(SECTION, QStringLiteral("xmlTest"), on);
}
