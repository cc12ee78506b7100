/*
 * Keeps the open orders as 8-bit entries packed end to end in one byte buffer, with a row table of
 * offset and length per entry. Two TOrderIndex hash tables read their keys back out of the
 * entries: one by order number and position, one by order number. Rows of one order are chained
 * through NextOfOrder, and the first row's PreviousOfOrder points at the last. Removing a row only
 * marks it; Compact, run by the outermost EndUpdate, drops marked rows and renumbers both indexes
 * and the chains. TOrderListSave writes the list in time-boxed steps and starts over whenever
 * Changes() moved between two steps.
 */
#include "OrderList.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>

#include "ExchangeText.h"
#include "FileWrite.h"
#include "LineReader.h"

Q_LOGGING_CATEGORY(lcOrderList, "exchange.orderlist")

namespace {

// Six bytes put before the copied fields of every standard and Autoline entry, so the order number
// starts at column 7 of a standard entry and column 19 of an Autoline one.
const QByteArray ENTRY_PREFIX = QByteArrayLiteral("010000");
// A line whose workshop field is all zeros, or all blanks, matches whatever workshop is asked for.
const QByteArray NO_WORKSHOP = QByteArrayLiteral("0000");
// Width estimates used only by Reserve: a standard entry is 6 + 11 + 4 + 2 + 7 = 30 bytes, and an
// Autoline entry adds a 12-byte field and a 7-byte dispensed amount, 50 in all.
constexpr qsizetype STANDARD_WIDTH = 30;
constexpr qsizetype AUTOLINE_WIDTH = 50;
constexpr qsizetype CSV_WIDTH_GUESS = 40;

QString BlanksToZeros(QString text)
{
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    return text;
}

// Empty text counts as all digits, so callers that need a full field check its size as well.
bool AllDigits(QByteArrayView text)
{
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Characters from position (1-based) on, at most count of them.
QByteArrayView CopyBytes(QByteArrayView text, qsizetype position, qsizetype count)
{
    // One-based, like Copy: CopyBytes("ABCDEF", 5, 4) starts at index 4 and is cut to the 2 bytes
    // left, "EF". A position past the end, or a count of zero or less, gives an empty view.
    const qsizetype start = position - 1;
    if (start < 0 || start >= text.size() || count <= 0)
        return {};
    return text.sliced(start, std::min(count, text.size() - start));
}

// Blanks read as "0", written into the buffer.
QByteArrayView ZerosForBlanks(QByteArrayView text, QByteArray &buffer)
{
    // Without a blank the input view itself comes back and the buffer stays untouched; otherwise
    // the result points into the buffer, which must outlive it.
    if (!text.contains(' '))
        return text;
    buffer = text.toByteArray();
    buffer.replace(' ', '0');
    return buffer;
}

// The workshop of a line (columns 3-6) with blanks read as "0".
bool WorkshopMatches(QByteArrayView line, QByteArrayView workshop)
{
    const QByteArrayView field = MidOf(line, 2, 4);
    QByteArray buffer;
    const QByteArrayView zeros = ZerosForBlanks(field, buffer);
    return zeros == workshop || zeros == NO_WORKSHOP;
}

// 8-bit text as "Ordernumber.txt" holds it: a character it cannot hold is "?".
QByteArray ListBytes(const QString &text)
{
    // One byte per UTF-16 unit, so the array is sized to the string's length and filled in place.
    QByteArray bytes(text.size(), Qt::Uninitialized);
    char *out = bytes.data();
    for (const QChar c : text)
        *out++ = c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
    return bytes;
}

} // namespace

// Any other software falls back to the standard fixed layout.
TOrderFormat OrderFormatFor(TSoftware software)
{
    switch (software) {
    case pAutoline:
        return ofAutoline;
    case pAutolineCSV:
        return ofAutolineCsv;
    default:
        return ofStandard;
    }
}

// Both indexes hold no key copies: they call back into this list, and PositionKey or OrderKey read
// the key from the row's bytes.
TOrderList::TOrderList(QObject *parent)
    : QObject(parent)
    , FPositionIndex([this](qint32 row, QByteArray &buffer) { return PositionKey(row, buffer); })
    , FOrderIndex([this](qint32 row, QByteArray &buffer) { return OrderKey(row, buffer); })
{
}

void TOrderList::SetFormat(TOrderFormat format)
{
    // The entry layouts differ between formats, so a new format drops every entry; setting the
    // same format again keeps them.
    if (format == FFormat)
        return;
    BeginUpdate();
    FFormat = format;
    ClearEntries();
    EndUpdate();
}

QByteArrayView TOrderList::EntryBytes(qint32 row) const
{
    const TRow &r = FRows[static_cast<size_t>(row)];
    // A removed row has Length -1 and reads as empty.
    if (r.Length < 0)
        return {};
    return QByteArrayView(FData.constData() + r.Offset, r.Length);
}

QString TOrderList::Entry(int row) const
{
    // Out-of-range rows and removed rows both give an empty string.
    if (row < 0 || row >= static_cast<int>(FRows.size()))
        return QString();
    const QByteArrayView bytes = EntryBytes(row);
    return QString::fromLatin1(bytes.data(), bytes.size());
}

QStringList TOrderList::Entries() const
{
    QStringList result;
    result.reserve(Count());
    for (qint32 row = 0; row < static_cast<qint32>(FRows.size()); ++row)
        if (FRows[static_cast<size_t>(row)].Length >= 0)
            result.append(Entry(row));
    return result;
}

qsizetype TOrderList::MemoryUsed() const
{
    // Capacities, not sizes: this counts memory reserved as well as memory in use.
    return FData.capacity() + static_cast<qsizetype>(FRows.capacity() * sizeof(TRow)) + FPositionIndex.Bytes()
        + FOrderIndex.Bytes();
}

void TOrderList::BeginUpdate()
{
    // Only the outermost BeginUpdate signals; nested pairs are folded into one AboutToReset and
    // one Reset.
    if (FUpdateDepth++ == 0)
        emit AboutToReset();
}

void TOrderList::Reserve(qsizetype entries)
{
    // CSV entries have no position key, so only the order index is sized for them.
    const qsizetype width = FFormat == ofStandard ? STANDARD_WIDTH
        : FFormat == ofAutoline                   ? AUTOLINE_WIDTH
                                                  : CSV_WIDTH_GUESS;
    FRows.reserve(static_cast<size_t>(entries));
    FData.reserve(entries * width);
    if (FFormat != ofAutolineCsv)
        FPositionIndex.Reserve(entries);
    FOrderIndex.Reserve(entries);
}

void TOrderList::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate does nothing. The outermost one compacts before
    // Reset, so listeners see the final row numbers.
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    Compact();
    emit Reset();
}

