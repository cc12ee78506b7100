/*
 * Runs the dispensing database's lookups and its single insert through prepared QSqlQuery objects,
 * one unique_ptr member per statement. Each public method first calls Prepare, which builds its
 * statement on the named connection once and reuses it afterwards. The method then binds, executes
 * and calls finish, so the statement can run again. StoreOnce chains a source-specific repeat
 * check with Insert. ResetStatements must be called after the connection is reopened so that the
 * next call prepares anew.
 */
#include "DispensingStore.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QVariant>

#include "DispensingRecord.h"

namespace {

QString ErrorText(const QSqlQuery &query) { return query.lastError().text(); }

QVariant TextOrNull(const QString &text)
{
    // A null QString becomes a typed null QVariant, which is written as NULL; an empty but
    // non-null string is still written as ''.
    return text.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(text);
}

} // namespace

TDispensingStore::TDispensingStore(const QString &connectionName)
    : FConnectionName(connectionName)
{
}

TDispensingStore::~TDispensingStore() = default;

void TDispensingStore::ResetStatements()
{
    // Emptying every member makes the next call of each method prepare again against the
    // connection's current handle.
    FQuality.reset();
    FProduct.reset();
    FDuplicate.reset();
    FVolume.reset();
    FPositionDuplicate.reset();
    FStoredAt.reset();
    FInsert.reset();
}

// The unary "+" keeps SQLite from answering these through the date index:
// without statistics (installed databases have none) the planner rates both
// indexes alike and may pick IX_DISPENSING_DATE, which walks every record of
// that day, while an order has only a few rows. Date and time are always
// bound as "yyyy-MM-dd" and "hh:mm:ss", which no affinity converts, so the
// comparison gives the same answer with or without the "+".
QString TDispensingStore::DuplicateSql()
{
    return QStringLiteral("SELECT ID FROM T_DISPENSING_DATA WHERE Ordernumber = :Order AND Volume = :Volume "
                          "AND +DispensingDate = :Date AND +DispensingTime = :Time LIMIT 1;");
}

QString TDispensingStore::PositionDuplicateSql()
{
    return QStringLiteral("SELECT ID FROM T_DISPENSING_DATA WHERE Ordernumber = :Ordernumber "
                          "AND SequenceNumber = :SequenceNumber AND +DispensingDate = :DispensingDate "
                          "AND +DispensingTime = :DispensingTime LIMIT 1;");
}

QString TDispensingStore::StoredVolumeSql()
{
    // SQLite's TOTAL gives 0.0 rather than NULL when the order has no rows, so the value read is
    // always a number.
    return QStringLiteral("SELECT TOTAL(Volume) FROM T_DISPENSING_DATA WHERE Ordernumber = :Ordernumber;");
}

bool TDispensingStore::Prepare(std::unique_ptr<QSqlQuery> &query, const QString &sql, QString *error)
{
    // An existing statement is used as it is, without checking the connection again; only an empty
    // pointer leads to preparing.
    if (query)
        return true;
    // The false argument fetches the connection without opening it, so a closed database fails
    // here instead of being opened.
    const QSqlDatabase db = QSqlDatabase::database(FConnectionName, false);
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("database not open");
        return false;
    }
    auto q = std::make_unique<QSqlQuery>(db);
    if (!q->prepare(sql)) {
        if (error)
            *error = ErrorText(*q);
        return false;
    }
    // The statement is kept only after prepare succeeded; on failure the member stays empty and
    // the next call tries again.
    query = std::move(q);
    return true;
}

int TDispensingStore::Quality(int adr, int point)
{
    // Without a statement the answer is 0, the same as for a point with no quality row.
    if (!Prepare(
            FQuality, QStringLiteral("SELECT Quality FROM T_QUALITY WHERE KMX = :ADR AND POINT = :POINT;"), nullptr))
        return 0;
    FQuality->bindValue(QStringLiteral(":ADR"), adr);
    FQuality->bindValue(QStringLiteral(":POINT"), point);
    int quality = 0;
    if (FQuality->exec() && FQuality->next())
        quality = FQuality->value(0).toInt();
    // finish releases the result set so the kept statement can be executed again on the next call.
    FQuality->finish();
    return quality;
}

