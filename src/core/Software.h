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

// Whether a release is asked of the DMS's web service; the others (COSware
// included, which has no order service) are checked against the order list.
bool IsWebServiceSoftware(TSoftware software);
// The systems whose records reach the DMS as a line or file in the exchange
// folder at once.
bool IsDataFileSoftware(TSoftware software);
// The systems whose records an export or transfer timer picks up later.
bool IsTimerExportSoftware(TSoftware software);
