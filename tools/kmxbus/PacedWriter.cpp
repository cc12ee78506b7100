#include "PacedWriter.h"

#include <algorithm>
#include <unistd.h>

TPacedWriter::TPacedWriter(int fd, int baud, TLineDone done)
    : FFd(fd)
    , FCharTime(std::chrono::nanoseconds(10'000'000'000LL / std::max(1, baud)))
    , FDone(std::move(done))
    , FThread([this] { Run(); })
{
}

TPacedWriter::~TPacedWriter()
{
    {
        std::lock_guard lock(FMutex);
        FStop = true;
        FQueue.clear();
    }
    FWake.notify_all();
    FThread.join();
}

void TPacedWriter::Write(const QByteArray &line)
{
    {
        std::lock_guard lock(FMutex);
        FQueue.push_back(line);
    }
    FWake.notify_one();
}

void TPacedWriter::Run()
{
    // The line is idle from this point on; a character queued later starts
    // when it is queued, one queued behind another waits for it.
    TClock::time_point lineFree = TClock::now();
    for (;;) {
        QByteArray line;
        {
            std::unique_lock lock(FMutex);
            FWake.wait(lock, [this] { return FStop || !FQueue.empty(); });
            if (FStop)
                return;
            line = FQueue.front();
            FQueue.pop_front();
        }
        TClock::time_point due = std::max(lineFree, TClock::now());
        for (const char c : std::as_const(line)) {
            due += FCharTime;
            std::this_thread::sleep_until(due);
            {
                // Stopping drops the rest of the line at once.
                std::lock_guard lock(FMutex);
                if (FStop)
                    return;
            }
            // The pty buffer holds far more than a line; a short write only
            // cuts a telegram, which the reader must survive anyway.
            [[maybe_unused]] const ssize_t n = ::write(FFd, &c, 1);
        }
        lineFree = due;
        if (FDone)
            FDone(line, TClock::now());
    }
}
