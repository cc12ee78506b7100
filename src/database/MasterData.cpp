/*
 * Provides helpers for the address and quality numbers shown on the master-data tab, plus
 * TMasterData, which reads and updates point qualities, quality names, user names and KMX codes
 * through the Qt SQL connection named at construction. Each call fetches that connection by name
 * without opening it. The three single-row lookups keep their prepared statements in members
 * through Prepared and call finish after each use; the other queries prepare anew on each call,
 * and updates go through ExecUpdate. Errors are passed with a prefix to the error sink, and the
 * call then returns an empty, nullopt or false result.
 */
#include "MasterData.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace {

const QString ADDRESSES = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
const QString PREFIX = QStringLiteral("SQL EXCEPTION: ");
constexpr int QUALITY_MAX = 99;

// Quality numbers are bound as integers where they are numbers, so the
// comparison does not depend on the column's declared type.
QVariant NumberValue(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? QVariant(value) : QVariant(text);
}

} // namespace

QChar AddressCharacter(int number)
{
    // The number indexes ADDRESSES from 1: 1 gives '0', 11 gives 'A' and 36 gives 'Z'. Any number
    // outside 1-36, 0 included, gives a null QChar.
    return number >= 1 && number <= ADDRESSES.size() ? ADDRESSES.at(number - 1) : QChar();
}

QChar StepAddress(QChar address, int delta)
{
    const int count = static_cast<int>(ADDRESSES.size());
    // A number at or below 0 is treated as the first address.
    const int index = qMax(0, AddressNumber(address) - 1);
    // The sum is reduced modulo 36 twice because C++ % keeps the sign of a negative sum. From 'Z'
    // (index 35), +1 gives 0, which is '0'. From '0', -1 gives (-1 % 36 + 36) % 36 = 35, which is
    // 'Z'.
    return ADDRESSES.at(((index + delta) % count + count) % count);
}

// Pads to three digits, so 7 becomes "007"; a number with three or more digits is kept whole.
QString QualityText(int quality) { return QString::number(quality).rightJustified(3, QLatin1Char('0')); }

QString WithoutLeadingZeros(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i) == QLatin1Char('0'))
        ++i;
    // An all-zero text such as "000" becomes empty.
    return text.mid(i);
}

int StepQuality(int quality, int delta)
{
    // Input outside 1-99 is first clamped, so 150 steps as 99. The double modulo then keeps a
    // negative delta in range, as in StepAddress.
    const int index = qBound(1, quality, QUALITY_MAX) - 1;
    return ((index + delta) % QUALITY_MAX + QUALITY_MAX) % QUALITY_MAX + 1;
}

int DesignationMaxLength(TSoftware software)
{
    return software == pAutolineCSV || software == pQNT || software == pCOSware ? 25 : 12;
}

TMasterData::TMasterData(QString connectionName, TErrorSink errorSink)
    : FConnectionName(std::move(connectionName))
    , FErrorSink(std::move(errorSink))
{
}

TMasterData::~TMasterData() = default;

void TMasterData::ResetStatements()
{
    FPointQuality.reset();
    FQualityName.reset();
    FUsername.reset();
}

QSqlDatabase TMasterData::Database() const { return QSqlDatabase::database(FConnectionName, false); }

// Prepares a slot once and afterwards returns the kept statement. A failed prepare is reported and
// leaves the slot empty, so the next call tries again.
QSqlQuery *TMasterData::Prepared(std::unique_ptr<QSqlQuery> &slot, const QString &sql)
{
    if (slot)
        return slot.get();
    auto query = std::make_unique<QSqlQuery>(Database());
    if (!query->prepare(sql)) {
        Report(PREFIX, query->lastError().text());
        return nullptr;
    }
    slot = std::move(query);
    return slot.get();
}

void TMasterData::Report(const QString &prefix, const QString &error)
{
    if (FErrorSink)
        FErrorSink(prefix + error);
}

