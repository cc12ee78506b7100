#pragma once

#include <functional>

#include <QObject>

class QTabWidget;
class QWidget;
class TMonitorOutput;

// Debug mode in the window: the diagnostic tabs, the "Debug Settings" page
// and the wider window while it is on.
class TDebugModeView : public QObject
{
    Q_OBJECT

public:
    static constexpr int WIDTH_NORMAL = 830;
    static constexpr int WIDTH_DEBUG = 920;
    static constexpr int WIDTH_DEBUG_UDP = 1024;

    struct TWidgets
    {
        QWidget *Window = nullptr;
        QTabWidget *Pages = nullptr;
        QWidget *StartPage = nullptr;
        QWidget *MonitorPage = nullptr;
        QWidget *NetworkPage = nullptr;
        QWidget *DebugPage = nullptr;
        QTabWidget *Administration = nullptr;
        QWidget *DebugSettingsPage = nullptr;
    };

    TDebugModeView(TMonitorOutput &output, const TWidgets &widgets, QObject *parent = nullptr);

    // Whether UDP is activated and whether [DEBUG] exists in TarvexFile.ini.
    void SetUdpActive(std::function<bool()> active) { FUdpActive = std::move(active); }
    void SetDebugSectionExists(std::function<bool()> exists) { FDebugSectionExists = std::move(exists); }

    // The double-click on the logo.
    void Toggle();
    void ApplyDebugMode(bool on);

signals:
    void LayoutChanged();

private:
    void SetTabVisible(QTabWidget *tabs, QWidget *page, bool visible);

    TMonitorOutput &FOutput;
    TWidgets FWidgets;
    std::function<bool()> FUdpActive;
    std::function<bool()> FDebugSectionExists;
};
