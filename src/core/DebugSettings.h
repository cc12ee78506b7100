#pragma once

#include "IniFile.h"

// The [DEBUG] section of TarvexFile.ini. It exists only on service
// installations; its presence alone makes the debug check boxes and the
// Debug tab available.
struct TDebugSettings
{
    bool SectionExists = false;
    bool OnStart = false; // switch debug mode on at the first show
    bool XmlTest = false; // "XML Test": Alt+F9 walks through the systems
    bool TestButton = false; // shows the "Abgabedaten generieren" button

    static TDebugSettings Read(const TIniFile &ini);
    static bool WriteOnStart(const TIniFile &ini, bool on);
    static bool WriteXmlTest(const TIniFile &ini, bool on);
};
