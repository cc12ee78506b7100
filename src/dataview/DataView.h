#pragma once

#include <QDate>
#include <QObject>
#include <QString>

#include "DataQuery.h"
#include "Software.h"

class QSqlRecord;
class QTimer;
class TDataViewModel;

// The data view's engine: the query of the stored dispensings in automatic or
// date-range mode, the coalesced refresh, sorting and the double-click resend.
class TDataView : public QObject
{
    Q_OBJECT

public:
    static constexpr int REFRESH_DELAY_MS = 1500;
    static constexpr int RANGE_DAYS = 7;

    TDataView(const QString &connectionName, QObject *parent = nullptr);

    TDataViewModel &Model() const { return *FModel; }
    const TDataQuery &Query() const { return FQuery; }
    bool Automatic() const { return FQuery.Automatic(); }
    QDate Start() const { return FStart; }
    QDate Ende() const { return FEnde; }
    bool RefreshPending() const;
    int RowCount() const;
    // Rows of the current query, counted in the database (the model only
    // knows the rows fetched so far).
    int TotalRows() const;
    void SetSoftware(TSoftware software) { FSoftware = software; }
    void SetToday(const QDate &today) { FToday = today; }
    QDate Today() const;
    // How often the query ran (a refresh re-runs it).
    int Reloads() const { return FReloads; }

    // Builds and opens the query; the closing line decides the mode.
    bool OpenDataQuery(const QString &closingLine);

public slots:
    // Asks for a refresh; many requests within 1.5 s give one.
    void Refresh();
    void TimerRefreshDataTimer();
    void SetAutoRefresh(bool on);
    // Either picker changed: the range as it stands, date-range mode.
    void DateTimePickerDataStartChange(const QDate &start, const QDate &ende);
    // The day changed: automatic mode follows it with the last seven days.
    void DayChanged(const QDate &today);
    // The main window's clock: DayChanged once the date moves on.
    void ClockTick(const QDate &today);
    bool DBGridDataTitleClick(int column);
    void ResendRow(int row);
    // The records of a condition of our own within a range (the overview's
    // delivery counts); the next change of range or mode shows all again.
    void ShowFiltered(const QString &condition, const QDate &start, const QDate &ende);

signals:
    void Reloaded();
    void RangeChanged(const QDate &start, const QDate &ende, bool automatic);
    // The records shown are narrowed to a condition, or no longer.
    void FilterChanged(bool filtered);
    // A record the user asked to report to the DMS again.
    void ResendRequested(TSoftware software, const QSqlRecord &record);
    void QueryFailed(const QString &error);

private:
    bool Exec();
    void ResetRange();
    void ClearFilter();

    QString FConnectionName;
    TDataViewModel *FModel = nullptr;
    QTimer *TimerRefreshData = nullptr;
    TDataQuery FQuery;
    QDate FStart;
    QDate FEnde;
    QDate FToday;
    TSoftware FSoftware = pFile;
    int FReloads = 0;
};
