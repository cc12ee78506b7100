/*
 * Keeps monitor lines in a string list and tells attached views of each insert, trim or clear
 * through the begin/end notifications Qt requires around every change.
 */
#include "LineListModel.h"

TLineListModel::TLineListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int TLineListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(FLines.size());
}

QVariant TLineListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= FLines.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return FLines.at(index.row());
    return {};
}

void TLineListModel::Append(const QString &line) { AppendLines({ line }); }

void TLineListModel::AppendLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    const int first = static_cast<int>(FLines.size());
    // New lines go after the last row: with 3 lines, appending 2 announces rows 3 to 4.
    beginInsertRows(QModelIndex(), first, first + static_cast<int>(lines.size()) - 1);
    FLines.append(lines);
    endInsertRows();
}

void TLineListModel::Clear()
{
    if (FLines.isEmpty())
        return;
    beginResetModel();
    FLines.clear();
    endResetModel();
}

void TLineListModel::TrimTo(int maxLines)
{
    const int excess = static_cast<int>(FLines.size()) - maxLines;
    if (excess <= 0)
        return;
    // The oldest rows are at the front: 10 lines trimmed to 7 remove rows 0 to 2.
    beginRemoveRows(QModelIndex(), 0, excess - 1);
    FLines.erase(FLines.begin(), FLines.begin() + excess);
    endRemoveRows();
}
