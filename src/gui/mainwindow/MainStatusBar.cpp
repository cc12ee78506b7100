/*
 * Builds five text panels and a round LED label, and feeds them from the monitor output: status
 * texts go to panels by index and each activity lights the LED. A one-second timer writes the date
 * and time into the last panel and emits the date.
 */
#include "MainStatusBar.h"

#include <QDateTime>
#include <QLabel>
#include <QLocale>
#include <QTimer>

#include "MonitorOutput.h"

TMainStatusBar::TMainStatusBar(TMonitorOutput &output, QWidget *parent)
    : QStatusBar(parent)
    , FLed(new QLabel(this))
    , FTimerTime(new QTimer(this))
    , FTimerLED(new QTimer(this))
{
    for (int i = 0; i < PANELS; ++i) {
        auto *panel = new QLabel(this);
        // Panel 3 is the wide one that stretches; the others keep at least 80 pixels.
        panel->setMinimumWidth(i == 3 ? 300 : 80);
        FPanels.append(panel);
        addWidget(panel, i == 3 ? 1 : 0);
    }
    FLed->setFixedSize(14, 14);
    SetLed(false);
    addPermanentWidget(FLed);

    FTimerTime->setInterval(TIMER_TIME_MS);
    connect(FTimerTime, &QTimer::timeout, this, &TMainStatusBar::ShowClock);
    FTimerLED->setInterval(TIMER_LED_MS);
    FTimerLED->setSingleShot(true);
    connect(FTimerLED, &QTimer::timeout, this, [this] { SetLed(false); });

    connect(&output, &TMonitorOutput::StatusTextChanged, this, &TMainStatusBar::ShowStatusText);
    connect(&output, &TMonitorOutput::ActivityShown, this, [this] {
        SetLed(true);
        // Each activity restarts the 250 ms single-shot timer, so the LED turns red only after a
        // quiet quarter second.
        FTimerLED->start();
    });
}

void TMainStatusBar::SetLed(bool active)
{
    FLed->setStyleSheet(active ? QStringLiteral("background: #00b000; border-radius: 7px;")
                               : QStringLiteral("background: #c00000; border-radius: 7px;"));
}

void TMainStatusBar::ShowStatusText(int panel, const QString &text)
{
    // Out-of-range panel numbers are ignored.
    if (panel >= 0 && panel < FPanels.size())
        FPanels.at(panel)->setText(text);
}

void TMainStatusBar::StartClock()
{
    FTimerTime->start();
    // The timer's first timeout comes a second after start, so the time is shown at once.
    ShowClock();
}

void TMainStatusBar::StopClock() { FTimerTime->stop(); }

void TMainStatusBar::ShowClock()
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    ShowStatusText(CLOCK_PANEL,
        locale.toString(now.date(), QLocale::ShortFormat) + QStringLiteral("   ")
            + locale.toString(now.time(), QLocale::LongFormat));
    emit ClockTicked(now.date());
}
