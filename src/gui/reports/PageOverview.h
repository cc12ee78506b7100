#pragma once

#include <functional>

#include <QDateTime>
#include <QMap>
#include <QWidget>

#include "DeliveryCounts.h"

class QGridLayout;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;
class QTimer;
class QVBoxLayout;
class TOverviewState;
class TReports;
struct TStockResult;
struct TTodaySummary;

// The Overview tab: controllers and their points, LAN units, the delivery of
// the records to the DMS, today's dispensings and the stock. A thin view: it
// shows what TOverviewState and TReports report and asks TReports to refresh.
class TPageOverview : public QWidget
{
    Q_OBJECT

public:
    using TTextSource = std::function<QString(int number)>;

    TPageOverview(TOverviewState &state, TReports &reports, QWidget *parent = nullptr);

    // Texts looked up by number (state words, column titles); without one
    // the German defaults stay.
    void SetTextSource(TTextSource source);
    // The connected system's name and its last exchange, as the connector
    // reports them.
    void SetDmsHealth(
        const QString &system, const QDateTime &lastSuccess, const QString &lastError, const QDateTime &lastErrorTime);

    QWidget *ControllerTiles() const { return FTiles; }
    QTableWidget *Units() const { return FUnits; }
    QTableWidget *Today() const { return FToday; }
    QTableWidget *LastDispensings() const { return FLast; }
    QPushButton *CountButton(TDeliveryState state, bool today) const;
    QPushButton *ResendButton() const { return FResend; }
    QProgressBar *StockBar(const QString &product) const { return FStockBars.value(product); }
    QLabel *TodayTotals() const { return FTodayTotals; }

public slots:
    void Retranslate();
    void ShowControllers();
    void ShowUnits();
    void ShowDeliveryCounts(const TDeliveryCounts &counts);
    void ShowToday(const TTodaySummary &summary);
    void ShowStock(const TStockResult &stock);

signals:
    // A count was clicked: the Transact tab shows those records.
    void ShowRecordsRequested(TDeliveryState state, bool todayOnly);
    void ResendRequested();

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString Text(int number, const char *german) const;
    QString PhaseText(int phase) const;
    void BuildLayout();

    TOverviewState &FState;
    TReports &FReports;
    TTextSource FText;
    TDeliveryCounts FCounts;
    QWidget *FTiles = nullptr;
    QGridLayout *FTileLayout = nullptr;
    QTableWidget *FUnits = nullptr;
    QLabel *FSystem = nullptr;
    QLabel *FHealth = nullptr;
    QGridLayout *FCountLayout = nullptr;
    QMap<int, QPushButton *> FCountButtons; // state * 2 + today
    QMap<int, QLabel *> FCountLabels; // by state
    QPushButton *FResend = nullptr;
    QLabel *FTodayTotals = nullptr;
    QTableWidget *FToday = nullptr;
    QTableWidget *FLast = nullptr;
    QVBoxLayout *FStockLayout = nullptr;
    QMap<QString, QProgressBar *> FStockBars;
    QList<QWidget *> FStockRows;
    QTimer *FSinceTimer = nullptr;
};
