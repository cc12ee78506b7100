/*
 * Shows a tray icon only when a system tray exists; without one, every method does nothing.
 */
#include "TrayIcon.h"

#include <QApplication>
#include <QStyle>
#include <QSystemTrayIcon>

TTrayIcon::TTrayIcon(QObject *parent)
    : QObject(parent)
{
    // Without a tray FTray stays null, so Available() is false.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    FTray = new QSystemTrayIcon(QApplication::style()->standardIcon(QStyle::SP_ComputerIcon), this);
    connect(FTray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Single and double clicks emit Clicked; other activation reasons are ignored.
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