// Positions 7-21 (Autoline 19-34) hold order number and position: the key a
// type 01 or 02 line is looked up by.
QByteArrayView TOrderList::PositionKey(qint32 row, QByteArray &) const
{
    // A standard key is 11 order digits plus 4 position digits (entry columns 7-21); an Autoline
    // key is the 12-character order plus 4 (columns 19-34).
    const QByteArrayView entry = EntryBytes(row);
    switch (FFormat) {
    case ofStandard:
        return CopyBytes(entry, 7, 15);
    case ofAutoline:
        return CopyBytes(entry, 19, 16);
    case ofAutolineCsv:
        break;
    }
    return {};
}

QByteArrayView TOrderList::OrderKey(qint32 row, QByteArray &buffer) const
{
    return OrderKeyOf(EntryBytes(row), buffer);
}

// The order number as the release check asks for it: the 11 characters at
// column 7 (Autoline 20, the last 11 of its 12) with blanks read as "0"; for
// the CSV entries the text before the first ";" without leading zeros.
QByteArrayView TOrderList::OrderKeyOf(QByteArrayView entry, QByteArray &buffer) const
{
    // Example: in a CSV list "000123;..." gives "123" and "000" gives "0", because the loop always
    // keeps the last character.
    switch (FFormat) {
    case ofStandard:
        return ZerosForBlanks(CopyBytes(entry, 7, 11), buffer);
    case ofAutoline:
        return ZerosForBlanks(CopyBytes(entry, 20, 11), buffer);
    case ofAutolineCsv: {
        const qsizetype separator = entry.indexOf(';');
        QByteArrayView field = TrimmedLatin1(separator < 0 ? entry : entry.first(separator));
        while (field.size() > 1 && field.front() == '0')
            field = field.sliced(1);
        return field;
    }
    }
    return {};
}

