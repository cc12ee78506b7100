#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include <QByteArray>

// Writes lines to a file descriptor one character at a time, each character
// only after its line time (10 bits at the set baud rate) has passed, as a
// serial line would deliver them. Runs on its own thread so the caller never
// waits; characters keep absolute due times, so a late wake-up does not add
// up over a line.
class TPacedWriter
{
public:
    using TClock = std::chrono::steady_clock;
    // Called on the writer thread after the last character of a line is out.
    using TLineDone = std::function<void(const QByteArray &line, TClock::time_point at)>;

    TPacedWriter(int fd, int baud, TLineDone done);
    ~TPacedWriter();
    TPacedWriter(const TPacedWriter &) = delete;
    TPacedWriter &operator=(const TPacedWriter &) = delete;

    void Write(const QByteArray &line);
    // The time one character takes on the line.
    std::chrono::nanoseconds CharTime() const { return FCharTime; }

private:
    void Run();

    const int FFd;
    const std::chrono::nanoseconds FCharTime;
    TLineDone FDone;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<QByteArray> FQueue;
    bool FStop = false;
    std::thread FThread;
};