// Binds each map key as ":key", so callers give names without the colon. A failed prepare or exec
// is reported with the caller's prefix and gives false; an update that matches no row still gives
// true.
bool TMasterData::ExecUpdate(const QString &sql, const QVariantMap &values, const QString &prefix)
{
    QSqlQuery query(Database());
    if (!query.prepare(sql)) {
        Report(prefix, query.lastError().text());
        return false;
    }
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        query.bindValue(QLatin1Char(':') + it.key(), it.value());
    if (!query.exec()) {
        Report(prefix, query.lastError().text());
        return false;
    }
    return true;
}

QMap<int, int> TMasterData::PointQualities(int kmx)
{
    QMap<int, int> result;
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("SELECT KMX, POINT, Quality FROM T_QUALITY WHERE KMX = :KMX ORDER BY POINT ASC;"));
    query.bindValue(QStringLiteral(":KMX"), kmx);
    if (!query.exec()) {
        Report(PREFIX, query.lastError().text());
        return result;
    }
    while (query.next()) {
        const int point = query.value(1).toInt();
        // Points outside 1-10 are skipped, and a later row for the same point replaces the earlier
        // one in the map.
        if (point >= 1 && point <= 10)
            result.insert(point, query.value(2).toInt());
    }
    return result;
}

bool TMasterData::SavePointQuality(int kmx, int point, const QString &qualityText)
{
    // The shown text loses its leading zeros before binding, so "011" is bound as the integer 11.
    return ExecUpdate(QStringLiteral("UPDATE T_QUALITY SET Quality = :QUALITY WHERE KMX = :KMX AND POINT = :POINT;"),
        { { QStringLiteral("QUALITY"), NumberValue(WithoutLeadingZeros(qualityText)) }, { QStringLiteral("KMX"), kmx },
            { QStringLiteral("POINT"), point } },
        PREFIX);
}

std::optional<int> TMasterData::PointQuality(int kmx, int point)
{
    QSqlQuery *query =
        Prepared(FPointQuality, QStringLiteral("SELECT Quality FROM T_QUALITY WHERE KMX = :ADR AND POINT = :POINT;"));
    if (query == nullptr)
        return std::nullopt;
    // The KMX value is bound to the placeholder named ADR.
    query->bindValue(QStringLiteral(":ADR"), kmx);
    query->bindValue(QStringLiteral(":POINT"), point);
    // Stays empty both on an error and when no row matches.
    std::optional<int> result;
    if (!query->exec())
        Report(PREFIX, query->lastError().text());
    else if (query->next())
        result = query->value(0).toInt();
    // finish frees the result set, so the statement kept in FPointQuality is not left active
    // between calls.
    query->finish();
    return result;
}

TQualityName TMasterData::ProduktQualityBezeichnung(const QString &qualityText)
{
    const QString number = WithoutLeadingZeros(qualityText);
    TQualityName result;
    QSqlQuery *query = Prepared(
        FQualityName, QStringLiteral("SELECT Qualityname, Designation FROM T_QUALITYNAME WHERE Quality = :QUALITY;"));
    if (query != nullptr) {
        query->bindValue(QStringLiteral(":QUALITY"), NumberValue(number));
        if (!query->exec()) {
            Report(PREFIX, query->lastError().text());
        } else if (query->next()) {
            result.Qualityname = query->value(0).toString();
            result.Designation = query->value(1).toString();
        }
        query->finish();
    }
    // A blank name or designation falls back to the number without its zeros; for example, "011"
    // with no row shows "11" for both.
    if (result.Qualityname.trimmed().isEmpty())
        result.Qualityname = number;
    if (result.Designation.trimmed().isEmpty())
        result.Designation = number;
    return result;
}

