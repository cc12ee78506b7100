#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QTimer;

// Keeps the main program running: once a second it looks for the program of
// the working directory (by its path, so another installation's copy does not
// count) and starts it when it does not run.
class TWatchdog : public QObject
{
    Q_OBJECT

public:
    using TLineWriter = std::function<void(const QString &line)>;

    TWatchdog(const QString &workingDirectory, TLineWriter writeLine, QObject *parent = nullptr);

    const QString &FullProcessName() const { return FFullProcessName; }
    void Start();
    // One round: report and, when the program is not running, start it.
    void CheckOnce();

private:
    QString FFullProcessName;
    // The same path with links resolved, as the process list shows it.
    QString FMatchPath;
    TLineWriter FWriteLine;
    QTimer *FTimer = nullptr;
};
