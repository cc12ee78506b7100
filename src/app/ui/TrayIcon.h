#pragma once

#include <QObject>

class QSystemTrayIcon;

// The tray icon. Where the desktop has no tray (offscreen, Xvfb, some Linux
// sessions) it does nothing, so the window must never hide itself into it.
class TTrayIcon : public QObject
{
    Q_OBJECT

public:
    explicit TTrayIcon(QObject *parent = nullptr);

    bool Available() const { return FTray != nullptr; }
    void SetToolTip(const QString &text);
    void ShowBalloon(const QString &title, const QString &text);

signals:
    void Clicked();

private:
    QSystemTrayIcon *FTray = nullptr;
};
