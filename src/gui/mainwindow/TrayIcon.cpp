/*
 * Keeps a main window and an optional tray icon in step. The icon is created only if the desktop
 * reports a tray; FTray stays null otherwise, and every tray action is then skipped. An event
 * filter on the window turns minimising into hiding with a balloon, and a click on the icon
 * restores and raises the window. Starting minimised is handled by a single-shot timer that
 * WindowReady starts.
 */
#include "TrayIcon.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QWidget>

TTrayIcon::TTrayIcon(QWidget *window)
    : QObject(window)
    , FWindow(window)
    , FTimerShowMainForm(new QTimer(this))
{
    FTimerShowMainForm->setInterval(TIMER_SHOW_MAINFORM_MS);
    FTimerShowMainForm->setSingleShot(true);
    // Fires once, TIMER_SHOW_MAINFORM_MS (2000 ms) after WindowReady. It hides the window only if
    // starting minimised is still on and a tray exists to bring it back from.
    connect(FTimerShowMainForm, &QTimer::timeout, this, [this] {
        if (FStartMinimized && Available())
            FWindow->hide();
    });
    connect(FWindow, &QWidget::windowTitleChanged, this, &TTrayIcon::SetToolTip);
    connect(this, &TTrayIcon::Clicked, FWindow, [this] {
        FWindow->showNormal();
        FWindow->raise();
        FWindow->activateWindow();
    });
    FWindow->installEventFilter(this);
    // Without a tray the filter stays installed but Available is false, so minimising never hides
    // the window.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    FTray = new QSystemTrayIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), this);
    connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Both a single click and a double click restore the window.
        if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
            emit Clicked();
    });
    FTray->show();
}

void TTrayIcon::SetToolTip(const QString &text)
{
    if (FTray)
        FTray->setToolTip(text);
}

void TTrayIcon::ShowBalloon(const QString &title, const QString &text)
{
    if (FTray)
        FTray->showMessage(title, text);
}

void TTrayIcon::SetStartMinimized(bool on)
{
    FStartMinimized = on;
    // The tooltip gets the current title at once, not only on the next title change.
    SetToolTip(FWindow->windowTitle());
    if (on)
        ShowBalloon(QString(), FWindow->windowTitle());
}

void TTrayIcon::WindowReady() { FTimerShowMainForm->start(); }

bool TTrayIcon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == FWindow && event->type() == QEvent::WindowStateChange && FWindow->isMinimized() && Available()) {
        ShowBalloon(QString(), FWindow->windowTitle());
        // Hiding is deferred to the next pass of the event loop, so the state change finishes
        // first.
        QTimer::singleShot(0, FWindow, &QWidget::hide);
    }
    return QObject::eventFilter(watched, event);
}
