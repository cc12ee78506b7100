#pragma once

#include <functional>

#include <QAbstractTableModel>
#include <QChar>
#include <QDateTime>
#include <QList>
#include <QString>

// One unit's release request while it waits for the DMS verdict.
struct TPendingRequest
{
    QString Werknummer; // the unit's serial number, the key
    QString ClientIp;
    QString Order;
    int Position = 0;
    QString Quality;
    int Millilitres = 0;
    // 'R' asked, 'A' answered, 'F' dispensing data received.
    QChar Status = QLatin1Char('R');
    // 0 none yet, 1 refused, 2 released: what the unit is told.
    int Verdict = 0;
    // How often the unit asked for this order (or sent its data).
    int Count = 1;
    // The last change; the list drops the request some minutes after it.
    QDateTime Asked;
};

// The release requests of the units that wait for a DMS verdict, at most one
// per unit (keyed by serial number), shown as a table on the network page.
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
    // The "dt" text of a time, written with the system's decimal separator.
    static QString DayNumberText(const QDateTime &time);
    // The time of a row's last change as the "dt" column tells it; invalid
    // when the row has none.
    QDateTime Stamp(int row) const;

    int Find(const QString &werknummer) const;
    // The row's request; row must exist.
    const TPendingRequest &At(int row) const { return FRows.at(row); }
    // A column's text as the table shows it; empty for a row that does not exist.
    QString Cell(int row, int column) const;
    // Replaces an existing row and tells the views.
    void Set(int row, const TPendingRequest &request);
    int Append(const TPendingRequest &request);
    // Drops F entries older than 3 minutes and all others older than 30
    // minutes; returns how many went.
    int RemoveStale();

private:
    QList<TPendingRequest> FRows;
    std::function<QDateTime()> FClock = [] { return QDateTime::currentDateTime(); };
};
