/*
 * Stores the SAP fields of a released work order in the ini file qnt.dat. The section is named
 * after the order number padded to 11 characters. Write checks every name and value first and only
 * then writes the keys one by one.
 */
#include "QntDat.h"

#include "IniFile.h"
#include "KmxCodec.h"
#include "MaximoAnswer.h"

// For example, "12345" becomes the section "00000012345".
QString TQntDat::SectionOf(const QString &ordernumber) { return PadLeft(ordernumber, 11, QLatin1Char('0')); }

bool TQntDat::Write(const QString &ordernumber, const TMaximoWorkOrder &workOrder, QString *error) const
{
    const QString section = SectionOf(ordernumber);
    const QList<QPair<QString, QString>> values {
        { QStringLiteral("WONUM"), section },
        { QStringLiteral("SAP_AAC"), workOrder.Sap },
        { QStringLiteral("SAP_COSTOBJ"), workOrder.CostObj },
        { QStringLiteral("STATUSDATE"), workOrder.StatusDate },
    };
    // Everything is checked before the first write, so a rejected value leaves the file untouched.
    bool safe = IsSafeIniName(section);
    for (const auto &value : values)
        safe = safe && IsSafeIniValue(value.second);
    if (!safe) {
        if (error)
            *error = QStringLiteral("qnt.dat: order number or work-order value not storable");
        return false;
    }
    const TIniFile ini(FFileName);
    for (const auto &value : values) {
        // Writing stops at the first failing key; keys written before it stay in the section.
        if (!ini.WriteString(section, value.first, value.second)) {
            if (error)
                *error = QStringLiteral("qnt.dat cannot be written: ") + FFileName;
            return false;
        }
    }
    return true;
}
