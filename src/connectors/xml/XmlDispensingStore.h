#pragma once

#include <optional>

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariant>

struct TDispensingRecord;

// Dealer identification of one controller or unit (T_KMX_XML).
struct TDealerIdent
{
    QString Country;
    QString Region;
    QString Dealer;
    QString Brand;
};

// The XML connectors' statements on the dispensing database, every value bound.
class TXmlDispensingStore
{
public:
    explicit TXmlDispensingStore(const QString &connectionName);

    // Qualityname of a quality; empty without a row.
    QString SparePart(int quality, QString *error = nullptr) const;
    TDealerIdent Dealer(int kmx, QString *error = nullptr) const;
    // The row of a controller or unit; nothing when it has none.
    std::optional<TDealerIdent> FindDealer(int kmx, QString *error = nullptr) const;
    bool SaveDealer(int kmx, const TDealerIdent &ident, QString *error = nullptr) const;

    bool AlreadyStored(const QString &order, double volume, const QDate &date, const QTime &time, QString *error) const;
    // Writes the row with the one statement of the store; id (when given)
    // receives the new row's ID.
    bool Insert(TDispensingRecord &row, QString *error, QVariant *id = nullptr) const;
    bool MarkTransferred(const QString &kmx, int point, const QDate &date, const QTime &time, QString *error) const;
    bool MarkTransferredById(const QVariant &id, QString *error) const;
    // The export state of the row as stored now; nothing when the row is gone
    // or cannot be read.
    std::optional<QString> XmlMark(const QVariant &id, QString *error) const;

private:
    QString FConnectionName;
};
