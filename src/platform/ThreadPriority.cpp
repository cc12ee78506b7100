#include "ThreadPriority.h"

#include <QThread>

#ifdef Q_OS_LINUX
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

void LowerCurrentThreadPriority()
{
#ifdef Q_OS_LINUX
    // On Linux the nice value belongs to the thread: only this one changes.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    if (::setpriority(PRIO_PROCESS, tid, BACKGROUND_NICE) == 0)
        return;
#endif
    QThread::currentThread()->setPriority(QThread::LowPriority);
}
