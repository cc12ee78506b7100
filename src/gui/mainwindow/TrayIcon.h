#pragma once

#include <QObject>

class QSystemTrayIcon;
class QTimer;
class QWidget;

// The tray icon of the main window. Minimising hides the window into the
// tray, a click on the icon brings it back, and the icon's hint is the
// window's title. Where the desktop has no tray (offscreen, Xvfb, some Linux
// sessions) it does nothing, so the window never hides itself into it.
class TTrayIcon : public QObject
{
    Q_OBJECT

public:
    static constexpr int TIMER_SHOW_MAINFORM_MS = 2000;

    explicit TTrayIcon(QWidget *window);

    bool Available() const { return FTray != nullptr; }
    void SetToolTip(const QString &text);
    void ShowBalloon(const QString &title, const QString &text);
    // "Programm minimiert starten": announced at once; the window goes into
    // the tray a moment after it is ready.
    void SetStartMinimized(bool on);
    void WindowReady();

signals:
    void Clicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *FWindow = nullptr;
    QSystemTrayIcon *FTray = nullptr;
    QTimer *FTimerShowMainForm = nullptr;
    bool FStartMinimized = false;
};
