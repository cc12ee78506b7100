/*
 * Keeps per-requester order data in an INI file. Write stores the found order item under the
 * requester's section. Take reads it back once and erases the section, so each entry serves one
 * dispensing report. Section names are checked before use, and stocks use the C locale both ways.
 */
#include "XmlDat.h"

#include <QLocale>

#include "IniFile.h"
#include "KmxCodec.h"

TXmlDat::TXmlDat(const QString &settingsFolder)
    : FFileName(settingsFolder + QStringLiteral("xml.dat"))
{
}

// A serial requester's section is two characters: kmx's address character followed by point's
// point character.
QString TXmlDat::SerialSection(int kmx, int point) { return QString(AddressChar(kmx)) + PointChar(point); }

bool TXmlDat::Write(const QString &section, const TXmlDatEntry &entry, QString *error) const
{
    if (section.isEmpty() || !IsSafeIniName(section)) {
        if (error)
            *error = QStringLiteral("xml.dat: requester name is not usable as a section");
        return false;
    }
    const TIniFile ini(FFileName);
    // Shortest round-trip form in the C locale, e.g. 7.5 is written as "7.5", never "7,5".
    const QString stocks = QLocale::c().toString(entry.StocksTypeOrder, 'g', QLocale::FloatingPointShortest);
    // The && chain stops at the first failed write, leaving the earlier keys written.
    const bool ok = ini.WriteString(section, QStringLiteral("ORDER_NO"), entry.OrderNo)
        && ini.WriteString(section, QStringLiteral("SPAREPART_NO"), entry.SparepartNo)
        && ini.WriteString(section, QStringLiteral("COUNTRY_CODE"), entry.CountryCode)
        && ini.WriteString(section, QStringLiteral("REGION"), entry.Region)
        && ini.WriteString(section, QStringLiteral("DEALER"), entry.Dealer)
        && ini.WriteString(section, QStringLiteral("ORDER_ITEM_ID"), entry.OrderItemId)
        && ini.WriteString(section, QStringLiteral("STOCKS_TYPE_ORDER"), stocks);
    if (!ok && error)
        *error = QStringLiteral("xml.dat cannot be written");
    return ok;
}

TXmlDatEntry TXmlDat::Take(const QString &section) const
{
    TXmlDatEntry entry;
    if (section.isEmpty() || !IsSafeIniName(section))
        return entry;
    const TIniFile ini(FFileName);
    entry.OrderNo = ini.ReadString(section, QStringLiteral("ORDER_NO"));
    entry.SparepartNo = ini.ReadString(section, QStringLiteral("SPAREPART_NO"));
    entry.CountryCode = ini.ReadString(section, QStringLiteral("COUNTRY_CODE"));
    entry.Region = ini.ReadString(section, QStringLiteral("REGION"));
    entry.Dealer = ini.ReadString(section, QStringLiteral("DEALER"));
    entry.OrderItemId = ini.ReadString(section, QStringLiteral("ORDER_ITEM_ID"));
    // Files written by older versions may carry a decimal comma.
    QString stocks = ini.ReadString(section, QStringLiteral("STOCKS_TYPE_ORDER"), QStringLiteral("0.0")).trimmed();
    // E.g. "7,5" becomes "7.5"; an unparsable value yields 0.
    stocks.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double value = QLocale::c().toDouble(stocks, &ok);
    entry.StocksTypeOrder = ok ? value : 0.0;
    // The section is erased even when keys were missing, so a second Take of it returns an empty
    // entry.
    ini.EraseSection(section);
    return entry;
}
