#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QStringList>

#include "KmxController.h"

class QSocketNotifier;
class TPacedWriter;

// A controller bus on a pseudo-terminal: the engine opens SlavePath() as its
// serial port, the bus reads the master side, echoes every line the engine
// sends (as a half-duplex RS-485 line does) and answers as the configured
// controllers would. Runs on the thread that owns it, driven by a socket
// notifier; nothing blocks.
class TKmxBus : public QObject
{
    Q_OBJECT

public:
    explicit TKmxBus(QObject *parent = nullptr);
    ~TKmxBus() override;

    bool Open();
    void Close();
    bool IsOpen() const { return FMaster >= 0; }
    const QString &SlavePath() const { return FSlavePath; }
    const QString &ErrorText() const { return FErrorText; }

    TKmxController &AddController(QChar address, TKmxGeneration generation);
    TKmxController *Controller(QChar address);
    QList<QChar> Addresses() const { return FControllers.keys(); }
    // Sets one point's state and fields; for KMX III the point becomes part of
    // the record list.
    void SetPoint(QChar address, int point, const TKmxPoint &state);

    void SetEcho(bool on) { FEcho = on; }
    // Line noise put in front of every echo (the engine must still know its own line).
    void SetEchoPrefix(const QByteArray &prefix) { FEchoPrefix = prefix; }
    // Each echo arrives only after the master's next line, as a slow adapter
    // may deliver it after the answer timeout.
    void SetEchoLate(bool on) { FEchoLate = on; }
    // Simulated line time: every character the bus sends (echoes and answers)
    // goes out only after 10 bits at this baud rate, on a writer thread, and
    // LineWritten reports each finished line. 0 (the default) writes at once.
    void SetLineTime(int baud);
    // Controllers whose clock runs: every status answer carries this clock's
    // date and time instead of the controller's fixed Date and Time (the
    // demonstration's records then count as today's).
    void SetClock(std::function<QDateTime()> clock) { FClock = std::move(clock); }
    // Writes bytes as they are, for garbage and split-telegram tests.
    void InjectRaw(const QByteArray &bytes);

    // A frame as the controllers build it: ">" + payload + "<" + two
    // uppercase hex digits of the 8-bit sum of every character from ">" to
    // "<". The bus frames and checks by this rule of its own, not by the
    // master's codec, so a fault in that codec shows on the line.
    static QString Frame(const QString &payload);
    static bool FrameValid(const QString &line);

    // Every valid telegram payload the master sent, in order.
    const QStringList &Received() const { return FReceived; }
    // Every line from the master whose frame or check digits were wrong.
    const QStringList &BadFrames() const { return FBadFrames; }
    int CountReceived(const QString &prefix) const;
    void ClearReceived() { FReceived.clear(); }

signals:
    void TelegramReceived(const QString &payload);
    void AnswerSent(const QString &payload);
    // The master sent a line whose frame or check digits were wrong.
    void BadFrameReceived(const QString &line);
    // With line time only: the last character of line left the bus at
    // steadyNs (std::chrono::steady_clock, nanoseconds). Emitted on the
    // writer thread.
    void LineWritten(const QByteArray &line, qint64 steadyNs);

private:
    void ReadMaster();
    void HandleLine(const QString &line);
    void Answer(TKmxController &controller, const QString &payload);
    void HandleRelease(TKmxController &controller, const QString &payload);
    void HandleFinish(TKmxController &controller, const QString &payload);
    void WriteLine(const QByteArray &line);
    void StartWriter();

    int FMaster = -1;
    int FSlave = -1;
    QString FSlavePath;
    QString FErrorText;
    QSocketNotifier *FNotifier = nullptr;
    QByteArray FBuffer;
    bool FEcho = true;
    QByteArray FEchoPrefix;
    bool FEchoLate = false;
    QByteArray FHeldEcho;
    int FLineBaud = 0;
    std::unique_ptr<TPacedWriter> FWriter;
    QMap<QChar, TKmxController> FControllers;
    QStringList FReceived;
    QStringList FBadFrames;
    std::function<QDateTime()> FClock;
};
