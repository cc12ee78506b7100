#pragma once

#include <QAbstractListModel>
#include <QStringList>

// A monitor list: lines fed by signals, shown by a list view. The length rule
// is the owner's; the model only appends, clears and tells.
class TLineListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    explicit TLineListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    void Append(const QString &line);
    void AppendLines(const QStringList &lines);
    void Clear();
    // Drops the oldest lines until at most maxLines remain.
    void TrimTo(int maxLines);
    const QStringList &Lines() const { return FLines; }
    QString Text() const { return FLines.join(QLatin1Char('\n')); }
    int Count() const { return static_cast<int>(FLines.size()); }

private:
    QStringList FLines;
};