QByteArray TOrderList::NormalisedOrder(const QString &order) const
{
    // Brings a caller's order number into the form OrderKeyOf produces. "12345" becomes
    // "00000012345". A longer text keeps its last 11 characters, which for Autoline matches the
    // last 11 of the 12 stored.
    if (FFormat == ofAutolineCsv)
        return ListBytes(DeleteLeadingZeros(order.trimmed()));
    const QString padded = PadLeft(order.trimmed(), 11, QLatin1Char('0'));
    return ListBytes(BlanksToZeros(padded.right(11)));
}

void TOrderList::LinkOrder(qint32 row)
{
    // The head row found in the index keeps the tail in PreviousOfOrder, so appending costs no
    // walk. Example: order rows 3 then 7 (head 3, its previous 7); adding row 9 sets row 7's next
    // to 9, row 9's previous to 7, and row 3's previous to 9.
    QByteArray buffer;
    const qint32 first = FOrderIndex.Find(OrderKey(row, buffer));
    TRow &r = FRows[static_cast<size_t>(row)];
    r.NextOfOrder = -1;
    if (first < 0) {
        r.PreviousOfOrder = row;
        FOrderIndex.Insert(row);
        return;
    }
    TRow &head = FRows[static_cast<size_t>(first)];
    const qint32 last = head.PreviousOfOrder;
    FRows[static_cast<size_t>(last)].NextOfOrder = row;
    r.PreviousOfOrder = last;
    head.PreviousOfOrder = row;
}

void TOrderList::UnlinkOrder(qint32 row)
{
    QByteArray buffer;
    const qint32 first = FOrderIndex.Find(OrderKey(row, buffer));
    // The key is read from the row's bytes, so this must run while the entry is still live;
    // RemoveRow unlinks before it sets Length to -1. The row is copied because the neighbours'
    // links change below.
    const TRow r = FRows[static_cast<size_t>(row)];
    if (first == row) {
        // The head was the only row of its order, so its key leaves the index.
        if (r.NextOfOrder < 0) {
            FOrderIndex.Remove(row);
            return;
        }
        // The next row becomes the head and takes over the pointer to the tail.
        FRows[static_cast<size_t>(r.NextOfOrder)].PreviousOfOrder = r.PreviousOfOrder;
        FOrderIndex.Replace(row, r.NextOfOrder);
        return;
    }
    if (first < 0)
        return;
    // A middle or last row is cut out; if it was the last, the head's tail pointer moves back to
    // its predecessor.
    FRows[static_cast<size_t>(r.PreviousOfOrder)].NextOfOrder = r.NextOfOrder;
    if (r.NextOfOrder >= 0)
        FRows[static_cast<size_t>(r.NextOfOrder)].PreviousOfOrder = r.PreviousOfOrder;
    else
        FRows[static_cast<size_t>(first)].PreviousOfOrder = r.PreviousOfOrder;
}

void TOrderList::Append(QByteArrayView entry)
{
    // Offsets and lengths are qint32, so the buffer must stay within that range.
    if (FData.size() + entry.size() > std::numeric_limits<qint32>::max()) {
        // Two gigabytes of open orders: no DMS sends that; the line is dropped
        // rather than the process.
        qCWarning(lcOrderList) << "order list full, entry dropped";
        return;
    }
    const auto row = static_cast<qint32>(FRows.size());
    TRow r;
    r.Offset = static_cast<qint32>(FData.size());
    r.Length = static_cast<qint32>(entry.size());
    FData.append(entry);
    FRows.push_back(r);
    ++FChanges;
    // The position index requires a key that is not yet present. MergeFixedLine appends only after
    // its lookup found nothing; the order index, by contrast, takes duplicates through the chain.
    if (FFormat != ofAutolineCsv)
        FPositionIndex.Insert(row);
    LinkOrder(row);
}

