#pragma once

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QStringList>

// The known units, one row of eight texts each, sorted as text by the serial
// number. The rows are what the unit tab shows and what "Mobidos.stm" keeps.
class TUnitRegistry : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn
    {
        colGeraetenummer = 0,
        colGeraet,
        colID,
        colQuality,
        colFirmware,
        colIP,
        colWLAN,
        colDateTime,
        COLUMN_COUNT
    };
    static constexpr const char *DEFAULT_QUALITY = "011";

    explicit TUnitRegistry(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetCaptions(const QStringList &captions);
    static QString KindText(int kind);
    static QString Stamp(const QDateTime &time);

    // Row of a serial number (exact match), -1 when unknown.
    int Find(const QString &werknummer) const;
    QStringList Row(int row) const { return FRows.value(row); }
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString &text);
    // The largest unit number plus one (non-numbers count 0).
    int NextNumber() const;
    // Appends a unit with the next number; returns its row.
    int Append(const QString &werknummer, int kind, const QString &firmware, const QString &ip, const QString &wlan,
        const QString &dateTime);
    void Remove(int row);
    void Clear();
    // "L" + unit number; just "L" for an unknown serial number.
    QString UnitName(const QString &werknummer) const;

    // One row per line, the eight fields separated by TAB; fields are
    // percent-encoded so that no text from a unit can break the layout.
    bool SaveToFile(const QString &fileName) const;
    // A missing or unreadable file leaves the registry empty.
    bool LoadFromFile(const QString &fileName);

signals:
    void Changed();

private:
    void Sort();

    QList<QStringList> FRows;
    QStringList FCaptions;
};
