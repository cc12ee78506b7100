#pragma once

#include <future>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>
#include <QStringList>

#include "OrderIndex.h"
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
    mrBadTypeCode, // characters 1-2 are not a number: the import must stop
    // An order line whose ordered quantity is negative or not a number: it is
    // not taken (0 would mean "no limit"); the rest of the file is.
    mrBadQuantity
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

// The open order positions of a file-based DMS ("OrderList"). The entries are
// kept as the 8-bit text "Ordernumber.txt" holds, back to back in one buffer,
// so a million positions take about their file size plus the indexes: one by
// position key and one by order number, both reading their keys from the
// entries (see OrderIndex.h), and a chain per order in list order. Changes
// between BeginUpdate and EndUpdate are announced once, as one reset, to the
// view's model.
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

    int Count() const { return static_cast<int>(FRows.size()) - FDeletedCount; }
    // Only between updates: the entry of one row.
    QString Entry(int row) const;
    QStringList Entries() const;
    // Bytes held by the entries and the indexes.
    qsizetype MemoryUsed() const;

    void BeginUpdate();
    void EndUpdate();
    // Room for this many entries in the list and its indexes, so that a large
    // order file does not regrow them line by line.
    void Reserve(qsizetype entries);

    // One line of a plain order file (or of "Ordernumber.txt") under the
    // workshop rule: applied when characters 3-6 (blanks read as "0") equal
    // workshop or "0000". The line is 8-bit text; a character the list file
    // cannot hold becomes "?".
    TMergeResult MergeLine(const QString &line, const QString &workshop);
    TMergeResult MergeLatin1Line(QByteArrayView line, QByteArrayView workshop);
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

    // "Ordernumber.txt": one entry per line, 8-bit, CR LF. Lines that are no
    // entry are reported in the error; they do not stop the load. A file that
    // exists but cannot be read is never saved over while the program runs.
    bool LoadFromFile(const QString &path, const QString &workshop, QString *error = nullptr);
    bool SaveToFile(const QString &path, QString *error = nullptr) const;
    // For a save in steps (TOrderListSave): whether the file may be written,
    // the lines of the entries from row on (at most about maxBytes; row moves
    // on, and is -1 after the last), and a number that changes with the list.
    bool MaySave(const QString &path, QString *error) const;
    void AppendLines(QByteArray &lines, qint32 &row, qsizetype maxBytes) const;
    quint64 Changes() const { return FChanges; }

    // "count:" + entries, and "/" + duration + "ms" after an import.
    QString CountText() const { return FCountText; }
    void ShowCount(qint64 importMs = -1);

signals:
    void AboutToReset();
    void Reset();
    void EntryChanged(int row);
    void CountTextChanged(const QString &text);

private:
    struct TRow
    {
        qint32 Offset = 0; // the entries stay below 2 GB (see Append)
        qint32 Length = -1; // -1: removed, dropped at the end of the update
        qint32 NextOfOrder = -1; // next row of the same order, -1 at the end
        qint32 PreviousOfOrder = -1; // previous row; the first row holds the last
    };

    QByteArrayView EntryBytes(qint32 row) const;
    TMergeResult MergeFixedLine(int typeCode, QByteArrayView line);
    // The list entry of a type 01/02 line in the list's format.
    // quantityOk: false when the ordered quantity is neither blank nor a
    // count of millilitres (the entry then holds 0).
    QByteArray EntryOf(QByteArrayView line, bool *quantityOk) const;
    void Append(QByteArrayView entry);
    void RemoveRow(qint32 row);
    void ReplaceRow(qint32 row, QByteArrayView entry);
    QByteArrayView PositionKey(qint32 row, QByteArray &buffer) const;
    QByteArrayView OrderKey(qint32 row, QByteArray &buffer) const;
    QByteArrayView OrderKeyOf(QByteArrayView entry, QByteArray &buffer) const;
    QByteArray NormalisedOrder(const QString &order) const;
    void LinkOrder(qint32 row);
    void UnlinkOrder(qint32 row);
    void Compact();
    void ClearEntries();

    TOrderFormat FFormat = ofStandard;
    QChar FDecimalSeparator = QLatin1Char(',');
    QByteArray FData;
    std::vector<TRow> FRows;
    int FDeletedCount = 0;
    // Bytes of FData no longer used by any entry (removed or replaced ones).
    qint64 FDeadBytes = 0;
    TOrderIndex FPositionIndex;
    TOrderIndex FOrderIndex; // the first row of each order
    int FUpdateDepth = 0;
    QString FCountText = QStringLiteral("count:0");
    QString FUnreadFile;
    quint64 FChanges = 0;
};

class TWholeFile;

// "Ordernumber.txt" written a piece at a time between other work: a list of
// millions of positions is not written (and synced) in one go on the main
// thread. A list that changes meanwhile is written again from its start. The
// last step (sync and rename) runs on a thread of its own; the object waits
// for it when it goes, so a later save of the same file always comes after.
class TOrderListSave
{
public:
    enum TState
    {
        osBusy,
        osDone,
        osFailed
    };
    static constexpr qsizetype PIECE = 1 << 20;
    static constexpr qsizetype STEP_PIECE = 256 << 10;
    // Restarts after which the rest is written without pause.
    static constexpr int MAX_RESTARTS = 3;
    // Smaller files are synced and renamed in the step that wrote their end.
    static constexpr qint64 ASYNC_COMMIT_BYTES = 8 << 20;

    TOrderListSave(const TOrderList &list, const QString &path);
    ~TOrderListSave();
    TOrderListSave(const TOrderListSave &) = delete;
    TOrderListSave &operator=(const TOrderListSave &) = delete;

    // Works for about budgetMs (all of it with a negative budget).
    TState Step(qint64 budgetMs);
    const QString &Error() const { return FError; }

private:
    bool Restart();

    const TOrderList &FList;
    QString FPath;
    std::unique_ptr<TWholeFile> FFile;
    // Declared after the file: it is waited for before the file goes.
    std::future<bool> FCommit;
    qint32 FRow = 0;
    quint64 FChanges = 0;
    int FRestarts = 0;
    QString FError;
};