void TOrderList::RemoveRow(qint32 row)
{
    // Removing a row twice does nothing. The position index entry is dropped only if it points at
    // this row. The bytes stay in FData, counted as dead until Compact.
    TRow &r = FRows[static_cast<size_t>(row)];
    if (r.Length < 0)
        return;
    if (FFormat != ofAutolineCsv) {
        QByteArray buffer;
        if (FPositionIndex.Find(PositionKey(row, buffer)) == row)
            FPositionIndex.Remove(row);
    }
    UnlinkOrder(row);
    FDeadBytes += r.Length;
    r.Length = -1;
    ++FDeletedCount;
    ++FChanges;
}

// Only for entries whose keys stay the same (a changed quality or quantity).
void TOrderList::ReplaceRow(qint32 row, QByteArrayView entry)
{
    // An entry of the same length is overwritten in place. Any other length is appended at the end
    // and the old bytes become dead. The indexes stay valid only because the keys are unchanged.
    TRow &r = FRows[static_cast<size_t>(row)];
    ++FChanges;
    if (entry.size() == r.Length) {
        std::memcpy(FData.data() + r.Offset, entry.data(), static_cast<size_t>(entry.size()));
    } else {
        // Past the qint32 limit the row keeps its old bytes.
        if (FData.size() + entry.size() > std::numeric_limits<qint32>::max())
            return;
        FDeadBytes += r.Length;
        r.Offset = static_cast<qint32>(FData.size());
        r.Length = static_cast<qint32>(entry.size());
        FData.append(entry);
    }
    if (FUpdateDepth == 0)
        emit EntryChanged(row);
}

// Drops removed rows and unused bytes; the indexes follow the new row numbers.
void TOrderList::Compact()
{
    // Compaction runs when rows were removed or more than half the bytes are dead. Example: 100
    // bytes with 60 dead and no removed row still compacts.
    if (FDeletedCount == 0 && FDeadBytes <= FData.size() / 2)
        return;
    // Maps old row numbers to new ones; dropped rows map to -1. Live rows only link to live rows,
    // since removal unlinks first.
    std::vector<qint32> newRowOf(FRows.size(), -1);
    std::vector<TRow> rows;
    rows.reserve(FRows.size() - static_cast<size_t>(FDeletedCount));
    QByteArray data;
    data.reserve(FData.size() - FDeadBytes);
    for (size_t i = 0; i < FRows.size(); ++i) {
        TRow r = FRows[i];
        if (r.Length < 0)
            continue;
        newRowOf[i] = static_cast<qint32>(rows.size());
        const auto offset = static_cast<qint32>(data.size());
        data.append(FData.constData() + r.Offset, r.Length);
        r.Offset = offset;
        rows.push_back(r);
    }
    for (TRow &r : rows) {
        // Every live row has a valid PreviousOfOrder, because a head points at its own tail, or at
        // itself when it is alone.
        r.PreviousOfOrder = newRowOf[static_cast<size_t>(r.PreviousOfOrder)];
        if (r.NextOfOrder >= 0)
            r.NextOfOrder = newRowOf[static_cast<size_t>(r.NextOfOrder)];
    }
    FPositionIndex.Renumber(newRowOf);
    FOrderIndex.Renumber(newRowOf);
    FRows.swap(rows);
    FData.swap(data);
    FDeletedCount = 0;
    FDeadBytes = 0;
    ++FChanges;
}

void TOrderList::ClearEntries()
{
    // Assigning fresh objects frees the memory, which clear() on the vector would keep.
    FData = QByteArray();
    FRows = std::vector<TRow>();
    FDeletedCount = 0;
    FDeadBytes = 0;
    FPositionIndex.Clear();
    FOrderIndex.Clear();
    ++FChanges;
}

void TOrderList::Clear()
{
    BeginUpdate();
    ClearEntries();
    EndUpdate();
}

TMergeResult TOrderList::MergeLine(const QString &line, const QString &workshop)
{
    // A character outside 8-bit becomes "?" before matching.
    return MergeLatin1Line(ListBytes(line), ListBytes(workshop));
}

TMergeResult TOrderList::MergeLatin1Line(QByteArrayView line, QByteArrayView workshop)
{
    bool ok = false;
    // The first two characters must read as a number, or the line is a bad-type-code line; a line
    // for another workshop is ignored.
    const int typeCode = LeftOf(line, 2).toInt(&ok);
    if (!ok)
        return mrBadTypeCode;
    if (!WorkshopMatches(line, workshop))
        return mrIgnored;
    return MergeFixedLine(typeCode, line);
}

