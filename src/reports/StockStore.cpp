/*
 * Keeps hand-entered deliveries and reorder levels in two tables of their own and reads them back
 * as stock levels. Each write first validates its input with the Check functions, then creates the
 * tables when missing. It stores product numbers as three digits so they match the dispensing
 * records. Load gathers deliveries per product in a map and merges in the reorder levels. It then
 * asks T_DISPENSING_DATA what was dispensed since each product's first delivery and T_QUALITYNAME
 * for each product's name. Failures come back as false with an optional error string, or in
 * TStockResult.Error.
 */
#include "StockStore.h"

#include <cmath>

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "ReportQuery.h"

namespace {

// Sets error only when one is given and always returns false, so callers can return it directly.
bool Fail(const QString &text, QString *error)
{
    if (error)
        *error = text;
    return false;
}

// As the window's field takes it: one to three digits, 1 to 999.
bool ProductText(const QString &product)
{
    // Trimmed, then one to three ASCII digits and not zero: " 11 " passes (stored as "011"), while
    // "0", "000", "1a" and "1000" are refused.
    const QString text = product.trimmed();
    if (text.isEmpty() || text.size() > 3)
        return false;
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !TStockStore::NormalProduct(text).isEmpty();
}

bool Exec(QSqlQuery &query, QString *error)
{
    if (query.exec())
        return true;
    return Fail(query.lastError().text(), error);
}

} // namespace

bool TStockStore::EnsureTables(const QSqlDatabase &db, QString *error)
{
    QSqlQuery query(db);
    // IF NOT EXISTS makes this harmless to repeat, so each store function runs it first and works
    // on a database without the tables.
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [T_STOCK_DELIVERY] ("
                                   "[ID] INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, "
                                   "[Productnumber] VARCHAR(5) NOT NULL, "
                                   "[DeliveryDate] DATE NOT NULL, "
                                   "[Litres] FLOAT NOT NULL, "
                                   "[Note] VARCHAR(100) NULL)")))
        return Fail(query.lastError().text(), error);
    if (!query.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS [T_STOCK_REORDER] ("
                                   "[Productnumber] VARCHAR(5) PRIMARY KEY NOT NULL, "
                                   "[ReorderLevel] FLOAT NOT NULL)")))
        return Fail(query.lastError().text(), error);
    return true;
}

QString TStockStore::NormalProduct(const QString &product)
{
    bool ok = false;
    const int number = product.trimmed().toInt(&ok);
    if (!ok || number < 1 || number > 999)
        return QString();
    // Zero-padded to width three: 7 becomes "007", 11 becomes "011", and 999 stays "999".
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

QString TStockStore::CheckDelivery(const TStockDelivery &delivery)
{
    if (!ProductText(delivery.Productnumber))
        return QStringLiteral("no product number: ") + delivery.Productnumber.left(20);
    if (!delivery.DeliveryDate.isValid())
        return QStringLiteral("no delivery date");
    // isfinite refuses NaN and infinity first. A delivery must be above zero and at most
    // MAX_LITRES.
    if (!std::isfinite(delivery.Litres) || delivery.Litres <= 0.0 || delivery.Litres > MAX_LITRES)
        return QStringLiteral("litres out of range");
    if (delivery.Note.trimmed().size() > MAX_NOTE)
        return QStringLiteral("the note is longer than %1 characters").arg(MAX_NOTE);
    return QString();
}

QString TStockStore::CheckReorderLevel(const QString &product, double litres)
{
    if (!ProductText(product))
        return QStringLiteral("no product number: ") + product.left(20);
    // Unlike a delivery, zero passes here: SetReorderLevel takes it as removing the level.
    if (!std::isfinite(litres) || litres < 0.0 || litres > MAX_LITRES)
        return QStringLiteral("litres out of range");
    return QString();
}

bool TStockStore::AddDelivery(const QSqlDatabase &db, const TStockDelivery &delivery, QString *error, qint64 *id)
{
    // Checked before EnsureTables, so a refused entry never touches the database.
    const QString refused = CheckDelivery(delivery);
    if (!refused.isEmpty())
        return Fail(refused, error);
    if (!EnsureTables(db, error))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO T_STOCK_DELIVERY (Productnumber, DeliveryDate, Litres, Note) "
                                 "VALUES (:Productnumber, :DeliveryDate, :Litres, :Note)"));
    query.bindValue(QStringLiteral(":Productnumber"), NormalProduct(delivery.Productnumber));
    // The date is stored as yyyy-MM-dd text, the form that Load parses back and compares with
    // DispensingDate.
    query.bindValue(QStringLiteral(":DeliveryDate"), DateText(delivery.DeliveryDate));
    query.bindValue(QStringLiteral(":Litres"), delivery.Litres);
    query.bindValue(QStringLiteral(":Note"), delivery.Note.trimmed());
    if (!Exec(query, error))
        return false;
    if (id)
        *id = query.lastInsertId().toLongLong();
    return true;
}

