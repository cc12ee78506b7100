#pragma once

#include <optional>

#include <QDate>
#include <QList>
#include <QMetaType>
#include <QSqlDatabase>
#include <QString>

// A delivery of a product entered by hand.
struct TStockDelivery
{
    qint64 Id = 0;
    QString Productnumber; // three digits, as the dispensing records store it
    QDate DeliveryDate;
    double Litres = 0.0;
    QString Note;
};

// One product's stock: what was delivered, what was dispensed since the
// first delivery, and the level below which it is to be reordered.
struct TStockLevel
{
    QString Productnumber;
    QString Productname;
    double Delivered = 0.0;
    double Dispensed = 0.0;
    double ReorderLevel = 0.0;
    QDate FirstDelivery;

    double Remaining() const { return Delivered - Dispensed; }
    bool BelowReorderLevel() const { return Remaining() < ReorderLevel; }
};

struct TStockResult
{
    bool Ok = false;
    QString Error;
    QList<TStockLevel> Levels; // by product number
    QList<TStockDelivery> Deliveries; // newest first
};

// The hand-entered stock in tables of its own beside the dispensing records.
// They are created when missing, never altered, so an older program that
// does not know them keeps reading the database; a backup dumps them with
// every other table. All calls block: the window runs them through
// TReportWorker.
class TStockStore
{
public:
    static constexpr const char *DELIVERY_TABLE = "T_STOCK_DELIVERY";
    static constexpr const char *REORDER_TABLE = "T_STOCK_REORDER";
    // Litres of one delivery or one reorder level at most, and the note's length.
    static constexpr double MAX_LITRES = 1e7;
    static constexpr int MAX_NOTE = 100;

    static bool EnsureTables(const QSqlDatabase &db, QString *error);
    // Product number to three digits ("11" -> "011"); empty when it is none.
    static QString NormalProduct(const QString &product);

    // What a delivery or a reorder level must be before it is stored: the
    // reason it is refused, empty when it may be stored. The window's form
    // and the web interface ask the same, so both refuse alike.
    static QString CheckDelivery(const TStockDelivery &delivery);
    static QString CheckReorderLevel(const QString &product, double litres);

    // id: the new delivery's number.
    static bool AddDelivery(
        const QSqlDatabase &db, const TStockDelivery &delivery, QString *error, qint64 *id = nullptr);
    // removed: the delivery as it was, nullopt when there was none (which is
    // no failure: it is gone either way).
    static bool DeleteDelivery(
        const QSqlDatabase &db, qint64 id, QString *error, std::optional<TStockDelivery> *removed = nullptr);
    // A level of 0 removes the product's level. previous: the level before
    // (0 for none).
    static bool SetReorderLevel(
        const QSqlDatabase &db, const QString &product, double litres, QString *error, double *previous = nullptr);

    // Every product with a delivery or a reorder level.
    static TStockResult Load(const QSqlDatabase &db);
};

Q_DECLARE_METATYPE(TStockResult)
