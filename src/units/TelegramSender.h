#pragma once

#include <chrono>

#include <QObject>
#include <QString>

class TMonitorOutput;

// Sends one line to a unit over a short TCP connection: connect (given up
// after 2 s), write the line with CR LF, wait 75 ms, close. Every send has its
// own socket on the calling thread; nothing is retried.
class TTelegramSender : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds CONNECT_TIMEOUT { 2000 };
    static constexpr std::chrono::milliseconds LINGER { 75 };

    explicit TTelegramSender(TMonitorOutput &output, QObject *parent = nullptr);

    void Send(const QString &host, quint16 port, const QString &message);
    // Connections still open.
    int Pending() const { return FPending; }

signals:
    // After the line was written and the connection closed (or given up).
    void Finished(const QString &message, bool written);

private:
    void Debug(const QString &text, bool emptyLine = false);

    TMonitorOutput &FOutput;
    int FPending = 0;
};
