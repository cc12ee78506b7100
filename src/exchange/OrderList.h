#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>
#include <QVarLengthArray>

#include "Software.h"

// The three entry formats of the open-order list, chosen by the DMS.
enum TOrderFormat
{
    ofStandard, // 30 characters: "01" "0000" order(11) position(4) quality(2) millilitres(7)
    ofAutoline, // 50 characters: "01" "0000" field(12) order(12) position(4) quality(2) ml(7) dispensed ml(7)
    ofAutolineCsv // WipNo;WipNo;LineNo;quality;litres;registration;chassis
};

TOrderFormat OrderFormatFor(TSoftware software);

// What merging one order-file line did.
enum TMergeResult
{
    mrApplied,
    mrIgnored, // another workshop, or a type code without meaning
    mrBadTypeCode // characters 1-2 are not a number: the import must stop
};

// Result of booking a dispensing against an Autoline order line.
struct TAutolineBooking
{
    bool Found = false;
    QString Field = QStringLiteral("000000000000");
    QString Ordered = QStringLiteral("0000000");
    qint64 TotalMl = 0; // dispensed on this line including the new quantity
    // The booked line before the booking, to take it back when the data file
    // could not be written (the line is then booked again on the retry).
    int Row = -1;
    QString Previous;
};

// The open order positions of a file-based DMS ("OrderList"). Entries keep
// their list order; two hash indexes (position key and order number) are kept
// in step with the list so that merging a large order file and the release
// check never walk the whole list per line. Changes between BeginUpdate and
// EndUpdate are announced once, as one reset, to the view's model.
class TOrderList : public QObject
{
    Q_OBJECT

public:
    explicit TOrderList(QObject *parent = nullptr);

    TOrderFormat Format() const { return FFormat; }
    // A new format empties the list: entries of another format would not fit.
    void SetFormat(TOrderFormat format);
    // The system's decimal separator for the litres shown and stored (CSV).
    QChar DecimalSeparator() const { return FDecimalSeparator; }
    void SetDecimalSeparator(QChar separator) { FDecimalSeparator = separator; }

    int Count() const { return FEntries.size() - FDeletedCount; }
    // Only between updates: the entry of one row.
    const QString &Entry(int row) const { return FEntries.at(row); }
    QStringList Entries() const;

    void BeginUpdate();
    void EndUpdate();
    // Room for this many entries in the list and its indexes, so that a large
    // order file does not regrow them line by line.
    void Reserve(qsizetype entries);

    // One line of a plain order file (or of "Ordernumber.txt") under the
    // workshop rule: applied when characters 3-6 (blanks read as "0") equal
    // workshop or "0000".
    TMergeResult MergeLine(const QString &line, const QString &workshop);
    // Appends one ready Autoline CSV entry.
    void AddCsvEntry(const QString &entry);
    void Clear();

    // Removes one dispensed position; true when an entry was removed.
    bool DeleteOrdernumberPosition(const QString &order, const QString &position);
    // The raw entries of one order, in list order (see the .cpp for the key).
    QStringList OrderLines(const QString &key) const;
    // Adds a dispensed quantity to its Autoline order line.
    void UndoAutolineBooking(const TAutolineBooking &booking);
    TAutolineBooking BookAutolineDispensing(
        const QString &auftrag, const QString &sequenceNo, const QString &quality, double liter);

    // "Ordernumber.txt": one entry per line, 8-bit, CR LF.
    bool LoadFromFile(const QString &path, const QString &workshop, QString *error = nullptr);
    bool SaveToFile(const QString &path, QString *error = nullptr) const;

    // "count:" + entries, and "/" + duration + "ms" after an import.
    QString CountText() const { return FCountText; }
    void ShowCount(qint64 importMs = -1);

signals:
    void AboutToReset();
    void Reset();
    void EntryChanged(int row);
    void CountTextChanged(const QString &text);

private:
    TMergeResult MergeFixedLine(int typeCode, const QString &line);
    // The list entry of a type 01/02 line in the list's format.
    QString EntryOf(const QString &line) const;
    void Append(const QString &entry);
    void RemoveRow(int row);
    void ReplaceRow(int row, const QString &entry);
    QString PositionKey(const QString &entry) const;
    QString OrderKey(const QString &entry) const;
    QString NormalisedOrder(const QString &order) const;
    void Compact();
    void RebuildIndexes();

    TOrderFormat FFormat = ofStandard;
    QChar FDecimalSeparator = QLatin1Char(',');
    // Rows removed during an update stay as null strings until EndUpdate.
    QStringList FEntries;
    int FDeletedCount = 0;
    // Rows per key: nearly every position key has one row and an order a few,
    // kept inline so a million-line list does not allocate a list per key.
    using TRows = QVarLengthArray<int, 2>;
    QHash<QString, TRows> FPositionIndex;
    QHash<QString, TRows> FOrderIndex;
    int FUpdateDepth = 0;
    QString FCountText = QStringLiteral("count:0");
};
