#pragma once

#include <QChar>
#include <QString>

// Builds the release status text "ADR [" + adr + "][" + point + continuation
// for the reason letter; an unknown reason gives an empty text.
void GetStatusAusgabeText(QString &statusText, QChar reason, const QString &adr, const QString &point,
    const QString &text1, const QString &text2);

// Only "D", "E" and "Q" release; "L" waits for a web-service answer.
bool IsReleaseReason(QChar reason);
