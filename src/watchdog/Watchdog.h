#pragma once

#include <functional>

#include <QObject>
#include <QString>

class QTimer;

// Keeps the main program running: once a second it looks for a process of
// that name and starts the program from the working directory when none runs.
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
    TLineWriter FWriteLine;
    QTimer *FTimer;
};
