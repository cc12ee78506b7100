#include "StockStore.h"

#include <cmath>

#include <QMap>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "ReportQuery.h"

namespace {

constexpr double MAX_LITRES = 1e7;
constexpr int MAX_NOTE = 100;

bool Fail(const QString &text, QString *error)
{
    if (error)
        *error = text;
    return false;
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
    return QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

bool TStockStore::AddDelivery(const QSqlDatabase &db, const TStockDelivery &delivery, QString *error)
{
    const QString product = NormalProduct(delivery.Productnumber);
    if (product.isEmpty())
        return Fail(QStringLiteral("no product number: ") + delivery.Productnumber, error);
    if (!delivery.DeliveryDate.isValid())
        return Fail(QStringLiteral("no delivery date"), error);
    if (!std::isfinite(delivery.Litres) || delivery.Litres <= 0.0 || delivery.Litres > MAX_LITRES)
        return Fail(QStringLiteral("litres out of range"), error);
    if (!EnsureTables(db, error))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("INSERT INTO T_STOCK_DELIVERY (Productnumber, DeliveryDate, Litres, Note) "
                                 "VALUES (:Productnumber, :DeliveryDate, :Litres, :Note)"));
    query.bindValue(QStringLiteral(":Productnumber"), product);
    query.bindValue(QStringLiteral(":DeliveryDate"), DateText(delivery.DeliveryDate));
    query.bindValue(QStringLiteral(":Litres"), delivery.Litres);
    query.bindValue(QStringLiteral(":Note"), delivery.Note.trimmed().left(MAX_NOTE));
    return Exec(query, error);
}

bool TStockStore::DeleteDelivery(const QSqlDatabase &db, qint64 id, QString *error)
{
    if (!EnsureTables(db, error))
        return false;
    QSqlQuery query(db);
    query.prepare(QStringLiteral("DELETE FROM T_STOCK_DELIVERY WHERE ID = :ID"));
    query.bindValue(QStringLiteral(":ID"), id);
    return Exec(query, error);
}

bool TStockStore::SetReorderLevel(const QSqlDatabase &db, const QString &productText, double litres, QString *error)
{
    const QString product = NormalProduct(productText);
    if (product.isEmpty())
        return Fail(QStringLiteral("no product number: ") + productText, error);
    if (!std::isfinite(litres) || litres > MAX_LITRES)
        return Fail(QStringLiteral("litres out of range"), error);
    if (!EnsureTables(db, error))
        return false;
    QSqlQuery query(db);
    if (litres <= 0.0) {
        query.prepare(QStringLiteral("DELETE FROM T_STOCK_REORDER WHERE Productnumber = :Productnumber"));
    } else {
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
        TStockLevel &level = levels[d.Productnumber];
        level.Productnumber = d.Productnumber;
        level.Delivered += d.Litres;
        if (d.DeliveryDate.isValid() && (!level.FirstDelivery.isValid() || d.DeliveryDate < level.FirstDelivery))
            level.FirstDelivery = d.DeliveryDate;
    }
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
        if (level.FirstDelivery.isValid()) {
            dispensed.bindValue(QStringLiteral(":FROM"), DateText(level.FirstDelivery));
            dispensed.bindValue(QStringLiteral(":Productnumber"), level.Productnumber);
            if (!dispensed.exec()) {
                result.Error = dispensed.lastError().text();
                return result;
            }
            if (dispensed.next())
                level.Dispensed = dispensed.value(0).toDouble();
            dispensed.finish();
        }
        name.bindValue(QStringLiteral(":Quality"), level.Productnumber.toInt());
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
