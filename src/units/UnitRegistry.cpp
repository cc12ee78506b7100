#include "UnitRegistry.h"

#include <algorithm>

#include <QFile>
#include <QSaveFile>
#include <QUrl>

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

int TUnitRegistry::Find(const QString &werknummer) const
{
    for (int i = 0; i < FRows.size(); ++i)
        if (FRows.at(i).value(colGeraetenummer) == werknummer)
            return i;
    return -1;
}

QString TUnitRegistry::Cell(int row, int column) const { return FRows.value(row).value(column); }

void TUnitRegistry::SetCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= FRows.size() || column < 0 || column >= COLUMN_COUNT)
        return;
    FRows[row][column] = text;
    emit dataChanged(index(row, column), index(row, column));
    emit Changed();
}

int TUnitRegistry::NextNumber() const
{
    int largest = 0;
    for (const QStringList &row : FRows) {
        bool ok = false;
        const int number = row.value(colID).toInt(&ok);
        largest = std::max(largest, ok ? number : 0);
    }
    return largest + 1;
}

void TUnitRegistry::Sort()
{
    std::stable_sort(
        FRows.begin(), FRows.end(), [](const QStringList &a, const QStringList &b) { return a.value(0) < b.value(0); });
}

int TUnitRegistry::Append(const QString &werknummer, int kind, const QString &firmware, const QString &ip,
    const QString &wlan, const QString &dateTime)
{
    beginResetModel();
    FRows.append(QStringList { werknummer, KindText(kind), QString::number(NextNumber()),
        QLatin1String(DEFAULT_QUALITY), firmware, ip, wlan, dateTime });
    Sort();
    endResetModel();
    emit Changed();
    return Find(werknummer);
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
    beginResetModel();
    FRows.clear();
    endResetModel();
}

QString TUnitRegistry::UnitName(const QString &werknummer) const
{
    const int row = Find(werknummer);
    return QStringLiteral("L") + (row < 0 ? QString() : Cell(row, colID));
}

bool TUnitRegistry::SaveToFile(const QString &fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QStringList &row : FRows) {
        QByteArrayList fields;
        for (int c = 0; c < COLUMN_COUNT; ++c)
            fields.append(QUrl::toPercentEncoding(row.value(c)));
        file.write(fields.join('\t') + "\r\n");
    }
    return file.commit();
}

bool TUnitRegistry::LoadFromFile(const QString &fileName)
{
    QFile file(fileName);
    beginResetModel();
    FRows.clear();
    bool ok = file.open(QIODevice::ReadOnly);
    while (ok && !file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        if (line.isEmpty())
            continue;
        const QByteArrayList fields = line.split('\t');
        if (fields.size() != COLUMN_COUNT)
            continue; // a damaged line costs that unit only
        QStringList row;
        for (const QByteArray &field : fields)
            row.append(QUrl::fromPercentEncoding(field));
        if (Find(row.at(colGeraetenummer)) < 0)
            FRows.append(row);
    }
    Sort();
    endResetModel();
    return ok;
}
