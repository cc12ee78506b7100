/*
 * Turns SIGTERM and SIGINT into the Qt signal TerminationRequested through a connected socket
 * pair. The C handler writes the signal number as one byte into one end. A QSocketNotifier on the
 * other end wakes the event loop, and the queued lambda reads the byte and emits it. If the socket
 * pair cannot be created, no handlers are installed and the default behaviour stays.
 */
#include "TerminationSignals.h"

#include <QSocketNotifier>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// The pair is shared at file scope because the C signal handler can reach no object state.
int SignalPipe[2] = { -1, -1 };

// Only async-signal-safe work here: one byte into the pipe.
void OnSignal(int signalNumber)
{
    // Signal numbers such as 15 for SIGTERM and 2 for SIGINT fit in the single byte that is sent.
    const char byte = static_cast<char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(SignalPipe[0], &byte, 1);
}

} // namespace
#endif

TTerminationSignals::TTerminationSignals(QObject *parent)
    : QObject(parent)
{
#ifdef Q_OS_UNIX
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, SignalPipe) != 0)
        return;
    FNotifier = new QSocketNotifier(SignalPipe[1], QSocketNotifier::Read, this);
    // The lambda runs in this object's thread with the event loop. It is the only place where the
    // signal becomes a Qt emission.
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(SignalPipe[1], &byte, 1) == 1)
            emit TerminationRequested(byte);
    });
    struct sigaction action = {};
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls that the signal interrupted, instead of making them fail
    // with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
#endif
}

TTerminationSignals::~TTerminationSignals()
{
#ifdef Q_OS_UNIX
    // Putting back the default dispositions means a later signal ends the process instead of
    // writing to a pair that nobody reads any more.
    signal(SIGTERM, SIG_DFL);
    signal(SIGINT, SIG_DFL);
#endif
}
