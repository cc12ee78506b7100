/*
 * Builds the data view's SQL as a list of lines, so single lines can be replaced: a title click
 * rewrites only the order line. Only column names found in a fixed list of the table's columns are
 * spliced in from outside; the dates stay bound parameters.
 */
#include "DataQuery.h"

namespace {

const QLatin1String ORDER_BY("ORDER BY");
const QLatin1String ORDER_PREFIX("ORDER BY T_DISPENSING_DATA.");

// The table's columns as IsColumn accepts them; a title click on any other name changes nothing.
const char *const TABLE_COLUMNS[] = { "ID", "Ordernumber", "Productnumber", "Productname", "KMX", "POINT",
    "SequenceNumber", "Usernumber", "Username", "Volume", "Status", "DispensingDate", "DispensingTime",
    "CreateDateTime", "Xml", "Sparepart", "Country", "Region", "Dealer", "OrderItemID", "OrderStocks", "RegistrationNo",
    "ChassisNo", "CostCentre" };

} // namespace

// Any closing line other than ";" after trimming means automatic mode. In range mode the filter is
// joined with AND after the date lines, in automatic mode it opens the WHERE. The order line and
// the closing line always come last, which TotalRows relies on when it drops the last two lines.
void TDataQuery::Build(const QString &closingLine)
{
    FAutomatic = closingLine.trimmed() != QLatin1String(CLOSING_RANGE);
    FLines = { QStringLiteral("SELECT *"), QStringLiteral("FROM T_DISPENSING_DATA") };
    if (!FAutomatic) {
        FLines << QStringLiteral("WHERE DispensingDate >= :START") << QStringLiteral("AND DispensingDate <= :ENDE");
    }
    if (!FFilter.isEmpty())
        FLines << (FAutomatic ? QStringLiteral("WHERE (") : QStringLiteral("AND (")) + FFilter + QLatin1Char(')');
    FLines << QLatin1String(DEFAULT_ORDER) << closingLine;
}

bool TDataQuery::IsColumn(const QString &field)
{
    // The comparison is exact and case-sensitive.
    for (const char *column : TABLE_COLUMNS)
        if (field == QLatin1String(column))
            return true;
    return false;
}

bool TDataQuery::TitleClick(const QString &field)
{
    if (FAutomatic || !IsColumn(field))
        return false;
    // The last line containing ORDER BY is the one rewritten.
    int line = -1;
    for (int i = 0; i < FLines.size(); ++i)
        if (FLines.at(i).contains(ORDER_BY))
            line = i;
    if (line < 0)
        return false;
    const QString current = FLines.at(line);
    // Compare the whole column name: "ID" must not match inside "OrderItemID".
    const bool sameField = current.section(QLatin1Char(' '), 2, 2) == QLatin1String("T_DISPENSING_DATA.") + field;
    const bool ascending = current.endsWith(QLatin1String(" ASC"));
    // From "ORDER BY T_DISPENSING_DATA.ID DESC", a click on ID gives ASC, a second one DESC again,
    // and a click on Volume gives Volume DESC.
    FLines[line] = ORDER_PREFIX + field + (sameField && !ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    return true;
}
