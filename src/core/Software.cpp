/*
 * Maps the stored system ordinal to its caption and sorts the systems into groups by how their
 * records reach the DMS. pQNT, pDracar and pRamos are in both the web-service and the timer-export
 * groups.
 */
#include "Software.h"

#include <array>

namespace {

constexpr std::array<const char *, SOFTWARE_COUNT> CAPTIONS { "File", "Automaster", "Autoline CN", "Visma",
    "Autoline XML", "ec@ros 2", "VaudisPro", "VaudisX", "Autoline CSV", "Maximo/SAP ERP", "DRACAR+", "COSware", "RAMOS",
    "WEGOS", "VOLVO GDS" };

} // namespace

QString SoftwareCaption(TSoftware software)
{
    const int i = static_cast<int>(software);
    // CAPTIONS is indexed by ordinal; values outside 0..14 give an empty caption.
    return (i >= 0 && i < SOFTWARE_COUNT) ? QString::fromLatin1(CAPTIONS[i]) : QString();
}

TSoftware SoftwareFromText(const QString &text)
{
    bool ok = false;
    const int n = text.toInt(&ok);
    // "3" gives pVisma; "15" or "abc" give pFile.
    return (ok && n >= 0 && n < SOFTWARE_COUNT) ? static_cast<TSoftware>(n) : pFile;
}

bool IsWebServiceSoftware(TSoftware software)
{
    switch (software) {
    case pEcaros:
    case pVaudisPro:
    case pVaudisX:
    case pQNT:
    case pDracar:
    case pRamos:
    case pWegos:
    case pVolvo:
        return true;
    default:
        return false;
    }
}

bool IsDataFileSoftware(TSoftware software)
{
    return software == pFile || software == pAutomaster || software == pAutoline || software == pVisma
        || software == pADP;
}

bool IsTimerExportSoftware(TSoftware software)
{
    return software == pAutolineCSV || software == pQNT || software == pDracar || software == pCOSware
        || software == pRamos;
}
