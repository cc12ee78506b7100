/*
 * Runs a call synchronously on the context object's thread, or directly when already on it.
 */
#include "BlockingHandOver.h"

#include <QObject>
#include <QThread>

void BlockingHandOver(QObject *context, const std::function<void()> &call)
{
    if (QThread::currentThread() == context->thread()) {
        call();
        return;
    }
    QMetaObject::invokeMethod(context, call, Qt::BlockingQueuedConnection);
}