bool TStockStore::DeleteDelivery(
    const QSqlDatabase &db, qint64 id, QString *error, std::optional<TStockDelivery> *removed)
{
    if (!EnsureTables(db, error))
        return false;
    if (removed) {
        // Read and delete on the one connection of the worker, one job after
        // the other: nothing else deletes in between.
        QSqlQuery read(db);
        read.prepare(QStringLiteral(
            "SELECT ID, Productnumber, DeliveryDate, Litres, Note FROM T_STOCK_DELIVERY WHERE ID = :ID"));
        read.bindValue(QStringLiteral(":ID"), id);
        if (!Exec(read, error))
            return false;
        // Cleared first, so a missing row leaves nullopt.
        removed->reset();
        if (read.next()) {
            TStockDelivery d;
            d.Id = read.value(0).toLongLong();
            d.Productnumber = read.value(1).toString();
            // Only the first ten characters are parsed, so a stored value with a time part still
            // gives the day. Anything else gives an invalid date.
            d.DeliveryDate = QDate::fromString(read.value(2).toString().left(10), QStringLiteral("yyyy-MM-dd"));
            d.Litres = read.value(3).toDouble();
            d.Note = read.value(4).toString();
            *removed = d;
        }
        // Finished before the delete, so the read statement is released.
        read.finish();
        // No row with that id: return without running the delete.
        if (!removed->has_value())
            return true;
    }
    // Reached when removed is null or the row was found. Deleting an id that does not exist
    // changes nothing and is no failure.
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM T_STOCK_DELIVERY WHERE ID = :ID"));
    query.bindValue(QStringLiteral(":ID"), id);
    return Exec(query, error);
}

bool TStockStore::SetReorderLevel(
    const QSqlDatabase &db, const QString &productText, double litres, QString *error, double *previous)
{
    const QString refused = CheckReorderLevel(productText, litres);
    if (!refused.isEmpty())
        return Fail(refused, error);
    const QString product = NormalProduct(productText);
    if (!EnsureTables(db, error))
        return false;
    QSqlQuery query(db);
    if (previous) {
        query.prepare(QStringLiteral("SELECT ReorderLevel FROM T_STOCK_REORDER WHERE Productnumber = :Productnumber"));
        query.bindValue(QStringLiteral(":Productnumber"), product);
        if (!Exec(query, error))
            return false;
        *previous = query.next() ? query.value(0).toDouble() : 0.0;
        // Finished, so the same query object can be prepared again below.
        query.finish();
    }
    // Only zero reaches this branch, since CheckReorderLevel refused negatives.
    if (litres <= 0.0) {
        query.prepare(QStringLiteral("DELETE FROM T_STOCK_REORDER WHERE Productnumber = :Productnumber"));
    } else {
        // INSERT OR REPLACE on the primary key overwrites an existing level for the product.
        query.prepare(QStringLiteral("INSERT OR REPLACE INTO T_STOCK_REORDER (Productnumber, ReorderLevel) "
                                     "VALUES (:Productnumber, :ReorderLevel)"));
        query.bindValue(QStringLiteral(":ReorderLevel"), litres);
    }
    query.bindValue(QStringLiteral(":Productnumber"), product);
    return Exec(query, error);
}

