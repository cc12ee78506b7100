#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT into a Qt signal on the main thread, so that a
// service manager or Ctrl+C closes the program the orderly way.
class TTerminationSignals : public QObject
{
    Q_OBJECT

public:
    explicit TTerminationSignals(QObject *parent = nullptr);
    ~TTerminationSignals() override;

signals:
    void TerminationRequested(int signalNumber);

private:
    QSocketNotifier *FNotifier = nullptr;
};
