#pragma once

#include <atomic>
#include <chrono>
#include <functional>

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QString>

class QTcpSocket;
class QTimer;
class TMonitorOutput;

// Sends one line to a unit over a short TCP connection: connect (given up
// after 2 s), write the line with CR LF, wait 75 ms, close. Every send has its
// own socket on the calling thread; nothing is retried.
//
// A unit that never accepts must not collect a socket per request until the
// process runs out of descriptors: at most MAX_CONNECTING_PER_ADDRESS
// connections wait for one address (a newer answer to the unit replaces the
// oldest, which is given up), at most MAX_CONNECTING wait in all, and at most
// MAX_OPEN are open in all, lingering ones included.
class TTelegramSender : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds CONNECT_TIMEOUT { 2000 };
    static constexpr std::chrono::milliseconds LINGER { 75 };
    static constexpr int MAX_CONNECTING_PER_ADDRESS = 4;
    static constexpr int MAX_CONNECTING = 64;
    static constexpr int MAX_OPEN = 512;
    // A limit that keeps biting is logged at most this often.
    static constexpr std::chrono::milliseconds LIMIT_LOG_INTERVAL { 10000 };

    explicit TTelegramSender(TMonitorOutput &output, QObject *parent = nullptr);
    ~TTelegramSender() override;
    TTelegramSender(const TTelegramSender &) = delete;
    TTelegramSender &operator=(const TTelegramSender &) = delete;

    void Send(const QString &host, quint16 port, const QString &message);
    // Connections still open.
    int Pending() const { return static_cast<int>(FOpen.size()); }
    // Connections still waiting for the unit to accept, in all or to one address.
    int Connecting() const;
    int Connecting(const QString &host) const;
    // Answers given up because a limit was reached.
    // Read from other threads too.
    int Dropped() const { return FDropped.load(); }

    // Where the limit lines go (the application log).
    void SetLog(std::function<void(const QString &)> log) { FLog = std::move(log); }

signals:
    // After the line was written and the connection closed (or given up).
    void Finished(const QString &message, bool written);

private:
    struct TConnection
    {
        QTcpSocket *Socket = nullptr;
        QTimer *Timer = nullptr;
        QString Host;
        QString Message;
        bool Wrote = false;
        bool Done = false;
    };

    void Debug(const QString &text, bool emptyLine = false);
    void Finish(TConnection *connection, bool written);
    // Gives up the oldest waiting connection (to the host, or to any when the
    // host is empty); false when there is none.
    bool DropOldestConnecting(const QString &host);
    void MakeRoomFor(const QString &host);
    void LimitReached(const QString &text);
    static bool IsConnecting(const TConnection *connection);

    TMonitorOutput &FOutput;
    QList<TConnection *> FOpen; // oldest first
    std::atomic<int> FDropped { 0 };
    int FDroppedSinceLog = 0;
    QElapsedTimer FLastLimitLog;
    std::function<void(const QString &)> FLog;
};
