/*
 * Builds the profile of each connected system in two passes. The first switch starts from a
 * file-based or web-based base and sets what is particular to that system. The later switches set
 * traits several systems share, overwriting what the first pass set. pWegos and pVolvo start from
 * the plain defaults, and TransferFlag reads the transfer rule of a freshly built profile.
 */
#include "SoftwareProfile.h"

#include <Qt>

namespace {

// Language text numbers of the extra order-list columns.
constexpr int CAPTION_LIMIT = 4070;
constexpr int CAPTION_REGISTRATION = 4080;
constexpr int CAPTION_CHASSIS = 4090;

TSoftwareProfile FileBased()
{
    TSoftwareProfile p;
    p.Files = true;
    p.DataFileName = true;
    p.Import = true;
    return p;
}

TSoftwareProfile WebBased()
{
    TSoftwareProfile p;
    p.Web = true;
    p.AliveTest = true;
    p.NetworkTimer = true;
    return p;
}

} // namespace

TSoftwareProfile SoftwareProfile(TSoftware software)
{
    TSoftwareProfile p;
    switch (software) {
    case pFile:
    case pAutomaster:
        p = FileBased();
        break;
    case pAutoline:
        p = FileBased();
        p.OrderColumns = { { CAPTION_LIMIT, 100, Qt::AlignRight }, { CAPTION_REGISTRATION, 140, Qt::AlignLeft } };
        break;
    case pVisma:
        p = FileBased();
        p.VismaOption = true;
        break;
    case pADP:
        p = FileBased();
        p.DataFileName = false;
        p.WorkshopGroupHeight = 107;
        p.PadOnlyWithoutExtended = true;
        p.ExtendedFieldsBox = true;
        p.DataFileFollowsTransfer = false;
        break;
    case pEcaros:
    case pVaudisPro:
        p = WebBased();
        p.XmlSettingsGroup = true;
        break;
    case pVaudisX:
        p = WebBased();
        p.XmlSettingsGroup = true;
        p.VaudisXFields = true;
        break;
    case pAutolineCSV:
        p = FileBased();
        p.FileNameGroupHeight = 183;
        p.ImportAsFileImport = true;
        p.WorkshopWidth = 1;
        p.ExportFolderGroup = true;
        p.QualityNameLength = 25;
        p.CompanyLabels = true;
        p.CleanUpAfterStart = true;
        p.OrderColumns = { { CAPTION_REGISTRATION, 120, Qt::AlignHCenter },
            { CAPTION_CHASSIS, 150, Qt::AlignHCenter } };
        break;
    case pQNT:
        p = WebBased();
        p.AliveTest = false;
        p.QntGroup = true;
        p.ExportFolderGroup = true;
        p.QualityNameLength = 25;
        p.CostCentreColumn = true;
        break;
    case pDracar:
        p = WebBased();
        p.AliveTest = false;
        p.DracarGroup = true;
        p.DataFileFollowsTransfer = false;
        break;
    case pCOSware:
        p = WebBased();
        p.NetworkTimer = false;
        p.CoswareGroup = true;
        p.CheckDispensingData = false;
        p.ExportFolderGroup = true;
        p.QualityNameLength = 25;
        break;
    case pRamos:
        p = WebBased();
        // Ramos keeps the web base's network timer but drops its web-service group and alive test;
        // its own group shows instead.
        p.Web = false;
        p.AliveTest = false;
        p.RamosGroup = true;
        break;
    case pWegos:
        // Neither base applies here: no web group and no files, only the network timer and the
        // system's own groups.
        p.NetworkTimer = true;
        p.WegosGroup = true;
        p.XmlSettingsGroup = true;
        break;
    case pVolvo:
        p.NetworkTimer = true;
        p.VolvoGroup = true;
        p.XmlSettingsGroup = true;
        break;
    }
    // VaudisPro, VaudisX, Wegos and Volvo never pass the flag on and Dracar always does; all
    // others follow the box.
    switch (software) {
    case pVaudisPro:
    case pVaudisX:
    case pWegos:
    case pVolvo:
        p.TransferRule = trAlwaysOff;
        break;
    case pDracar:
        p.TransferRule = trAlwaysOn;
        break;
    default:
        break;
    }
    switch (software) {
    case pVaudisX:
    case pWegos:
    case pVolvo:
        p.ClearsTransferJa = true;
        break;
    default:
        break;
    }
    switch (software) {
    case pVaudisX:
    case pDracar:
    case pWegos:
    case pVolvo:
        p.EdvGroup = false;
        break;
    default:
        break;
    }
    // Ecaros, which is web-based, gets DataFileFollowsTransfer false here; pADP and pDracar
    // already set it in the first switch.
    switch (software) {
    case pEcaros:
        p.DataFileFollowsTransfer = false;
        break;
    default:
        break;
    }
    switch (software) {
    case pEcaros:
    case pVaudisPro:
    case pVaudisX:
    case pWegos:
    case pVolvo:
        p.XmlColumnTitle = true;
        break;
    default:
        break;
    }
    // These are the systems IsWebServiceSoftware names, without Ramos.
    switch (software) {
    case pEcaros:
    case pVaudisPro:
    case pVaudisX:
    case pQNT:
    case pDracar:
    case pWegos:
    case pVolvo:
        p.XmlTabInDebug = true;
        break;
    default:
        break;
    }
    return p;
}

bool TransferFlag(TSoftware software, bool jaChecked)
{
    // The profile is built anew for each call. For example, Dracar with the box unticked gives
    // true, VaudisX with it ticked gives false, and Visma gives the box's state.
    switch (SoftwareProfile(software).TransferRule) {
    case trAlwaysOff:
        return false;
    case trAlwaysOn:
        return true;
    case trCheckBox:
        break;
    }
    return jaChecked;
}

// The length is the profile's QualityNameLength: 12 unless pAutolineCSV, pQNT or pCOSware set it
// to 25.
QString QualityNameHint(int length) { return QStringLiteral("(max %1 Zeichen)").arg(length); }
