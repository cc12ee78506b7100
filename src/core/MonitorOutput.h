#pragma once

#include <array>
#include <atomic>
#include <functional>

#include <QDateTime>
#include <QObject>
#include <QStringList>

class TLineListModel;

// Rows x points of the serial engine's state matrix as PrintTMatrix shows it.
using TMatrixRows = std::array<std::array<int, 10>, 36>;

// The window's output operations, owned by no window: engines write here and
// the tab pages show the models and follow the signals. The debug flag lives
// here too because it gates what the engines may print.
class TMonitorOutput : public QObject
{
    Q_OBJECT

public:
    // The monitor and network lists are emptied once they hold this many lines.
    static constexpr int MONITOR_LINE_LIMIT = 2000;
    // The debug list had no limit of its own; it still must not
    // grow without end in a program that runs for months.
    static constexpr int DEBUG_LINE_LIMIT = 50000;

    explicit TMonitorOutput(QObject *parent = nullptr);

    TLineListModel *DebugModel() const { return FDebug; }
    TLineListModel *NetworkModel() const { return FNetwork; }
    TLineListModel *StatusModel() const { return FStatus; }
    TLineListModel *XmlModel() const { return FXml; }

    bool DebugMode() const { return FDebugMode; }
    void SetDebugMode(bool on);
    // The Debug tab's "stop"/"start": the traffic list takes no lines while
    // stopped; debug mode and the other monitors go on.
    bool TrafficStopped() const { return FTrafficStopped; }
    void SetTrafficStopped(bool stopped);

    void DebugAnzeige(const QString &text);
    void NetworkDebug(const QString &text, bool drawLine = false, bool emptyLine = false);
    void MonitorStatusAusgabe(const QString &text);
    void StatusAnzeige(int panel, const QString &text);
    void PrintTMatrix(const TMatrixRows &matrix);
    void XmlDebugMessage(const QString &text);
    // Lights the activity lamp; the view turns it back after 250 ms.
    void ShowActivity();

    static QStringList MatrixLines(const TMatrixRows &matrix);

    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }

signals:
    void StatusTextChanged(int panel, const QString &text);
    void MatrixPrinted(const QStringList &lines);
    void DebugModeChanged(bool on);
    void TrafficStoppedChanged(bool stopped);
    void ActivityShown();

private:
    QString Stamp(const QString &format) const;

    TLineListModel *FDebug = nullptr;
    TLineListModel *FNetwork = nullptr;
    TLineListModel *FStatus = nullptr;
    TLineListModel *FXml = nullptr;
    // Read by the unit answer thread too.
    std::atomic<bool> FDebugMode { false };
    bool FTrafficStopped = false;
    std::function<QDateTime()> FClock;
};