QByteArray TOrderList::EntryOf(QByteArrayView line, bool *quantityOk) const
{
    *quantityOk = true;
    // Autoline lines carry a 12-character field first, so their order starts at column 19 and is
    // 12 wide; a standard order starts at 7 and is 11 wide.
    const bool autoline = FFormat == ofAutoline;
    const int orderStart = autoline ? 19 : 7;
    const int orderWidth = autoline ? 12 : 11;
    const int positionStart = orderStart + orderWidth;
    // The usual standard line already holds every field in its final form
    // (digits only, full width): it is taken over as it stands, which spares
    // the million-line import a dozen temporary strings per line.
    if (!autoline) {
        // Fast path: the 24 columns from 7 (order 11, position 4, quality 2, quantity 7) are all
        // digits and complete. The quantity check below is skipped here, since digits are always a
        // valid count.
        const QByteArrayView fields = MidOf(line, orderStart - 1, orderWidth + 4 + 2 + 7);
        if (fields.size() == orderWidth + 4 + 2 + 7 && AllDigits(fields)) {
            QByteArray entry;
            entry.reserve(ENTRY_PREFIX.size() + fields.size());
            return entry.append(ENTRY_PREFIX).append(fields);
        }
    }
    // Short lines still give fixed-width fields, so every entry keeps its columns.
    const QString text = QString::fromLatin1(line.data(), line.size());
    // Slow path, for blanks or short lines. The order is trimmed and zero-padded; position and
    // quality turn blanks into zeros. Example quantity "  1500 " gives 1500 and then "0001500".
    const QString order = PadLeft(Copy(text, orderStart, orderWidth).trimmed(), orderWidth, QLatin1Char('0'));
    const QString position = PadLeft(BlanksToZeros(Copy(text, positionStart, 4)), 4, QLatin1Char('0'));
    const QString quality = PadLeft(BlanksToZeros(Copy(text, positionStart + 4, 2)), 2, QLatin1Char('0'));
    const QString quantityText = Copy(text, positionStart + 6, 7).trimmed();
    // A blank quantity is 0, no limit. Anything else but a count of
    // millilitres is garbled: read as 0 it would release any amount, so the
    // caller refuses the line.
    bool numeric = quantityText.isEmpty();
    // "-5" or "1,5" marks the quantity as bad; it is written as 0 only so the entry keeps its
    // width.
    qint64 millilitres = numeric ? 0 : quantityText.toLongLong(&numeric);
    if (!numeric || millilitres < 0) {
        *quantityOk = false;
        millilitres = 0;
    }
    const QString quantity = PadLeft(QString::number(millilitres), 7, QLatin1Char('0'));
    if (!autoline)
        return ENTRY_PREFIX + ListBytes(order + position + quality + quantity);

    // Autoline keeps columns 7-18 blank-padded to 12. The dispensed amount starts 13 past the
    // position (column 44), with a blank read as "0000000".
    const QString field = PadRight(Copy(text, 7, 12), 12, QLatin1Char(' '));
    const QString dispensedText = Copy(text, positionStart + 13, 7).trimmed();
    const QString dispensed =
        dispensedText.isEmpty() ? QStringLiteral("0000000") : PadLeft(dispensedText, 7, QLatin1Char('0'));
    return ENTRY_PREFIX + ListBytes(field + order + position + quality + quantity + dispensed);
}

