#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QMap>
#include <QSqlDatabase>
#include <QString>

#include "KmxCodec.h" // AddressNumber, PointNumber
#include "Software.h"

class QSqlQuery;

struct TQualityName
{
    QString Qualityname;
    QString Designation;
};

struct TQualityNameRow
{
    int Quality = 0;
    QString Qualityname;
    QString Designation;
};

struct TKmxCodes
{
    QString Country;
    QString Region;
    QString Dealer;
    QString Brand;
};

enum TQualitySaveResult
{
    qsSaved,
    qsFailed,
    qsDesignationEmpty
};

// The address sequence of the master-data tab: "0"-"9", "A"-"Z"; the position
// (1-36) is the address number kept in the KMX columns.
QChar AddressCharacter(int number);
QChar StepAddress(QChar address, int delta);
// Quality numbers are shown with three digits ("001").
QString QualityText(int quality);
// Removes the leading "0" characters of a shown number ("011" -> "11").
QString WithoutLeadingZeros(const QString &text);
// Quality numbers step with wrap: 99 + 1 -> 1, 1 - 1 -> 99.
int StepQuality(int quality, int delta);
// The designation editor accepts 25 characters for the DMSs that export it in
// full, 12 otherwise.
int DesignationMaxLength(TSoftware software);

// The master data that the dispensing code looks up and the "Einstellung"
// tab edits. Rows are only updated here, never inserted or deleted; every
// failure goes to the error sink with its prefix. The lookups on the
// dispensing path keep their prepared statements for the life of the
// connection.
class TMasterData
{
public:
    using TErrorSink = std::function<void(const QString &message)>;

    TMasterData(QString connectionName, TErrorSink errorSink);
    ~TMasterData();

    // Drops the prepared statements; called before the connection closes.
    void ResetStatements();

    // Point qualities of one address: point number (1-10) -> quality.
    QMap<int, int> PointQualities(int kmx);
    bool SavePointQuality(int kmx, int point, const QString &qualityText);
    std::optional<int> PointQuality(int kmx, int point);

    TQualityName ProduktQualityBezeichnung(const QString &qualityText);
    QList<TQualityNameRow> QualityNames();
    TQualitySaveResult SaveQualityName(const QString &qualityLabel, const QString &designation, const QString &name);

    QString Username(int usernumber);
    bool SaveUsername(int usernumber, const QString &name);

    std::optional<TKmxCodes> KmxCodes(int kmx);
    bool SaveKmxCodes(int kmx, const TKmxCodes &codes);

private:
    QSqlDatabase Database() const;
    QSqlQuery *Prepared(std::unique_ptr<QSqlQuery> &slot, const QString &sql);
    bool ExecUpdate(const QString &sql, const QVariantMap &values, const QString &prefix);
    void Report(const QString &prefix, const QString &error);

    QString FConnectionName;
    TErrorSink FErrorSink;
    std::unique_ptr<QSqlQuery> FPointQuality;
    std::unique_ptr<QSqlQuery> FQualityName;
    std::unique_ptr<QSqlQuery> FUsername;
};
