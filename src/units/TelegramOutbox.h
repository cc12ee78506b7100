#pragma once

#include <functional>

#include <QMutex>
#include <QObject>
#include <QQueue>
#include <QString>

class QThread;
class QTimer;
class TMonitorOutput;
class TTelegramSender;

// Hands the telegrams for the units to a TTelegramSender on a thread of its
// own. Every answer is a TCP connection of its own (the units listen for one
// line per connection); opening, writing and closing them took most of the
// event loop's time per request. The main thread only queues the line.
//
// A burst of answers to one address must not count as connections the unit
// leaves waiting (the per-address limit would give them up): a line to an
// address with a connection under way waits for the next pass of the
// sender's event loop, which sees the connections the system has completed
// meanwhile; each pass sends one line at least. Answers leave in the order
// they were queued.
class TTelegramOutbox : public QObject
{
    Q_OBJECT

public:
    explicit TTelegramOutbox(TMonitorOutput &output, QObject *parent = nullptr);
    // Closes what is still open on the sender's thread, then ends the thread.
    ~TTelegramOutbox() override;
    TTelegramOutbox(const TTelegramOutbox &) = delete;
    TTelegramOutbox &operator=(const TTelegramOutbox &) = delete;

    void Send(const QString &host, quint16 port, const QString &message);
    // Where the sender's limit lines go; called on this object's thread.
    void SetLog(std::function<void(const QString &)> log);
    // Answers given up because a limit was reached, so far.
    int Dropped() const;

private:
    static constexpr int MAX_LINES_PER_PASS = 256;
    struct TLine
    {
        QString Host;
        quint16 Port = 0;
        QString Message;
    };
    // On the sender's thread.
    void SendNext();

    QThread *FThread = nullptr;
    TTelegramSender *FSender = nullptr;
    QTimer *FDrain = nullptr; // lives on the sender's thread
    std::function<void(const QString &)> FLog;
    QMutex FMutex;
    QQueue<TLine> FLines;
};