QList<TQualityNameRow> TMasterData::QualityNames()
{
    QList<TQualityNameRow> rows;
    QSqlQuery query(Database());
    if (!query.exec(QStringLiteral("SELECT Quality, Qualityname, Designation FROM T_QUALITYNAME ORDER BY Quality;"))) {
        Report(PREFIX, query.lastError().text());
        return rows;
    }
    while (query.next())
        rows.append({ query.value(0).toInt(), query.value(1).toString(), query.value(2).toString() });
    return rows;
}

TQualitySaveResult TMasterData::SaveQualityName(
    const QString &qualityLabel, const QString &designation, const QString &name)
{
    const QString trimmedDesignation = designation.trimmed();
    // A blank designation is refused before any database access.
    if (trimmedDesignation.isEmpty())
        return qsDesignationEmpty;
    QString qualityname = name.trimmed();
    if (qualityname.isEmpty())
        qualityname = qualityLabel;
    const bool ok = ExecUpdate(QStringLiteral("UPDATE T_QUALITYNAME SET Qualityname = :Qualityname, "
                                              "Designation = :Designation WHERE Quality = :Quality;"),
        { { QStringLiteral("Qualityname"), qualityname }, { QStringLiteral("Designation"), trimmedDesignation },
            { QStringLiteral("Quality"), NumberValue(WithoutLeadingZeros(qualityLabel)) } },
        PREFIX);
    return ok ? qsSaved : qsFailed;
}

QString TMasterData::Username(int usernumber)
{
    QSqlQuery *query =
        Prepared(FUsername, QStringLiteral("SELECT Username FROM T_USER WHERE Usernumber = :Usernumber"));
    if (query == nullptr)
        return {};
    query->bindValue(QStringLiteral(":Usernumber"), usernumber);
    QString name;
    if (!query->exec())
        Report(PREFIX, query->lastError().text());
    else if (query->next())
        name = query->value(0).toString();
    query->finish();
    return name;
}

bool TMasterData::SaveUsername(int usernumber, const QString &name)
{
    QString username = name.trimmed();
    // A blank name is stored as the plain number, so 7 is stored as "7".
    if (username.isEmpty())
        username = QString::number(usernumber);
    return ExecUpdate(QStringLiteral("UPDATE T_USER SET Username = :Username WHERE Usernumber = :Usernumber"),
        { { QStringLiteral("Username"), username }, { QStringLiteral("Usernumber"), usernumber } }, PREFIX);
}

std::optional<TKmxCodes> TMasterData::KmxCodes(int kmx)
{
    QSqlQuery query(Database());
    query.prepare(QStringLiteral("SELECT Country, Region, Dealer, Brand FROM T_KMX_XML WHERE KMX = :KMX;"));
    query.bindValue(QStringLiteral(":KMX"), kmx);
    if (!query.exec()) {
        Report(PREFIX, query.lastError().text());
        return std::nullopt;
    }
    // Gives nullopt both when the query fails and when the address has no row.
    if (!query.next())
        return std::nullopt;
    return TKmxCodes { query.value(0).toString(), query.value(1).toString(), query.value(2).toString(),
        query.value(3).toString() };
}

bool TMasterData::SaveKmxCodes(int kmx, const TKmxCodes &codes)
{
    // Each code is trimmed before it is stored, and a failure carries its own prefix instead of
    // PREFIX.
    return ExecUpdate(QStringLiteral("UPDATE T_KMX_XML SET Country = :Country, Region = :Region, Dealer = :Dealer, "
                                     "Brand = :Brand WHERE KMX = :KMX;"),
        { { QStringLiteral("Country"), codes.Country.trimmed() }, { QStringLiteral("Region"), codes.Region.trimmed() },
            { QStringLiteral("Dealer"), codes.Dealer.trimmed() }, { QStringLiteral("Brand"), codes.Brand.trimmed() },
            { QStringLiteral("KMX"), kmx } },
        QStringLiteral("FormMain.SaveXMLSetting-Produkt:SQL EXCEPTION: "));
}
