#include "TelegramOutbox.h"

#include <QThread>
#include <QTimer>

#include "TelegramSender.h"

TTelegramOutbox::TTelegramOutbox(TMonitorOutput &output, QObject *parent)
    : QObject(parent)
    , FThread(new QThread(this))
    , FSender(new TTelegramSender(output))
    , FDrain(new QTimer(FSender))
{
    FThread->setObjectName(QStringLiteral("unit answers"));
    FDrain->setInterval(0);
    QObject::connect(FDrain, &QTimer::timeout, FSender, [this] { SendNext(); });
    FSender->moveToThread(FThread);
    // The log belongs to this thread: the lines travel back.
    FSender->SetLog([this](const QString &text) {
        QMetaObject::invokeMethod(
            this,
            [this, text] {
                if (FLog)
                    FLog(text);
            },
            Qt::QueuedConnection);
    });
    FThread->start();
}

TTelegramOutbox::~TTelegramOutbox()
{
    TTelegramSender *sender = FSender;
    QMetaObject::invokeMethod(
        sender, [sender] { delete sender; }, Qt::BlockingQueuedConnection);
    FThread->quit();
    FThread->wait();
}

void TTelegramOutbox::Send(const QString &host, quint16 port, const QString &message)
{
    bool wasEmpty = false;
    {
        QMutexLocker hold(&FMutex);
        wasEmpty = FLines.isEmpty();
        FLines.enqueue({ host, port, message });
    }
    // Only the first line of a batch wakes the sender's thread, which sends
    // at once; the drain timer takes the passes after it until the queue is
    // empty.
    if (wasEmpty)
        QMetaObject::invokeMethod(
            FSender, [this] { SendNext(); }, Qt::QueuedConnection);
}

void TTelegramOutbox::SendNext()
{
    // Bounded, so that the sockets of this thread are looked at between two
    // batches however long the queue is.
    for (int sent = 0; sent < MAX_LINES_PER_PASS; ++sent) {
        TLine line;
        {
            QMutexLocker hold(&FMutex);
            if (FLines.isEmpty()) {
                FDrain->stop();
                return;
            }
            // One line per pass at least; more only to addresses with no
            // connection under way, which no limit can give up.
            if (sent > 0 && FSender->Connecting(FLines.head().Host) > 0) {
                FDrain->start();
                return;
            }
            line = FLines.dequeue();
        }
        FSender->Send(line.Host, line.Port, line.Message);
    }
    FDrain->start();
}

void TTelegramOutbox::SetLog(std::function<void(const QString &)> log) { FLog = std::move(log); }

int TTelegramOutbox::Dropped() const { return FSender->Dropped(); }
