#pragma once

#include <QWidget>

class QPlainTextEdit;
class QPushButton;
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

private:
    TMonitorView *FTrace;
    QPlainTextEdit *FMatrix;
    QPushButton *FShutdown;
};
