#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The simulator window's log. Lines may come from any thread; they are
// written on the thread that owns the log, and only while the window shows:
// a log of more than MAX_LINES lines is cleared before the next line, and
// every character outside 32..127 becomes a blank.
class TSimulatorLog : public QObject
{
    Q_OBJECT

public:
    static constexpr int MAX_LINES = 200;

    explicit TSimulatorLog(QObject *parent = nullptr);

    // Thread-safe; from another thread it returns once the line is written.
    void AddStatus(const QString &text);
    void SetShowing(bool showing) { FShowing = showing; }
    bool Showing() const { return FShowing; }
    const QStringList &Lines() const { return FLines; }

signals:
    void Cleared();
    void LineAdded(const QString &line);

private:
    void Write(const QString &text);

    QStringList FLines;
    bool FShowing = false;
};