TMergeResult TOrderList::MergeFixedLine(int typeCode, QByteArrayView line)
{
    // A CSV list takes no fixed-layout lines at all.
    if (FFormat == ofAutolineCsv)
        return mrIgnored;
    // Type 3 empties the whole list, whatever the rest of the line holds.
    if (typeCode == 3) {
        Clear();
        return mrApplied;
    }
    if (typeCode != 1 && typeCode != 2)
        return mrIgnored;

    bool quantityOk = true;
    const QByteArray entry = EntryOf(line, &quantityOk);
    // Removing a position needs no quantity; adding one with a garbled
    // quantity would grant any amount.
    if (typeCode == 1 && !quantityOk)
        return mrBadQuantity;
    // The key is taken from the built entry, not the raw line, so blanks and short fields match
    // the stored keys.
    const QByteArrayView key = FFormat == ofAutoline ? CopyBytes(entry, 19, 16) : CopyBytes(entry, 7, 15);
    const qint32 row = FPositionIndex.Find(key);
    // Type 1 adds a new position or replaces a changed one; an identical entry changes nothing and
    // leaves Changes() as it was. Type 2 removes a known position, and an unknown one is still
    // reported as applied.
    if (typeCode == 1) {
        if (row < 0) {
            // Each append is its own update, and so its own Reset, unless the caller already holds
            // an outer BeginUpdate, as LoadFromFile does.
            BeginUpdate();
            Append(entry);
            EndUpdate();
        } else if (EntryBytes(row) != QByteArrayView(entry)) {
            ReplaceRow(row, entry);
        }
    } else if (row >= 0) {
        BeginUpdate();
        RemoveRow(row);
        EndUpdate();
    }
    return mrApplied;
}

void TOrderList::AddCsvEntry(const QString &entry)
{
    BeginUpdate();
    Append(ListBytes(entry));
    EndUpdate();
}

bool TOrderList::DeleteOrdernumberPosition(const QString &order, const QString &position)
{
    qint32 row = -1;
    if (FFormat == ofAutolineCsv) {
        // The position is not part of a CSV entry: the first line of the order goes.
        row = FOrderIndex.Find(NormalisedOrder(order));
    } else {
        // The key is built like PositionKey: the order zero-padded to 11 (Autoline 12) plus the
        // position zero-padded to 4.
        const int orderWidth = FFormat == ofAutoline ? 12 : 11;
        const QByteArray key = ListBytes(
            PadLeft(order.trimmed(), orderWidth, QLatin1Char('0')) + PadLeft(position.trimmed(), 4, QLatin1Char('0')));
        row = FPositionIndex.Find(key);
    }
    if (row < 0)
        return false;
    BeginUpdate();
    RemoveRow(row);
    EndUpdate();
    ShowCount();
    return true;
}

QStringList TOrderList::OrderLines(const QString &key) const
{
    QStringList lines;
    // Walks the order's chain from its head, so lines come in the order they were added.
    for (qint32 row = FOrderIndex.Find(NormalisedOrder(key)); row >= 0;
         row = FRows[static_cast<size_t>(row)].NextOfOrder)
        lines.append(Entry(row));
    return lines;
}

TAutolineBooking TOrderList::BookAutolineDispensing(
    const QString &auftrag, const QString &sequenceNo, const QString &quality, double liter)
{
    // Only an Autoline list is searched; in any other format the booking reports not found.
    TAutolineBooking booking;
    const QString order = PadLeft(auftrag.trimmed(), 11, QLatin1Char('0'));
    const QString product = PadLeft(QString::number(IntegerOr(quality, 0)), 2, QLatin1Char('0'));
    qint32 row = -1;
    const qint32 first = FFormat == ofAutoline ? FOrderIndex.Find(NormalisedOrder(order)) : -1;
    // First choice is the row whose columns 20-34 equal the padded order plus the sequence number.
    // Failing that, the first row of the same order with the same two-digit quality is used
    // (quality "7" becomes "07").
    for (qint32 candidate = first; candidate >= 0 && row < 0;
         candidate = FRows[static_cast<size_t>(candidate)].NextOfOrder)
        if (Copy(Entry(candidate), 20, 15) == order + sequenceNo)
            row = candidate;
    for (qint32 candidate = first; candidate >= 0 && row < 0;
         candidate = FRows[static_cast<size_t>(candidate)].NextOfOrder) {
        const QString entry = Entry(candidate);
        if (Copy(entry, 20, 11) == order && Copy(entry, 35, 2) == product)
            row = candidate;
    }
    if (row < 0) {
        // With no matching row, the total is just this dispensing in millilitres.
        booking.TotalMl = std::llround(liter * 1000.0);
        return booking;
    }
    QString entry = Entry(row);
    // Columns 44-50 hold the millilitres dispensed so far. Example: 1500 ml earlier plus 0.25 l
    // now gives a TotalMl of 1750.
    const double earlier = IntegerOr(Copy(entry, 44, 7), 0) / 1000.0;
    booking.Found = true;
    booking.Row = row;
    booking.Previous = entry;
    booking.Field = Copy(entry, 7, 12);
    booking.Ordered = Copy(entry, 37, 7);
    // Rounded, not cut: 1.005 l must not become 1004 ml through the binary fraction.
    booking.TotalMl = std::llround((liter + earlier) * 1000.0);
    // The entry is padded to the full 50 columns. Indexes 34 and 43 are zero-based, i.e. columns
    // 35 (quality) and 44 (dispensed).
    entry = PadRight(entry, 50, QLatin1Char('0'));
    entry.replace(34, 2, product);
    entry.replace(43, 7, PadLeft(QString::number(booking.TotalMl), 7, QLatin1Char('0')));
    ReplaceRow(row, ListBytes(entry));
    return booking;
}

