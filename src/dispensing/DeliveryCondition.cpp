/*
 * Maps each system to the way its records leave (web service, data-file line or export file). It
 * builds SQL fragments over the Xml column that select or classify records by TDeliveryState for
 * that way. Both builders branch on DeliveryPathOf, so the path decides which marks count.
 */
#include "DeliveryCondition.h"

QString ExportMarker(TSoftware software)
{
    switch (software) {
    case pAutolineCSV:
        return QStringLiteral("e");
    case pCOSware:
        return QStringLiteral("c");
    case pQNT:
        return QStringLiteral("k");
    default:
        return QString();
    }
}

namespace {

// A record's state under a web-service system. "+" carries the attempt
// count in Region: "0" (or nothing) until the first attempt failed.
const QLatin1String WEB_STATE_EXPR("CASE WHEN Xml IS NULL OR Xml = '' THEN 0 "
                                   "WHEN Xml = '+' AND ifnull(trim(Region), '') IN ('', '0') THEN 0 "
                                   "WHEN Xml IN ('+', '-', 'V') THEN 1 "
                                   "WHEN Xml IN ('T', 'd') THEN 2 "
                                   "WHEN Xml = '?' THEN 3 ELSE -1 END");

} // namespace

// The WHENs are tried in order. "+" with a Region that is NULL, empty, or "0" with or without
// surrounding spaces gives 0 before the third WHEN is reached; "+" with Region "2" gives 1.
QLatin1String WebStateExpression() { return WEB_STATE_EXPR; }

TDeliveryPath DeliveryPathOf(TSoftware software)
{
    switch (software) {
    case pFile:
    case pAutomaster:
    case pAutoline:
    case pVisma:
    case pADP:
        return dpDataFile;
    case pAutolineCSV:
    case pCOSware:
    case pQNT:
        return dpExportFile;
    // Every system not listed above goes by web service.
    default:
        return dpWebService;
    }
}

QString DeliveryCondition(TSoftware software, TDeliveryState state)
{
    switch (DeliveryPathOf(software)) {
    case dpWebService:
        // Only the four web states apply here, so dsLineWritten and above give an empty condition.
        // For dsConfirmed the result is "(CASE ... END) = 2".
        if (state > dsGivenUp)
            return QString();
        return QStringLiteral("(%1) = %2").arg(WEB_STATE_EXPR).arg(static_cast<int>(state));
    case dpExportFile:
        if (state == dsLineWritten)
            return QStringLiteral("Xml = '%1'").arg(ExportMarker(software));
        if (state == dsLinePending)
            return QStringLiteral("(Xml IS NULL OR Xml = '')");
        return QString();
    case dpDataFile:
        // A NULL Xml counts as written here: only 'p' marks a pending line.
        if (state == dsLineWritten)
            return QStringLiteral("(Xml IS NULL OR Xml <> 'p')");
        if (state == dsLinePending)
            return QStringLiteral("Xml = 'p'");
        return QString();
    }
    return QString();
}

QString DeliveryStateExpression(TSoftware software)
{
    switch (DeliveryPathOf(software)) {
    case dpWebService:
        return WebStateExpression();
    // For pQNT this yields "CASE WHEN Xml = 'k' THEN 4 WHEN Xml IS NULL OR Xml = '' THEN 5 ELSE -1
    // END", with the numbers taken from the enum's order.
    case dpExportFile:
        // The marker is one of three fixed letters of our own.
        return QStringLiteral("CASE WHEN Xml = '%1' THEN %2 WHEN Xml IS NULL OR Xml = '' THEN %3 ELSE -1 END")
            .arg(ExportMarker(software))
            .arg(static_cast<int>(dsLineWritten))
            .arg(static_cast<int>(dsLinePending));
    case dpDataFile:
        // The outbox marks a record whose line still waits.
        return QStringLiteral("CASE WHEN Xml = 'p' THEN %1 ELSE %2 END")
            .arg(static_cast<int>(dsLinePending))
            .arg(static_cast<int>(dsLineWritten));
    }
    // Reached only for a path value outside the enum.
    return QStringLiteral("-1");
}