TStockResult TStockStore::Load(const QSqlDatabase &db)
{
    TStockResult result;
    if (!EnsureTables(db, &result.Error))
        return result;
    // Keyed by the three-digit number, so Levels come out in product order: "011" before "100".
    QMap<QString, TStockLevel> levels;
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT ID, Productnumber, DeliveryDate, Litres, Note FROM T_STOCK_DELIVERY "
                                   "ORDER BY DeliveryDate DESC, ID DESC"))) {
        result.Error = query.lastError().text();
        return result;
    }
    while (query.next()) {
        TStockDelivery d;
        d.Id = query.value(0).toLongLong();
        d.Productnumber = query.value(1).toString();
        d.DeliveryDate = QDate::fromString(query.value(2).toString().left(10), QStringLiteral("yyyy-MM-dd"));
        d.Litres = query.value(3).toDouble();
        d.Note = query.value(4).toString();
        result.Deliveries.append(d);
        // The first delivery seen creates the product's entry. Delivered adds up, and
        // FirstDelivery keeps the earliest valid date: deliveries of 5000 and 3000 litres give
        // 8000 delivered.
        TStockLevel &level = levels[d.Productnumber];
        level.Productnumber = d.Productnumber;
        level.Delivered += d.Litres;
        if (d.DeliveryDate.isValid() && (!level.FirstDelivery.isValid() || d.DeliveryDate < level.FirstDelivery))
            level.FirstDelivery = d.DeliveryDate;
    }
    // Reorder levels may add products with no delivery. For those, Delivered stays 0 and
    // FirstDelivery stays invalid.
    if (!query.exec(QStringLiteral("SELECT Productnumber, ReorderLevel FROM T_STOCK_REORDER"))) {
        result.Error = query.lastError().text();
        return result;
    }
    while (query.next()) {
        TStockLevel &level = levels[query.value(0).toString()];
        level.Productnumber = query.value(0).toString();
        level.ReorderLevel = query.value(1).toDouble();
    }
    QSqlQuery dispensed(db);
    dispensed.setForwardOnly(true);
    dispensed.prepare(QStringLiteral("SELECT SUM(Volume) FROM T_DISPENSING_DATA "
                                     "WHERE DispensingDate >= :FROM AND Productnumber = :Productnumber"));
    QSqlQuery name(db);
    name.setForwardOnly(true);
    name.prepare(QStringLiteral("SELECT Designation, Qualityname FROM T_QUALITYNAME WHERE Quality = :Quality"));
    for (TStockLevel &level : levels) {
        // Dispensed is asked only from a valid first delivery on. With 8000 delivered and 6500
        // dispensed since then, Remaining is 1500. A product with only a reorder level keeps
        // Remaining 0.
        if (level.FirstDelivery.isValid()) {
            dispensed.bindValue(QStringLiteral(":FROM"), DateText(level.FirstDelivery));
            dispensed.bindValue(QStringLiteral(":Productnumber"), level.Productnumber);
            // An error here ends Load with Ok false and only the levels appended so far.
            if (!dispensed.exec()) {
                result.Error = dispensed.lastError().text();
                return result;
            }
            // SUM over no rows gives NULL, which is read as 0.
            if (dispensed.next())
                level.Dispensed = dispensed.value(0).toDouble();
            dispensed.finish();
        }
        // The quality is looked up as a number: "011" becomes 11.
        name.bindValue(QStringLiteral(":Quality"), level.Productnumber.toInt());
        // A failed or empty name lookup is no error, and Productname stays empty. Designation is
        // preferred, and Qualityname is used when Designation is blank.
        if (name.exec() && name.next()) {
            const QString designation = name.value(0).toString().trimmed();
            level.Productname = designation.isEmpty() ? name.value(1).toString().trimmed() : designation;
        }
        name.finish();
        result.Levels.append(level);
    }
    result.Ok = true;
    return result;
}
