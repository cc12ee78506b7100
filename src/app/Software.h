#pragma once

#include <QString>

// The connected dealer-management system, stored as its ordinal in
// [Administration] Software.
enum TSoftware
{
    pFile = 0,
    pAutomaster = 1,
    pAutoline = 2,
    pVisma = 3,
    pADP = 4,
    pEcaros = 5,
    pVaudisPro = 6,
    pVaudisX = 7,
    pAutolineCSV = 8,
    pQNT = 9,
    pDracar = 10,
    pCOSware = 11,
    pRamos = 12,
    pWegos = 13,
    pVolvo = 14
};

inline constexpr int SOFTWARE_COUNT = 15;

// The caption of the entry in the selection list ("File", "Autoline CN", ...).
QString SoftwareCaption(TSoftware software);

// The ordinal stored in the INI text; non-numeric or out-of-range values give pFile.
TSoftware SoftwareFromText(const QString &text);

// Whether the verdict and the reports go to a web service rather than to files.
bool IsWebServiceSoftware(TSoftware software);