TProduct TDispensingStore::Product(int adr, int point)
{
    TProduct product;
    // Found stays false and the other fields keep their defaults when the statement cannot be
    // prepared or no joined row exists. Result columns 0 and 1 are selected but not read.
    if (!Prepare(FProduct,
            QStringLiteral("SELECT T_QUALITY.KMX, T_QUALITY.POINT, T_QUALITYNAME.Qualityname, T_QUALITY.Quality, "
                           "T_QUALITYNAME.Designation FROM T_QUALITY INNER JOIN T_QUALITYNAME ON "
                           "(T_QUALITY.Quality = T_QUALITYNAME.Quality) WHERE (T_QUALITY.KMX = :ADR) AND "
                           "(T_QUALITY.POINT = :POINT);"),
            nullptr))
        return product;
    FProduct->bindValue(QStringLiteral(":ADR"), adr);
    FProduct->bindValue(QStringLiteral(":POINT"), point);
    if (FProduct->exec() && FProduct->next()) {
        product.Found = true;
        product.Qualityname = FProduct->value(2).toString();
        product.Quality = FProduct->value(3).toInt();
        product.Designation = FProduct->value(4).toString();
    }
    FProduct->finish();
    return product;
}

bool TDispensingStore::AlreadyStored(const TDispensingRecord &record, QString *error)
{
    // A prepare failure also answers false with error set, so callers tell an error from "not
    // stored" only by the error text.
    if (!Prepare(FDuplicate, DuplicateSql(), error))
        return false;
    FDuplicate->bindValue(QStringLiteral(":Order"), record.Ordernumber);
    FDuplicate->bindValue(QStringLiteral(":Volume"), record.Volume);
    // Date and time are bound as text in the shared formats, so they match the stored text
    // exactly.
    FDuplicate->bindValue(QStringLiteral(":Date"), record.DispensingDate.toString(QLatin1String(DATE_FORMAT)));
    FDuplicate->bindValue(QStringLiteral(":Time"), record.DispensingTime.toString(QLatin1String(TIME_FORMAT)));
    if (!FDuplicate->exec()) {
        if (error)
            *error = ErrorText(*FDuplicate);
        return false;
    }
    // One row is enough to answer, and the statement returns at most one (LIMIT 1).
    const bool found = FDuplicate->next();
    FDuplicate->finish();
    return found;
}

double TDispensingStore::StoredVolume(const QString &order)
{
    // Any failure to prepare or execute gives 0.0, the same as an order with nothing stored.
    if (!Prepare(FVolume, StoredVolumeSql(), nullptr))
        return 0.0;
    FVolume->bindValue(QStringLiteral(":Ordernumber"), order);
    double sum = 0.0;
    if (FVolume->exec() && FVolume->next())
        sum = FVolume->value(0).toDouble();
    FVolume->finish();
    return sum;
}

bool TDispensingStore::Insert(TDispensingRecord &record, QString *error)
{
    // The one statement that writes a dispensing row. A column the record
    // leaves unset (null text, no stocks) is written as NULL, as the schema
    // has no defaults for them.
    if (!Prepare(FInsert,
            QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, "
                           "SequenceNumber, Usernumber, Username, Volume, Status, DispensingDate, DispensingTime, "
                           "CostCentre, Xml, Sparepart, Country, Region, Dealer, OrderItemID, OrderStocks) VALUES "
                           "(:Ordernumber, :Productnumber, :Productname, :KMX, :POINT, :SequenceNumber, :Usernumber, "
                           ":Username, :Volume, :Status, :DispensingDate, :DispensingTime, :CostCentre, :Xml, "
                           ":Sparepart, :Country, :Region, :Dealer, :OrderItemID, :OrderStocks);"),
            error))
        return false;
    FInsert->bindValue(QStringLiteral(":Ordernumber"), record.Ordernumber);
    FInsert->bindValue(QStringLiteral(":Productnumber"), record.Productnumber);
    FInsert->bindValue(QStringLiteral(":Productname"), record.Productname);
    FInsert->bindValue(QStringLiteral(":KMX"), record.KMX);
    FInsert->bindValue(QStringLiteral(":POINT"), record.POINT);
    FInsert->bindValue(QStringLiteral(":SequenceNumber"), record.SequenceNumber);
    FInsert->bindValue(QStringLiteral(":Usernumber"), record.Usernumber);
    FInsert->bindValue(QStringLiteral(":Username"), record.Username);
    FInsert->bindValue(QStringLiteral(":Volume"), record.Volume);
    FInsert->bindValue(QStringLiteral(":Status"), record.Status);
    FInsert->bindValue(QStringLiteral(":DispensingDate"), record.DispensingDate.toString(QLatin1String(DATE_FORMAT)));
    FInsert->bindValue(QStringLiteral(":DispensingTime"), record.DispensingTime.toString(QLatin1String(TIME_FORMAT)));
    FInsert->bindValue(QStringLiteral(":CostCentre"), record.CostCentre);
    FInsert->bindValue(QStringLiteral(":Xml"), TextOrNull(record.Xml));
    FInsert->bindValue(QStringLiteral(":Sparepart"), TextOrNull(record.Sparepart));
    FInsert->bindValue(QStringLiteral(":Country"), TextOrNull(record.Country));
    FInsert->bindValue(QStringLiteral(":Region"), TextOrNull(record.Region));
    FInsert->bindValue(QStringLiteral(":Dealer"), TextOrNull(record.Dealer));
    FInsert->bindValue(QStringLiteral(":OrderItemID"), TextOrNull(record.OrderItemID));
    // An unset OrderStocks is bound as a null double, so the column gets NULL.
    FInsert->bindValue(QStringLiteral(":OrderStocks"),
        record.OrderStocks ? QVariant(*record.OrderStocks) : QVariant(QMetaType::fromType<double>()));
    const bool ok = FInsert->exec();
    // The new row's ID is written back into the caller's record only when the insert succeeded.
    if (ok)
        record.Id = FInsert->lastInsertId().toLongLong();
    else if (error)
        *error = ErrorText(*FInsert);
    FInsert->finish();
    return ok;
}

