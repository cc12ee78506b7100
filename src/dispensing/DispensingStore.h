#pragma once

#include <memory>

#include <QDate>
#include <QSqlQuery>
#include <QString>
#include <QTime>

struct TDispensingRecord;

// Where a finished dispensing comes from. The two check for a repeat
// differently: a controller repeats its end report (order, litres, date,
// time), a unit its finished packet (order, position, date, time).
enum class TRecordSource
{
    Point,
    Unit
};

struct TStoreResult
{
    bool Stored = false; // the row is there: stored now or before
    bool New = false; // stored now
    qint64 Id = 0;
    QString Error;
};

struct TProduct
{
    int Quality = 0;
    QString Qualityname;
    QString Designation;
    bool Found = false;
};

// The serial link's statements on the dispensing database. Works on a named
// QSqlDatabase connection opened by the database module; the statements are
// prepared on first use and kept until the connection changes. Every value
// is bound.
class TDispensingStore
{
public:
    // How DispensingDate and DispensingTime are written and compared.
    static constexpr const char *DATE_FORMAT = "yyyy-MM-dd";
    static constexpr const char *TIME_FORMAT = "hh:mm:ss";

    explicit TDispensingStore(const QString &connectionName);
    ~TDispensingStore();

    const QString &ConnectionName() const { return FConnectionName; }

    // Quality of a dispensing point, 0 when none is configured or on error.
    int Quality(int adr, int point);
    TProduct Product(int adr, int point);
    // Whether the same order, litres, date and time are stored already. On a
    // database error it answers false and sets error.
    bool AlreadyStored(const TDispensingRecord &record, QString *error);
    // Whether the same order position was stored with this date and time (a
    // unit repeating its finished packet). On a database error it answers
    // false and sets error.
    bool OrderAlreadySaved(
        const QString &order, const QString &sequenceNumber, const QDate &date, const QTime &time, QString *error);
    // Whether a row of this controller (or unit) and point with these litres,
    // date and time exists, whatever form of the order number it was stored
    // under. On a database error it answers false and sets error.
    bool StoredAt(const QString &kmx, int point, double liter, const QDate &date, const QTime &time, QString *error);
    // Litres already stored for an order.
    double StoredVolume(const QString &order);
    // Stores the row and gives the record its ID.
    bool Insert(TDispensingRecord &record, QString *error);
    // The repeat check of the source, then the insert of a row not stored
    // before.
    TStoreResult StoreOnce(TDispensingRecord &row, TRecordSource source);
    // Drops the prepared statements: after the connection was closed and
    // opened again (restore) they belong to the old handle and would fail.
    void ResetStatements();

    // The per-order look-ups, shared with the other writers of the table.
    static QString DuplicateSql();
    static QString PositionDuplicateSql();
    static QString StoredVolumeSql();

private:
    bool Prepare(std::unique_ptr<QSqlQuery> &query, const QString &sql, QString *error);

    QString FConnectionName;
    std::unique_ptr<QSqlQuery> FQuality;
    std::unique_ptr<QSqlQuery> FProduct;
    std::unique_ptr<QSqlQuery> FDuplicate;
    std::unique_ptr<QSqlQuery> FVolume;
    std::unique_ptr<QSqlQuery> FPositionDuplicate;
    std::unique_ptr<QSqlQuery> FStoredAt;
    std::unique_ptr<QSqlQuery> FInsert;
};
