#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QDateTime>
#include <QList>
#include <QStringList>

// The release requests of the units that wait for a DMS verdict, at most one
// per unit (keyed by serial number). Status "R" asked, "A" answered, "F"
// dispensing data received.
class TPendingRequests : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum TColumn
    {
        colMobidos = 0,
        colIP,
        colOrdernumber,
        colPosition,
        colQuality,
        colMl,
        colStatus,
        colVerdict,
        colCount,
        colDt,
        COLUMN_COUNT
    };

    explicit TPendingRequests(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    QDateTime Now() const { return FClock(); }

    // Day count since 30.12.1899 with the fraction of the day, and back.
    static double DayNumber(const QDateTime &time);
    static QDateTime FromDayNumber(double days);
    // The "dt" text of now, written with the system's decimal separator.
    QString NowText() const;
    // The "dt" column read back; invalid when it cannot be read.
    QDateTime Stamp(int row) const;

    int Find(const QString &werknummer) const;
    QString Cell(int row, int column) const { return FRows.value(row).value(column); }
    void SetCell(int row, int column, const QString &text);
    int Append(const QStringList &row);
    // Drops F entries older than 3 minutes and all others older than 30
    // minutes; returns how many went.
    int RemoveStale();

private:
    QList<QStringList> FRows;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