void TOrderList::UndoAutolineBooking(const TAutolineBooking &booking)
{
    // Restores the saved text only if the booked row still exists and is live.
    if (booking.Row >= 0 && booking.Row < static_cast<int>(FRows.size())
        && FRows[static_cast<size_t>(booking.Row)].Length >= 0)
        ReplaceRow(booking.Row, ListBytes(booking.Previous));
}

bool TOrderList::LoadFromFile(const QString &path, const QString &workshop, QString *error)
{
    QFile file(path);
    // A missing file is not an error: nothing is loaded and true comes back.
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        // The path is remembered so MaySave refuses to overwrite a file whose orders never made it
        // into memory.
        FUnreadFile = path;
        if (error)
            *error = file.errorString() + QStringLiteral("; the file is kept as it is and not saved");
        return false;
    }
    const QByteArray workshopBytes = ListBytes(workshop);
    bool allRead = true;
    BeginUpdate();
    // The line count is estimated from the file size, using the entry width plus 2 for CR LF.
    const qsizetype width = FFormat == ofAutoline ? AUTOLINE_WIDTH + 2 : STANDARD_WIDTH + 2;
    Reserve(Count() + file.size() / width + 1);
    TLineReader reader(file);
    QByteArrayView line;
    // Skipped for blank lines. A CSV line keeps fields 1-6 with field 1 put in front again.
    // Example: "x;123;b;c;d;e;f" becomes "123;123;b;c;d;e;f", and missing fields come out empty.
    auto take = [&](QByteArrayView raw) {
        if (IsBlankLatin1(raw))
            return;
        if (FFormat == ofAutolineCsv) {
            const QStringList fields = QString::fromLatin1(raw.data(), raw.size()).split(QLatin1Char(';'));
            QStringList entry;
            for (int i = 1; i < 7; ++i)
                entry.append(fields.value(i));
            entry.prepend(fields.value(1));
            Append(ListBytes(entry.join(QLatin1Char(';'))));
        } else if (MergeLatin1Line(raw, workshopBytes) == mrBadTypeCode) {
            // One broken line must not cost the orders after it.
            if (error && allRead)
                *error = QStringLiteral("line without type code: ") + QString::fromLatin1(LeftOf(raw, 80));
            allRead = false;
        }
    };
    // A last line without a line end comes from TakeRest.
    while (reader.Next(&line))
        take(line);
    take(reader.TakeRest());
    if (reader.Failed()) {
        FUnreadFile = path;
        allRead = false;
        if (error)
            *error = file.errorString() + QStringLiteral("; the file is kept as it is and not saved");
    }
    // One outer update for the whole file: a single Compact and Reset, then the reserve is given
    // back.
    EndUpdate();
    FData.squeeze();
    FRows.shrink_to_fit();
    ShowCount();
    return allRead;
}

bool TOrderList::MaySave(const QString &path, QString *error) const
{
    // Only the one path that failed to load is refused; every other path may be written.
    if (path != FUnreadFile)
        return true;
    const QString text = QStringLiteral("File not saved, it could not be read at start and is kept as it is: ") + path;
    ReportFileError(text);
    if (error)
        *error = text;
    return false;
}

