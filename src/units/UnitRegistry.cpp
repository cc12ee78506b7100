/*
 * Holds the known units as a table model of string rows kept sorted by serial number, and saves
 * and loads them as a tab-separated file of percent-encoded fields. Lookups binary-search by
 * serial, and Append inserts at the sorted position with the next free unit number, which accounts
 * for the rows, numbers reserved from damaged lines and an optional callback for the largest
 * stored number. LoadFromFile moves damaged lines to a ".bad" file beside the registry and
 * remembers a file it could not read or could not copy from, and SaveToFile then refuses to
 * overwrite it. Edits emit the model signals and Changed.
 */
#include "UnitRegistry.h"

#include <algorithm>

#include <QFile>
#include <QUrl>

#include "FileWrite.h"

namespace {

// Comparator for lower_bound: compares the serial in the first field by QString ordering.
bool SerialLess(const QStringList &row, const QString &werknummer) { return row.value(0) < werknummer; }

} // namespace

TUnitRegistry::TUnitRegistry(QObject *parent)
    : QAbstractTableModel(parent)
    , FCaptions { QStringLiteral("Gerätenummer"), QStringLiteral("Gerät"), QStringLiteral("ID"),
        QStringLiteral("Quality"), QStringLiteral("Firmware"), QStringLiteral("IP"), QStringLiteral("WLAN"),
        QStringLiteral("Date/Time") }
{
}

int TUnitRegistry::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(FRows.size());
}

int TUnitRegistry::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : COLUMN_COUNT; }

QVariant TUnitRegistry::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    return Cell(index.row(), index.column());
}

QVariant TUnitRegistry::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= FCaptions.size())
        return {};
    return FCaptions.at(section);
}

void TUnitRegistry::SetCaptions(const QStringList &captions)
{
    // A caption list of another length is ignored, which keeps the headers aligned with the
    // columns.
    if (captions.size() != COLUMN_COUNT)
        return;
    FCaptions = captions;
    emit headerDataChanged(Qt::Horizontal, 0, COLUMN_COUNT - 1);
}

QString TUnitRegistry::KindText(int kind)
{
    if (kind == 3)
        return QStringLiteral("Mobidos");
    if (kind == 4)
        return QStringLiteral("VTQ");
    return QStringLiteral("unknown");
}

QString TUnitRegistry::Stamp(const QDateTime &time) { return time.toString(QStringLiteral("dd.MM.yy hh:mm:ss")); }

int TUnitRegistry::InsertPosition(const QString &werknummer) const
{
    // Relies on FRows being sorted by serial, which Append and LoadFromFile keep by inserting
    // here. Example: with rows "A1" and "B2", "B0" gives 1.
    return static_cast<int>(std::lower_bound(FRows.cbegin(), FRows.cend(), werknummer, SerialLess) - FRows.cbegin());
}

int TUnitRegistry::Find(const QString &werknummer) const
{
    const int row = InsertPosition(werknummer);
    // The lower bound is a match only when its serial is equal; otherwise -1.
    return row < FRows.size() && FRows.at(row).value(colGeraetenummer) == werknummer ? row : -1;
}

// value() yields an empty string for a row or column out of range.
QString TUnitRegistry::Cell(int row, int column) const { return FRows.value(row).value(column); }

void TUnitRegistry::SetCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= FRows.size() || column < 0 || column >= COLUMN_COUNT)
        return;
    // The serial number is the sort key and cannot change in place.
    if (column == colGeraetenummer || FRows.at(row).at(column) == text)
        return;
    FRows[row][column] = text;
    emit dataChanged(index(row, column), index(row, column));
    emit Changed();
}

int TUnitRegistry::NextNumber() const
{
    // Example: row IDs 3 and 5 with 9 reserved give 10. An ID that is not a number counts as 0, so
    // a number stays unused while any of these sources still holds it.
    int largest = 0;
    for (const QStringList &row : FRows) {
        bool ok = false;
        const int number = row.value(colID).toInt(&ok);
        largest = std::max(largest, ok ? number : 0);
    }
    for (const int reserved : FReservedNumbers)
        largest = std::max(largest, reserved);
    if (FLargestStored)
        largest = std::max(largest, FLargestStored());
    return largest + 1;
}

int TUnitRegistry::Append(const QString &werknummer, int kind, const QString &firmware, const QString &ip,
    const QString &wlan, const QString &dateTime)
{
    if (Full())
        return -1;
    const int row = InsertPosition(werknummer);
    const QStringList entry { werknummer, KindText(kind), QString::number(NextNumber()), QLatin1String(DEFAULT_QUALITY),
        firmware, ip, wlan, dateTime };
    beginInsertRows(QModelIndex(), row, row);
    FRows.insert(row, entry);
    endInsertRows();
    emit Changed();
    return row;
}

