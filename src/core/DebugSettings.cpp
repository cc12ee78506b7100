/*
 * Reads and writes the flags of the [DEBUG] INI section.
 */
#include "DebugSettings.h"

namespace {

const QString SECTION = QStringLiteral("DEBUG");

} // namespace

TDebugSettings TDebugSettings::Read(const TIniFile &ini)
{
    TDebugSettings s;
    s.SectionExists = ini.SectionExists(SECTION);
    // With the section missing, every flag stays false and no key is read.
    if (!s.SectionExists)
        return s;
    s.OnStart = ini.ReadFlag(SECTION, QStringLiteral("onStart"));
    s.XmlTest = ini.ReadFlag(SECTION, QStringLiteral("xmlTest"));
    s.TestButton = ini.ReadFlag(SECTION, QStringLiteral("testButton"));
    return s;
}

bool TDebugSettings::WriteOnStart(const TIniFile &ini, bool on)
{
    // WriteFlag stores "-1" for on and "0" for off. ReadFlag counts any value other than "0" as
    // on.
    return ini.WriteFlag(SECTION, QStringLiteral("onStart"), on);
}

bool TDebugSettings::WriteXmlTest(const TIniFile &ini, bool on)
{
    return ini.WriteFlag(SECTION, QStringLiteral("xmlTest"), on);
}
