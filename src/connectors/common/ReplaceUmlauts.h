#pragma once

#include <QString>

// The DMS answers are read with plain ASCII names: every German umlaut and
// sharp s is spelled out ("Öl" becomes "Oel") before an answer is parsed.
QString ReplaceUmlauts(const QString &text);
