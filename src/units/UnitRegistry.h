#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QSet>
#include <QStringList>

// What loading "Mobidos.stm" found.
struct TRegistryLoad
{
    bool Read = true; // false: the file exists but could not be read
    QString Error;
    // Lines that did not hold a unit: kept aside in the ".bad" file.
    QStringList DamagedLines;
    QString BadFile;
};

// The known units, one row of eight texts each, sorted as text by the serial
// number. The rows are what the unit tab shows and what "Mobidos.stm" keeps.
// A unit number that was ever in the file is not given to another unit while
// its line is kept aside: the dealer values stored under it belong to that
// unit.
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
    // A workshop has a few dozen units; anything near this is a flood of
    // made-up serial numbers.
    static constexpr int MAX_UNITS = 1000;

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
    bool Full() const { return FRows.size() >= MAX_UNITS; }
    QStringList Row(int row) const { return FRows.value(row); }
    QString Cell(int row, int column) const;
    void SetCell(int row, int column, const QString &text);
    // The largest unit number plus one (non-numbers count 0), above every
    // number of a line kept aside and every number stored records carry.
    int NextNumber() const;
    // The largest unit number that stored data carries (records, dealer
    // rows): a unit whose line was lost still owns it.
    void SetLargestStoredNumber(std::function<int()> largest) { FLargestStored = std::move(largest); }
    // Enters a unit with the next number at its sorted place; returns its
    // row, or -1 when the registry is full.
    int Append(const QString &werknummer, int kind, const QString &firmware, const QString &ip, const QString &wlan,
        const QString &dateTime);
    void Remove(int row);
    void Clear();
    // "L" + unit number; just "L" for an unknown serial number.
    QString UnitName(const QString &werknummer) const;

    // One row per line, the eight fields separated by TAB; fields are
    // percent-encoded so that no text from a unit can break the layout.
    // Refused (false) for a file that exists but could not be read.
    bool SaveToFile(const QString &fileName) const;
    // A missing file leaves the registry empty. Damaged lines are appended to
    // fileName + ".bad"; the numbers found there stay taken.
    bool LoadFromFile(const QString &fileName, TRegistryLoad *result = nullptr);

signals:
    void Changed();

private:
    int InsertPosition(const QString &werknummer) const;
    void ReserveNumberOf(const QByteArray &line);

    QList<QStringList> FRows;
    QStringList FCaptions;
    QSet<int> FReservedNumbers;
    std::function<int()> FLargestStored;
    QString FUnreadFile;
};
