#pragma once

#include <QString>

// The field-by-field reading of one telegram line of the traffic display:
// the telegram, then one line per field, lines separated by LF CR. Empty when
// the line holds no telegram.
QString TelegramHint(const QString &line);
