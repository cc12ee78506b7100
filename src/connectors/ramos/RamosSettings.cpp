/*
 * Maps the RAMOS access data to and from the INI section "Ramos" and cleans typed-in values before
 * they are stored.
 */
#include "RamosSettings.h"

#include "IniFile.h"

namespace {

const QString RAMOS = QStringLiteral("Ramos");
constexpr int FIELD_MAX = 100;

// Trims first, then cuts: "  abc  " becomes "abc", and a 120-character text keeps its first 100
// characters.
QString Cut(const QString &text) { return text.trimmed().left(FIELD_MAX); }

} // namespace

TRamosSettings TRamosSettings::Read(const TIniFile &ini)
{
    TRamosSettings d;
    d.OrderUrl = ini.ReadString(RAMOS, QStringLiteral("OrderUrl"));
    d.TransactionUrl = ini.ReadString(RAMOS, QStringLiteral("TransactionUrl"));
    // The INI keys are "User" and "Pw", not the field names; values are returned as stored,
    // without trimming.
    d.Username = ini.ReadString(RAMOS, QStringLiteral("User"));
    d.Pwd = ini.ReadString(RAMOS, QStringLiteral("Pw"));
    d.Company = ini.ReadString(RAMOS, QStringLiteral("Company"));
    d.Branch = ini.ReadString(RAMOS, QStringLiteral("Branch"));
    d.Stock = ini.ReadString(RAMOS, QStringLiteral("Stock"));
    return d;
}

TRamosSettings TRamosSettings::FromEntered(const TRamosSettings &e)
{
    // Every field passes through Cut, the URLs and the password included.
    return { Cut(e.OrderUrl), Cut(e.TransactionUrl), Cut(e.Username), Cut(e.Pwd), Cut(e.Company), Cut(e.Branch),
        Cut(e.Stock) };
}

bool TRamosSettings::Write(const TIniFile &ini) const
{
    // The && stops at the first failed write, so the keys after it keep their old values in the
    // file.
    return ini.WriteString(RAMOS, QStringLiteral("OrderUrl"), OrderUrl)
        && ini.WriteString(RAMOS, QStringLiteral("TransactionUrl"), TransactionUrl)
        && ini.WriteString(RAMOS, QStringLiteral("User"), Username) && ini.WriteString(RAMOS, QStringLiteral("Pw"), Pwd)
        && ini.WriteString(RAMOS, QStringLiteral("Company"), Company)
        && ini.WriteString(RAMOS, QStringLiteral("Branch"), Branch)
        && ini.WriteString(RAMOS, QStringLiteral("Stock"), Stock);
}
