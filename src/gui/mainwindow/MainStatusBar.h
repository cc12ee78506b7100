#pragma once

#include <QStatusBar>

class QDate;
class QLabel;
class QTimer;
class TMonitorOutput;

// The main window's status bar: five text panels (the engines' status texts,
// the clock in the last one) and the activity LED, which lights green for a
// moment whenever a monitor shows activity.
class TMainStatusBar : public QStatusBar
{
    Q_OBJECT

public:
    static constexpr int TIMER_TIME_MS = 1000;
    static constexpr int TIMER_LED_MS = 250;
    static constexpr int PANELS = 5;
    static constexpr int CLOCK_PANEL = 4;

    explicit TMainStatusBar(TMonitorOutput &output, QWidget *parent = nullptr);

    void ShowStatusText(int panel, const QString &text);
    // Shows the time at once and then every second.
    void StartClock();
    void StopClock();

signals:
    // Every clock tick, with today's date (the data view's date range follows it).
    void ClockTicked(const QDate &today);

private:
    void ShowClock();
    void SetLed(bool active);

    QList<QLabel *> FPanels;
    QLabel *FLed = nullptr;
    QTimer *FTimerTime = nullptr;
    QTimer *FTimerLED = nullptr;
};
