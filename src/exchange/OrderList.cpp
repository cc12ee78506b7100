#include "OrderList.h"

#include <cmath>

#include <QFile>
#include <QSaveFile>

#include "ExchangeText.h"

namespace {

const QString ENTRY_PREFIX = QStringLiteral("010000");
const QString NO_WORKSHOP = QStringLiteral("0000");

QString BlanksToZeros(QString text)
{
    text.replace(QLatin1Char(' '), QLatin1Char('0'));
    return text;
}

bool AllDigits(QStringView text)
{
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The workshop of a line (columns 3-6) with blanks read as "0".
bool WorkshopMatches(QStringView line, const QString &workshop)
{
    const QStringView field = line.mid(2, 4);
    if (!field.contains(QLatin1Char(' ')))
        return field == workshop || field == NO_WORKSHOP;
    const QString zeros = BlanksToZeros(field.toString());
    return zeros == workshop || zeros == NO_WORKSHOP;
}

} // namespace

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

TOrderList::TOrderList(QObject *parent)
    : QObject(parent)
{
}

void TOrderList::SetFormat(TOrderFormat format)
{
    if (format == FFormat)
        return;
    BeginUpdate();
    FFormat = format;
    FEntries.clear();
    FDeletedCount = 0;
    RebuildIndexes();
    EndUpdate();
}

QStringList TOrderList::Entries() const
{
    QStringList result;
    result.reserve(Count());
    for (const QString &entry : FEntries)
        if (!entry.isNull())
            result.append(entry);
    return result;
}

void TOrderList::BeginUpdate()
{
    if (FUpdateDepth++ == 0)
        emit AboutToReset();
}

void TOrderList::Reserve(qsizetype entries)
{
    FEntries.reserve(entries);
    FPositionIndex.reserve(entries);
    FOrderIndex.reserve(entries);
}

void TOrderList::EndUpdate()
{
    if (FUpdateDepth == 0 || --FUpdateDepth > 0)
        return;
    Compact();
    emit Reset();
}

// Positions 7-21 (Autoline 19-34) hold order number and position: the key a
// type 01 or 02 line is looked up by.
QString TOrderList::PositionKey(const QString &entry) const
{
    switch (FFormat) {
    case ofStandard:
        return Copy(entry, 7, 15);
    case ofAutoline:
        return Copy(entry, 19, 16);
    case ofAutolineCsv:
        break;
    }
    return {};
}

// The order number as the release check asks for it: the 11 characters at
// column 7 (Autoline 20, the last 11 of its 12) with blanks read as "0"; for
// the CSV entries the text before the first ";" without leading zeros.
QString TOrderList::OrderKey(const QString &entry) const
{
    switch (FFormat) {
    case ofStandard:
        return BlanksToZeros(Copy(entry, 7, 11));
    case ofAutoline:
        return BlanksToZeros(Copy(entry, 20, 11));
    case ofAutolineCsv:
        return DeleteLeadingZeros(entry.section(QLatin1Char(';'), 0, 0).trimmed());
    }
    return {};
}

QString TOrderList::NormalisedOrder(const QString &order) const
{
    if (FFormat == ofAutolineCsv)
        return DeleteLeadingZeros(order.trimmed());
    const QString padded = PadLeft(order.trimmed(), 11, QLatin1Char('0'));
    return BlanksToZeros(padded.right(11));
}

void TOrderList::Append(const QString &entry)
{
    const int row = FEntries.size();
    FEntries.append(entry);
    const QString positionKey = PositionKey(entry);
    if (!positionKey.isEmpty())
        FPositionIndex[positionKey].append(row);
    FOrderIndex[OrderKey(entry)].append(row);
}

void TOrderList::RemoveRow(int row)
{
    const QString entry = FEntries.at(row);
    const QString positionKey = PositionKey(entry);
    if (!positionKey.isEmpty()) {
        auto it = FPositionIndex.find(positionKey);
        if (it != FPositionIndex.end()) {
            it->removeOne(row);
            if (it->isEmpty())
                FPositionIndex.erase(it);
        }
    }
    auto it = FOrderIndex.find(OrderKey(entry));
    if (it != FOrderIndex.end()) {
        it->removeOne(row);
        if (it->isEmpty())
            FOrderIndex.erase(it);
    }
    FEntries[row] = QString();
    ++FDeletedCount;
}

// Only for entries whose keys stay the same (a changed quality or quantity).
void TOrderList::ReplaceRow(int row, const QString &entry)
{
    FEntries[row] = entry;
    if (FUpdateDepth == 0)
        emit EntryChanged(row);
}

void TOrderList::Compact()
{
    if (FDeletedCount == 0)
        return;
    FEntries.removeIf([](const QString &entry) { return entry.isNull(); });
    FDeletedCount = 0;
    RebuildIndexes();
}

void TOrderList::RebuildIndexes()
{
    FPositionIndex.clear();
    FOrderIndex.clear();
    const QStringList entries = FEntries;
    FEntries.clear();
    FEntries.reserve(entries.size());
    for (const QString &entry : entries)
        Append(entry);
}

void TOrderList::Clear()
{
    BeginUpdate();
    FEntries.clear();
    FDeletedCount = 0;
    FPositionIndex.clear();
    FOrderIndex.clear();
    EndUpdate();
}

TMergeResult TOrderList::MergeLine(const QString &line, const QString &workshop)
{
    bool ok = false;
    const int typeCode = QStringView(line).left(2).toInt(&ok);
    if (!ok)
        return mrBadTypeCode;
    if (!WorkshopMatches(line, workshop))
        return mrIgnored;
    return MergeFixedLine(typeCode, line);
}

QString TOrderList::EntryOf(const QString &line) const
{
    const bool autoline = FFormat == ofAutoline;
    const int orderStart = autoline ? 19 : 7;
    const int orderWidth = autoline ? 12 : 11;
    const int positionStart = orderStart + orderWidth;
    // The usual standard line already holds every field in its final form
    // (digits only, full width): it is taken over as it stands, which spares
    // the million-line import a dozen temporary strings per line.
    if (!autoline) {
        const QStringView fields = QStringView(line).mid(orderStart - 1, orderWidth + 4 + 2 + 7);
        if (fields.size() == orderWidth + 4 + 2 + 7 && AllDigits(fields)) {
            QString entry;
            entry.reserve(ENTRY_PREFIX.size() + fields.size());
            return entry.append(ENTRY_PREFIX).append(fields);
        }
    }
    // Short lines still give fixed-width fields, so every entry keeps its columns.
    const QString order = PadLeft(Copy(line, orderStart, orderWidth).trimmed(), orderWidth, QLatin1Char('0'));
    const QString position = PadLeft(BlanksToZeros(Copy(line, positionStart, 4)), 4, QLatin1Char('0'));
    const QString quality = PadLeft(BlanksToZeros(Copy(line, positionStart + 4, 2)), 2, QLatin1Char('0'));
    const QString quantityText = Copy(line, positionStart + 6, 7).trimmed();
    // Anything but a count of millilitres reads as 0: a signed value would
    // be stored as "00000-5" and read back as 0 after the next start.
    bool numeric = false;
    qint64 millilitres = quantityText.toLongLong(&numeric);
    if (!numeric || millilitres < 0)
        millilitres = 0;
    const QString quantity = PadLeft(QString::number(millilitres), 7, QLatin1Char('0'));
    if (!autoline)
        return ENTRY_PREFIX + order + position + quality + quantity;

    const QString field = PadRight(Copy(line, 7, 12), 12, QLatin1Char(' '));
    const QString dispensedText = Copy(line, positionStart + 13, 7).trimmed();
    const QString dispensed =
        dispensedText.isEmpty() ? QStringLiteral("0000000") : PadLeft(dispensedText, 7, QLatin1Char('0'));
    return ENTRY_PREFIX + field + order + position + quality + quantity + dispensed;
}

TMergeResult TOrderList::MergeFixedLine(int typeCode, const QString &line)
{
    if (FFormat == ofAutolineCsv)
        return mrIgnored;
    if (typeCode == 3) {
        Clear();
        return mrApplied;
    }
    if (typeCode != 1 && typeCode != 2)
        return mrIgnored;

    const QString entry = EntryOf(line);
    const auto found = FPositionIndex.constFind(PositionKey(entry));
    const int row = found == FPositionIndex.constEnd() ? -1 : found->first();
    if (typeCode == 1) {
        if (row < 0) {
            BeginUpdate();
            Append(entry);
            EndUpdate();
        } else if (FEntries.at(row) != entry) {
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
    Append(entry);
    EndUpdate();
}

bool TOrderList::DeleteOrdernumberPosition(const QString &order, const QString &position)
{
    int row = -1;
    if (FFormat == ofAutolineCsv) {
        // The position is not part of a CSV entry: the first line of the order goes.
        const auto found = FOrderIndex.constFind(NormalisedOrder(order));
        if (found != FOrderIndex.constEnd())
            row = found->first();
    } else {
        const int orderWidth = FFormat == ofAutoline ? 12 : 11;
        const QString key =
            PadLeft(order.trimmed(), orderWidth, QLatin1Char('0')) + PadLeft(position.trimmed(), 4, QLatin1Char('0'));
        const auto found = FPositionIndex.constFind(key);
        if (found != FPositionIndex.constEnd())
            row = found->first();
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
    const auto found = FOrderIndex.constFind(NormalisedOrder(key));
    if (found == FOrderIndex.constEnd())
        return lines;
    for (const int row : *found)
        lines.append(FEntries.at(row));
    return lines;
}

TAutolineBooking TOrderList::BookAutolineDispensing(
    const QString &auftrag, const QString &sequenceNo, const QString &quality, double liter)
{
    TAutolineBooking booking;
    const QString order = PadLeft(auftrag.trimmed(), 11, QLatin1Char('0'));
    const QString product = PadLeft(QString::number(IntegerOr(quality, 0)), 2, QLatin1Char('0'));
    int row = -1;
    const auto found = FOrderIndex.constFind(NormalisedOrder(order));
    if (FFormat == ofAutoline && found != FOrderIndex.constEnd()) {
        for (const int candidate : *found)
            if (Copy(FEntries.at(candidate), 20, 15) == order + sequenceNo) {
                row = candidate;
                break;
            }
        if (row < 0)
            for (const int candidate : *found) {
                const QString &entry = FEntries.at(candidate);
                if (Copy(entry, 20, 11) == order && Copy(entry, 35, 2) == product) {
                    row = candidate;
                    break;
                }
            }
    }
    if (row < 0) {
        booking.TotalMl = std::llround(liter * 1000.0);
        return booking;
    }
    QString entry = FEntries.at(row);
    const double earlier = IntegerOr(Copy(entry, 44, 7), 0) / 1000.0;
    booking.Found = true;
    booking.Row = row;
    booking.Previous = entry;
    booking.Field = Copy(entry, 7, 12);
    booking.Ordered = Copy(entry, 37, 7);
    // Rounded, not cut: 1.005 l must not become 1004 ml through the binary fraction.
    booking.TotalMl = std::llround((liter + earlier) * 1000.0);
    entry = PadRight(entry, 50, QLatin1Char('0'));
    entry.replace(34, 2, product);
    entry.replace(43, 7, PadLeft(QString::number(booking.TotalMl), 7, QLatin1Char('0')));
    ReplaceRow(row, entry);
    return booking;
}

void TOrderList::UndoAutolineBooking(const TAutolineBooking &booking)
{
    if (booking.Row >= 0 && booking.Row < FEntries.size())
        ReplaceRow(booking.Row, booking.Previous);
}

bool TOrderList::LoadFromFile(const QString &path, const QString &workshop, QString *error)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QList<QByteArray> lines = file.readAll().split('\n');
    bool allRead = true;
    BeginUpdate();
    Reserve(FEntries.size() + lines.size());
    for (QByteArray raw : lines) {
        if (raw.endsWith('\r'))
            raw.chop(1);
        const QString line = QString::fromLatin1(raw);
        if (line.trimmed().isEmpty())
            continue;
        if (FFormat == ofAutolineCsv) {
            const QStringList fields = line.split(QLatin1Char(';'));
            QStringList entry;
            for (int i = 1; i < 7; ++i)
                entry.append(fields.value(i));
            entry.prepend(fields.value(1));
            Append(entry.join(QLatin1Char(';')));
        } else if (MergeLine(line, workshop) == mrBadTypeCode) {
            // One broken line must not cost the orders after it.
            if (error && allRead)
                *error = QStringLiteral("line without type code: ") + line;
            allRead = false;
        }
    }
    EndUpdate();
    ShowCount();
    return allRead;
}

bool TOrderList::SaveToFile(const QString &path, QString *error) const
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    // 8-bit text: a character the file cannot hold is written as "?".
    qsizetype size = 0;
    for (const QString &entry : FEntries)
        if (!entry.isNull())
            size += entry.size() + 2;
    QByteArray bytes(size, Qt::Uninitialized);
    char *out = bytes.data();
    for (const QString &entry : FEntries) {
        if (entry.isNull())
            continue;
        for (const QChar c : entry)
            *out++ = c.unicode() < 256 ? static_cast<char>(c.unicode()) : '?';
        *out++ = '\r';
        *out++ = '\n';
    }
    file.write(bytes);
    if (!file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

void TOrderList::ShowCount(qint64 importMs)
{
    FCountText = QStringLiteral("count:") + QString::number(Count());
    if (importMs >= 0)
        FCountText += QLatin1Char('/') + QString::number(importMs) + QStringLiteral("ms");
    emit CountTextChanged(FCountText);
}
