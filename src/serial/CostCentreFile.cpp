/*
 * Keeps the cost centre of each work order in an INI file, under a section named by the order
 * number left-padded with '0' to eleven characters. Writing and reading both refuse a section name
 * that IsSafeIniName rejects; writing also checks the cost centre.
 */
#include "CostCentreFile.h"

#include <QFileInfo>

#include "IniFile.h"
#include "KmxCodec.h"

// The order is trimmed before padding, so " 4711" and "4711" both name section "00000004711".
QString TCostCentreFile::SectionOf(const QString &order) { return PadLeft(order.trimmed(), 11, QLatin1Char('0')); }

bool TCostCentreFile::SaveQnTKostenstelle(const QString &order, const QString &costCentre, QString *error) const
{
    const QString section = SectionOf(order);
    // The order number comes from the controller; it may only name a section
    // when it cannot change the file's structure.
    if (!IsSafeIniName(section) || !IsSafeIniValue(costCentre)) {
        if (error)
            *error = QStringLiteral("invalid order number or cost centre");
        return false;
    }
    const TIniFile ini(FFileName);
    // WONUM holds the padded section name itself; the cost centre is trimmed before it is written.
    if (!ini.WriteString(section, QStringLiteral("WONUM"), section)
        || !ini.WriteString(section, QStringLiteral("SAP_COSTOBJ"), costCentre.trimmed())) {
        if (error)
            *error = QStringLiteral("cannot write ") + FFileName;
        return false;
    }
    return true;
}

QString TCostCentreFile::CostCentre(const QString &order, QString *error) const
{
    const QFileInfo info(FFileName);
    // A file that does not exist yet is not an error: the result is empty and error stays
    // untouched.
    if (!info.exists())
        return {};
    if (!info.isReadable()) {
        if (error)
            *error = QStringLiteral("cannot read ") + FFileName;
        return {};
    }
    const QString section = SectionOf(order);
    // An unusable order number also gives an empty result without error text.
    if (!IsSafeIniName(section))
        return {};
    return TIniFile(FFileName).ReadString(section, QStringLiteral("SAP_COSTOBJ"), {}).trimmed();
}
