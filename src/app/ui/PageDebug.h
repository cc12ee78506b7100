#pragma once

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;
class TMonitorOutput;
class TMonitorView;

// The Debug tab: the serial engine's trace, the controller state matrix and
// the "Shutdown" button that restarts the program at once.
class TPageDebug : public QWidget
{
    Q_OBJECT

public:
    TPageDebug(TMonitorOutput &output, QWidget *parent = nullptr);

    TMonitorView *Trace() const { return FTrace; }
    QPushButton *ShutdownButton() const { return FShutdown; }
    QPushButton *StopStartButton() const { return FStopStart; }
    QPushButton *SendButton() const { return FSend; }
    QLineEdit *EditDebugTelegram() const { return FEditDebugTelegram; }
    // The field-by-field reading of a trace line, shown as a hint when the
    // trace stands still (debug mode off, auto scrolling off).
    QString HintFor(int row) const;
    // A panel of tools below the trace (the simulator's controls).
    void AddToolPanel(QWidget *panel);

signals:
    // "Send": the telegram text of the edit with ">" in front.
    void SendTelegramRequested(const QString &telegram);

private:
    void ShowHint(int row);

    TMonitorOutput &FOutput;
    QPushButton *FStopStart = nullptr;
    QLineEdit *FEditDebugTelegram = nullptr;
    QPushButton *FSend = nullptr;
    TMonitorView *FTrace = nullptr;
    QPlainTextEdit *FMatrix = nullptr;
    QPushButton *FShutdown = nullptr;
    QVBoxLayout *FLeft = nullptr;
};
