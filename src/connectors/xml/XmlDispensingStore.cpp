/*
 * Runs the XML connectors' queries and updates on the dispensing database through the named Qt SQL
 * connection, with each call opening a fresh QSqlQuery on it and binding every value. Reads return
 * an empty value or nothing both when the row is missing and when the statement fails. Callers
 * that must tell the two apart pass an error string, which Fail fills from the query's last error.
 * Insert alone goes through TDispensingStore, and the duplicate check reuses that store's SQL and
 * its date and time formats.
 */
#include "XmlDispensingStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "DispensingRecord.h"
#include "DispensingStore.h"

namespace {

// Dates and times are bound as text in the store's own formats, so the comparisons in
// AlreadyStored and MarkTransferred match the text that Insert wrote.
QString DateText(const QDate &date) { return date.toString(QLatin1String(TDispensingStore::DATE_FORMAT)); }
QString TimeText(const QTime &time) { return time.toString(QLatin1String(TDispensingStore::TIME_FORMAT)); }

// Always returns false, so a write method can end with exec() || Fail(...): it returns true on
// success, and otherwise records the error and returns false.
bool Fail(const QSqlQuery &query, QString *error)
{
    if (error)
        *error = query.lastError().text();
    return false;
}

} // namespace

TXmlDispensingStore::TXmlDispensingStore(const QString &connectionName)
    : FConnectionName(connectionName)
{
}

QString TXmlDispensingStore::SparePart(int quality, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("SELECT Qualityname FROM T_QUALITYNAME WHERE Quality = :Quality;"));
    q.bindValue(QStringLiteral(":Quality"), quality);
    if (!q.exec()) {
        Fail(q, error);
        return {};
    }
    // Only the first row is read; a failed query and an unknown quality both give an empty string.
    return q.next() ? q.value(0).toString() : QString();
}

TDealerIdent TXmlDispensingStore::Dealer(int kmx, QString *error) const
{
    // A missing row and a failed query both yield an ident with four empty strings.
    return FindDealer(kmx, error).value_or(TDealerIdent {});
}

std::optional<TDealerIdent> TXmlDispensingStore::FindDealer(int kmx, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("SELECT Country, Region, Dealer, Brand FROM T_KMX_XML WHERE KMX = :KMX;"));
    q.bindValue(QStringLiteral(":KMX"), kmx);
    if (!q.exec()) {
        Fail(q, error);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    return TDealerIdent { q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString() };
}

// All four fields are trimmed before writing. Only an existing KMX row changes; with none, the
// UPDATE touches no row and the method still returns true.
bool TXmlDispensingStore::SaveDealer(int kmx, const TDealerIdent &ident, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("UPDATE T_KMX_XML SET Country = :Country, Region = :Region, Dealer = :Dealer, "
                             "Brand = :Brand WHERE KMX = :KMX;"));
    q.bindValue(QStringLiteral(":Country"), ident.Country.trimmed());
    q.bindValue(QStringLiteral(":Region"), ident.Region.trimmed());
    q.bindValue(QStringLiteral(":Dealer"), ident.Dealer.trimmed());
    q.bindValue(QStringLiteral(":Brand"), ident.Brand.trimmed());
    q.bindValue(QStringLiteral(":KMX"), kmx);
    return q.exec() || Fail(q, error);
}

bool TXmlDispensingStore::AlreadyStored(
    const QString &order, double volume, const QDate &date, const QTime &time, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(TDispensingStore::DuplicateSql());
    q.bindValue(QStringLiteral(":Order"), order);
    q.bindValue(QStringLiteral(":Volume"), volume);
    q.bindValue(QStringLiteral(":Date"), DateText(date));
    q.bindValue(QStringLiteral(":Time"), TimeText(time));
    // A failed check reads as "not stored": it returns false with the error filled in.
    if (!q.exec())
        return Fail(q, error);
    // Any matching row counts as a duplicate.
    return q.next();
}

bool TXmlDispensingStore::Insert(TDispensingRecord &row, QString *error, QVariant *id) const
{
    TDispensingStore store(FConnectionName);
    if (!store.Insert(row, error))
        return false;
    // The new ID is read from row.Id after the store's insert and is copied out only on success.
    if (id)
        *id = row.Id;
    return true;
}

// Marks rows by controller, point, date and time rather than by ID, so every row that shares those
// four values gets "T".
bool TXmlDispensingStore::MarkTransferred(
    const QString &kmx, int point, const QDate &date, const QTime &time, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = :Xml WHERE KMX = :KMX AND POINT = :POINT "
                             "AND DispensingDate = :DispensingDate AND DispensingTime = :DispensingTime;"));
    q.bindValue(QStringLiteral(":Xml"), QStringLiteral("T"));
    q.bindValue(QStringLiteral(":KMX"), kmx);
    q.bindValue(QStringLiteral(":POINT"), point);
    q.bindValue(QStringLiteral(":DispensingDate"), DateText(date));
    q.bindValue(QStringLiteral(":DispensingTime"), TimeText(time));
    return q.exec() || Fail(q, error);
}

bool TXmlDispensingStore::MarkTransferredById(const QVariant &id, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("UPDATE T_DISPENSING_DATA SET Xml = :Xml WHERE ID = :ID;"));
    q.bindValue(QStringLiteral(":Xml"), QStringLiteral("T"));
    q.bindValue(QStringLiteral(":ID"), id);
    return q.exec() || Fail(q, error);
}

std::optional<QString> TXmlDispensingStore::XmlMark(const QVariant &id, QString *error) const
{
    QSqlQuery q(QSqlDatabase::database(FConnectionName));
    q.prepare(QStringLiteral("SELECT Xml FROM T_DISPENSING_DATA WHERE ID = :ID;"));
    q.bindValue(QStringLiteral(":ID"), id);
    if (!q.exec()) {
        Fail(q, error);
        return std::nullopt;
    }
    // nullopt covers both a row that is gone and a failed query; only a filled error tells them
    // apart.
    if (!q.next())
        return std::nullopt;
    return q.value(0).toString();
}
