#pragma once

#include <QWidget>

class QCheckBox;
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
    // "Hint Text": a click on a trace line shows its field-by-field reading
    // while the box is ticked and the trace stands still (auto scrolling off).
    QCheckBox *HintTextBox() const { return FHintText; }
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
    QCheckBox *FHintText = nullptr;
    QPlainTextEdit *FMatrix = nullptr;
    QPushButton *FShutdown = nullptr;
    QVBoxLayout *FLeft = nullptr;
};
