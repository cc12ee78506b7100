/*
 * Presents the query result as a fixed grid whose columns come from COLUMNS rather than from the
 * query: queryChange maps each grid column to the query column of the same name, and Value reads
 * through that map. Double values are shown as locale text, in the grid and through DisplayText in
 * exports. The titles start from the table; the ones with a nonzero Tag can be replaced in order,
 * and the Xml column's title can be switched on or off.
 */
#include "DataViewModel.h"

#include <QLocale>
#include <QSqlRecord>

namespace {

constexpr Qt::Alignment RIGHT = Qt::AlignRight | Qt::AlignVCenter;
constexpr Qt::Alignment CENTRE = Qt::AlignCenter;
constexpr Qt::Alignment LEFT = Qt::AlignLeft | Qt::AlignVCenter;

// The order of these entries fixes the grid column numbers used everywhere else; entries with tag
// 0 keep their table title.
const QList<TDataColumn> COLUMNS = {
    { "Ordernumber", "Auftragsnummer", 5060, RIGHT, 110 },
    { "CostCentre", "Kostenstelle", 5160, RIGHT, 75 },
    { "Productnumber", "Qualität Nr", 5070, CENTRE, 75 },
    { "Productname", "Bezeichnung", 5080, LEFT, 100 },
    { "KMX", "Adr.", 5090, CENTRE, 45 },
    { "POINT", "Zapfpunkt", 5100, CENTRE, 65 },
    { "Usernumber", "Benutzer", 5110, CENTRE, 60 },
    { "Volume", "Abgabe", 5120, LEFT, 65 },
    { "DispensingDate", "Datum", 5130, CENTRE, 85 },
    { "DispensingTime", "Uhrzeit", 5140, CENTRE, 65 },
    { "Xml", "", 0, CENTRE, 30 },
    { "CreateDateTime", "", 0, LEFT, 0 },
    { "SequenceNumber", "", 0, LEFT, 0 },
    { "Sparepart", "", 0, LEFT, 0 },
    { "Country", "", 0, LEFT, 0 },
    { "Region", "", 0, LEFT, 0 },
    { "Dealer", "", 0, LEFT, 0 },
    { "OrderItemID", "", 0, LEFT, 0 },
    { "OrderStocks", "", 0, LEFT, 0 },
};

} // namespace

TDataViewModel::TDataViewModel(QObject *parent)
    : QSqlQueryModel(parent)
{
    for (const TDataColumn &column : COLUMNS)
        FTitles << QString::fromUtf8(column.Title);
}

const QList<TDataColumn> &TDataViewModel::Columns() { return COLUMNS; }

// Nonzero tags in column order, the same order in which SetTitles hands out its titles.
QList<int> TDataViewModel::TitleTags()
{
    QList<int> tags;
    for (const TDataColumn &column : COLUMNS)
        if (column.Tag != 0)
            tags << column.Tag;
    return tags;
}

void TDataViewModel::SetTitles(const QStringList &titles)
{
    int next = 0;
    // Titles go to the tagged columns in order: three titles fill the first three tagged columns,
    // the rest keep theirs, and surplus titles are ignored.
    for (int i = 0; i < COLUMNS.size() && next < titles.size(); ++i)
        if (COLUMNS.at(i).Tag != 0)
            FTitles[i] = titles.at(next++);
    emit headerDataChanged(Qt::Horizontal, 0, static_cast<int>(COLUMNS.size()) - 1);
}

void TDataViewModel::SetXmlTitle(bool on)
{
    FXmlTitle = on;
    emit headerDataChanged(Qt::Horizontal, colXml, colXml);
}

QString TDataViewModel::Title(int column) const
{
    // With the title switched off the Xml column has an empty heading.
    if (column == colXml)
        return FXmlTitle ? QStringLiteral("Xml") : QString();
    return FTitles.value(column);
}

QString TDataViewModel::Field(int column) const
{
    // An out-of-range column gives an empty name, which a title click then rejects.
    return column >= 0 && column < COLUMNS.size() ? QString::fromLatin1(COLUMNS.at(column).Field) : QString();
}

void TDataViewModel::queryChange()
{
    FSourceColumn.clear();
    const QSqlRecord fields = record();
    // A field missing from the query maps to -1, which Value turns into an empty value.
    for (const TDataColumn &column : COLUMNS)
        FSourceColumn << fields.indexOf(QLatin1String(column.Field));
}

int TDataViewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(COLUMNS.size());
}

QVariant TDataViewModel::Value(int row, int column) const
{
    // An unmapped column or an out-of-range row gives an empty value.
    const int source = FSourceColumn.value(column, -1);
    if (source < 0 || row < 0 || row >= rowCount())
        return {};
    // The query has more columns than the grid: address them directly.
    return QSqlQueryModel::data(createIndex(row, source), Qt::DisplayRole);
}

QSqlRecord TDataViewModel::Row(int row) const
{
    // Out of range, the record comes back with its field names but no row's values.
    QSqlRecord fields = record();
    if (row < 0 || row >= rowCount())
        return fields;
    for (int i = 0; i < fields.count(); ++i)
        fields.setValue(i, QSqlQueryModel::data(createIndex(row, i), Qt::DisplayRole));
    return fields;
}

QVariant TDataViewModel::data(const QModelIndex &item, int role) const
{
    if (!item.isValid())
        return {};
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(COLUMNS.value(item.column()).Align);
    if (role != Qt::DisplayRole)
        return {};
    const QVariant value = Value(item.row(), item.column());
    // Only doubles become text here; everything else goes out as the query gave it.
    if (value.typeId() == QMetaType::Double)
        return DisplayText(value);
    return value;
}

QString TDataViewModel::DisplayText(const QVariant &value)
{
    // Numbers follow the regional settings, as everywhere the user reads them.
    if (value.typeId() == QMetaType::Double)
        return QLocale().toString(value.toDouble(), 'g', 15);
    return value.toString();
}

QVariant TDataViewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical headers keep the base class's behaviour.
    if (orientation != Qt::Horizontal)
        return QSqlQueryModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return Title(section);
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(COLUMNS.value(section).Align);
    return {};
}

Qt::ItemFlags TDataViewModel::flags(const QModelIndex &index) const
{
    // Cells can be selected but not edited.
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
