#pragma once

#include <functional>

#include <QDateTime>
#include <QObject>
#include <QStringList>

#include "Software.h"

class TAppContext;
class TOrderList;
struct TAutolineBooking;
struct TDispensingRecord;

// Operator name for an operator number; the number itself when unknown.
using TOperatorNameLookup = std::function<QString(const QString &usernumber)>;

// The operator-name look-up on a database connection by name.
TOperatorNameLookup OperatorNameFromDatabase(const QString &connectionName);

// The data file of the file-based DMSs: every stored
// dispensing is written at once, one record per call, in the DMS's layout.
class TDataFileExport : public QObject
{
    Q_OBJECT

public:
    TDataFileExport(TAppContext &context, TOrderList &orders, QObject *parent = nullptr);

    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetOperatorNameLookup(TOperatorNameLookup lookup) { FOperatorName = std::move(lookup); }
    void SetDecimalSeparator(QChar separator) { FDecimalSeparator = separator; }
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

    // True when the record was written (or the DMS takes no data file).
    bool WriteDataFileLine(const TDispensingRecord &record);

    // The lines of the one-line formats, without writing them.
    QStringList FileLines(const TDispensingRecord &record) const;
    QStringList AutomasterLines(const TDispensingRecord &record) const;
    QStringList VismaLines(const TDispensingRecord &record) const;
    // Books the quantity on the order line and counts the transaction; the
    // booking is handed out so that a failed write can take it back.
    QStringList AutolineLines(const TDispensingRecord &record, TAutolineBooking *booking = nullptr);
    // The FluidTransaction document and its file name.
    QByteArray AdpDocument(const TDispensingRecord &record, QString *fileName) const;

    // The exchange folder with a trailing "/", empty when it does not exist.
    QString ExchangeFolder() const;

private:
    QString Workshop() const;
    QString QuantityWithPoint(double liter) const;
    QDateTime Now() const;

    TAppContext &FContext;
    TOrderList &FOrders;
    TSoftware FSoftware = pFile;
    TOperatorNameLookup FOperatorName;
    QChar FDecimalSeparator = QLatin1Char(',');
    std::function<QDateTime()> FClock;
};