void TOrderList::AppendLines(QByteArray &lines, qint32 &row, qsizetype maxBytes) const
{
    // Whole entries with CR LF are added until maxBytes is reached or passed, so one entry may run
    // over. row resumes where the last call stopped and becomes -1 once the last row is written.
    const qsizetype limit = lines.size() + maxBytes;
    const auto rows = static_cast<qint32>(FRows.size());
    for (; row >= 0 && row < rows && lines.size() < limit; ++row) {
        if (FRows[static_cast<size_t>(row)].Length < 0)
            continue;
        lines.append(EntryBytes(row));
        lines.append("\r\n", 2);
    }
    if (row >= rows)
        row = -1;
}

bool TOrderList::SaveToFile(const QString &path, QString *error) const
{
    // A budget of -1 writes everything in one Step and commits on this thread.
    TOrderListSave save(*this, path);
    const bool ok = save.Step(-1) == TOrderListSave::osDone;
    if (!ok && error)
        *error = save.Error();
    return ok;
}

TOrderListSave::TOrderListSave(const TOrderList &list, const QString &path)
    : FList(list)
    , FPath(path)
{
}

TOrderListSave::~TOrderListSave() = default;

bool TOrderListSave::Restart()
{
    if (!FList.MaySave(FPath, &FError))
        return false;
    // Each restart writes a new file from row 0 and notes the change count it is copying.
    FFile = std::make_unique<TWholeFile>(FPath);
    FRow = 0;
    FChanges = FList.Changes();
    if (!FFile->Open()) {
        FError = FFile->ErrorString();
        return false;
    }
    return true;
}

TOrderListSave::TState TOrderListSave::Step(qint64 budgetMs)
{
    QElapsedTimer clock;
    clock.start();
    // After MAX_RESTARTS the budget is ignored, so a list that changes at every step is still
    // written out in one go.
    auto timeLeft = [&] { return budgetMs < 0 || FRestarts >= MAX_RESTARTS || !clock.hasExpired(budgetMs); };
    // A commit runs on another thread. It is polled without waiting, and its result can be fetched
    // only once, so the caller stops stepping after osDone or osFailed.
    if (FCommit.valid()) {
        if (FCommit.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            return osBusy;
        if (FCommit.get())
            return osDone;
        FError = FFile->ErrorString();
        return osFailed;
    }
    if (FFile && FChanges != FList.Changes())
        ++FRestarts; // the list changed between two steps: written again
    if (!FFile || FChanges != FList.Changes()) {
        if (!Restart())
            return osFailed;
    }
    // In steps, small pieces: each one is written and synced within a step.
    const qsizetype pieceSize = budgetMs < 0 ? PIECE : STEP_PIECE;
    QByteArray piece;
    piece.reserve(pieceSize + 256);
    while (FRow >= 0) {
        if (!timeLeft())
            return osBusy;
        piece.clear();
        FList.AppendLines(piece, FRow, pieceSize);
        if (!FFile->Write(piece)) {
            FError = FFile->ErrorString();
            return osFailed;
        }
        // In steps, each piece goes to the disk before the next is written:
        // with ordered data (ext4) every other file's sync, the database's
        // included, would otherwise wait for all of this file's dirty pages.
        if (budgetMs >= 0)
            FFile->SyncSome(2 * STEP_PIECE);
    }
    // Syncing goes on in STEP_PIECE chunks between budget checks until SyncSome reports everything
    // on disk.
    while (!FFile->SyncSome(STEP_PIECE)) {
        if (!timeLeft())
            return osBusy;
    }
    if (budgetMs >= 0 && FFile->Written() >= ASYNC_COMMIT_BYTES) {
        // The file is complete: the sync and rename of a large one wait for
        // the disk, which must not hold up this thread.
        FCommit = std::async(std::launch::async, [file = FFile.get()] { return file->Commit(); });
        return osBusy;
    }
    if (!FFile->Commit()) {
        FError = FFile->ErrorString();
        return osFailed;
    }
    return osDone;
}

void TOrderList::ShowCount(qint64 importMs)
{
    // Example: "count:1200", or "count:1200/350ms" when an import time is given.
    FCountText = QStringLiteral("count:") + QString::number(Count());
    if (importMs >= 0)
        FCountText += QLatin1Char('/') + QString::number(importMs) + QStringLiteral("ms");
    emit CountTextChanged(FCountText);
}