bool TDispensingStore::OrderAlreadySaved(
    const QString &order, const QString &sequenceNumber, const QDate &date, const QTime &time, QString *error)
{
    if (!Prepare(FPositionDuplicate, PositionDuplicateSql(), error))
        return false;
    FPositionDuplicate->bindValue(QStringLiteral(":Ordernumber"), order);
    FPositionDuplicate->bindValue(QStringLiteral(":SequenceNumber"), sequenceNumber);
    FPositionDuplicate->bindValue(QStringLiteral(":DispensingDate"), date.toString(QLatin1String(DATE_FORMAT)));
    FPositionDuplicate->bindValue(QStringLiteral(":DispensingTime"), time.toString(QLatin1String(TIME_FORMAT)));
    if (!FPositionDuplicate->exec()) {
        if (error)
            *error = ErrorText(*FPositionDuplicate);
        return false;
    }
    const bool found = FPositionDuplicate->next();
    FPositionDuplicate->finish();
    return found;
}

bool TDispensingStore::StoredAt(
    const QString &kmx, int point, double liter, const QDate &date, const QTime &time, QString *error)
{
    if (!Prepare(FStoredAt,
            QStringLiteral("SELECT ID FROM T_DISPENSING_DATA WHERE KMX = :KMX AND POINT = :POINT AND Volume = :Volume "
                           "AND DispensingDate = :Date AND DispensingTime = :Time LIMIT 1;"),
            error))
        return false;
    FStoredAt->bindValue(QStringLiteral(":KMX"), kmx);
    FStoredAt->bindValue(QStringLiteral(":POINT"), point);
    // Volume is compared for exact equality with the bound double, so the litres must be passed as
    // the same value that was stored.
    FStoredAt->bindValue(QStringLiteral(":Volume"), liter);
    FStoredAt->bindValue(QStringLiteral(":Date"), date.toString(QLatin1String(DATE_FORMAT)));
    FStoredAt->bindValue(QStringLiteral(":Time"), time.toString(QLatin1String(TIME_FORMAT)));
    if (!FStoredAt->exec()) {
        if (error)
            *error = ErrorText(*FStoredAt);
        return false;
    }
    const bool found = FStoredAt->next();
    FStoredAt->finish();
    return found;
}

TStoreResult TDispensingStore::StoreOnce(TDispensingRecord &row, TRecordSource source)
{
    TStoreResult result;
    QString error;
    // A controller record is checked by order, litres, date and time; a unit record is checked by
    // order, sequence number, date and time.
    const bool repeat = source == TRecordSource::Point
        ? AlreadyStored(row, &error)
        : OrderAlreadySaved(row.Ordernumber, row.SequenceNumber, row.DispensingDate, row.DispensingTime, &error);
    // An error from the check leaves Stored and New false and skips the insert.
    if (!error.isEmpty()) {
        result.Error = error;
        return result;
    }
    result.Stored = true;
    // A repeat answers Stored true, New false and Id 0, so callers can report it as already stored
    // without writing a second row.
    if (repeat)
        return result;
    if (!Insert(row, &error)) {
        result.Stored = false;
        result.Error = error;
        return result;
    }
    // After a successful insert, Id carries the row ID that Insert wrote into row.
    result.New = true;
    result.Id = row.Id;
    return result;
}