void TUnitRegistry::Remove(int row)
{
    if (row < 0 || row >= FRows.size())
        return;
    beginRemoveRows(QModelIndex(), row, row);
    FRows.removeAt(row);
    endRemoveRows();
    emit Changed();
}

void TUnitRegistry::Clear()
{
    // Reserved numbers are kept and Changed is not emitted.
    beginResetModel();
    FRows.clear();
    endResetModel();
}

QString TUnitRegistry::UnitName(const QString &werknummer) const
{
    const int row = Find(werknummer);
    // An unknown serial yields just "L".
    return QStringLiteral("L") + (row < 0 ? QString() : Cell(row, colID));
}

bool TUnitRegistry::SaveToFile(const QString &fileName) const
{
    if (fileName == FUnreadFile) {
        ReportFileError(
            QStringLiteral("File not saved, it could not be read at start and is kept as it is: ") + fileName);
        return false;
    }
    QByteArray bytes;
    for (const QStringList &row : FRows) {
        QByteArrayList fields;
        for (int c = 0; c < COLUMN_COUNT; ++c)
            fields.append(QUrl::toPercentEncoding(row.value(c)));
        bytes += fields.join('\t') + "\r\n";
    }
    return SaveWholeFile(fileName, bytes);
}

// The unit number of a damaged line, when its third field still is one.
void TUnitRegistry::ReserveNumberOf(const QByteArray &line)
{
    const QByteArrayList fields = line.split('\t');
    bool ok = false;
    const int number = fields.size() > colID ? fields.at(colID).trimmed().toInt(&ok) : 0;
    if (ok && number > 0)
        FReservedNumbers.insert(number);
}

bool TUnitRegistry::LoadFromFile(const QString &fileName, TRegistryLoad *result)
{
    TRegistryLoad load;
    load.BadFile = fileName + QStringLiteral(".bad");
    beginResetModel();
    FRows.clear();
    FReservedNumbers.clear();
    FUnreadFile.clear();
    // Lines kept aside at an earlier start still hold their numbers.
    QSet<QByteArray> keptAside;
    QFile bad(load.BadFile);
    // A missing .bad file is simply skipped; its lines reserve their numbers before the main file
    // is read.
    if (bad.open(QIODevice::ReadOnly)) {
        while (!bad.atEnd()) {
            const QByteArray line = bad.readLine().trimmed();
            ReserveNumberOf(line);
            keptAside.insert(line);
        }
    }
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        // A file that does not exist is not an error and leaves the registry empty; only an
        // existing unreadable file is marked so it is not overwritten.
        if (file.exists()) {
            load.Read = false;
            load.Error = file.errorString();
            FUnreadFile = fileName;
        }
    }
    QByteArray badLines;
    while (file.isOpen() && !file.atEnd()) {
        const QByteArray raw = file.readLine();
        const QByteArray line = raw.trimmed();
        if (line.isEmpty())
            continue;
        const QByteArrayList fields = line.split('\t');
        QStringList row;
        for (const QByteArray &field : fields)
            row.append(QUrl::fromPercentEncoding(field));
        bool numbered = false;
        const int number = row.value(colID).toInt(&numbered);
        // A line of another shape, without serial number or unit number, or
        // a second line of a serial number: kept aside for a person to look at.
        const bool damaged = fields.size() != COLUMN_COUNT || row.at(colGeraetenummer).isEmpty() || !numbered
            || number <= 0 || line.contains('\0') || Find(row.at(colGeraetenummer)) >= 0;
        if (damaged) {
            // The number of a damaged line stays reserved, so a new unit never receives it.
            ReserveNumberOf(line);
            load.DamagedLines.append(QString::fromLatin1(line));
            if (!keptAside.contains(line))
                badLines += line + "\r\n";
            keptAside.insert(line);
            continue;
        }
        FRows.insert(InsertPosition(row.at(colGeraetenummer)), row);
    }
    endResetModel();
    // Without its copy in the .bad file a damaged line would be lost at the next save, so the main
    // file is then protected from saving.
    if (!badLines.isEmpty() && !AppendToFile(load.BadFile, badLines, true, &load.Error))
        // Without its copy the damaged line must stay where it is.
        FUnreadFile = fileName;
    if (result)
        *result = load;
    // Only whether the main file could be read; damaged lines do not make the load fail.
    return load.Read;
}
