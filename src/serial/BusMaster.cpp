/*
 * Masters a half-duplex serial line of controllers. On each polling tick it either sends the next
 * queued answer or polls the next eligible address. The timeout timer charges a missed answer to
 * ADR_NUMMER and counts POLLING up until the address goes offline. Received bytes are split into
 * lines, our own echoes are dropped, and frames are checked and dispatched by telegram type to the
 * KMX II or KMX III evaluators, which share state through one evaluation context. The online
 * counters persist in [ONLINE], and an auto-connect timer reopens a port once a connect has
 * succeeded.
 */
#include "BusMaster.h"

#include <QTimer>

#include "AppContext.h"
#include "BusRecordCapture.h"
#include "DispensingStore.h"
#include "IniFile.h"
#include "Kmx2Evaluator.h"
#include "Kmx3Evaluator.h"
#include "KmxCodec.h"
#include "Logger.h"
#include "MonitorOutput.h"
#include "OrderRelease.h"
#include "ProtocolLog.h"
#include "ReleaseAnswer.h"
#include "ReleaseDecision.h"
#include "SystemInfo.h"

namespace {

const QString COM = QStringLiteral("COM");
const QString ONLINE = QStringLiteral("ONLINE");
// Status bar panels written through StatusAnzeige: connection state, polled address and release
// text.
constexpr int PANEL_CONNECTION = 1;
constexpr int PANEL_ADDRESS = 2;
constexpr int PANEL_RELEASE = 3;
// The engine's own receive buffer never needs more than a few telegrams; a
// line feed that never comes must not let it grow for months.
constexpr qsizetype MAX_PENDING_BYTES = 4096;
// How many earlier frames of ours are still recognised as a late echo.
constexpr qsizetype RECENT_FRAMES = 4;

// Blanks and every control character go at both ends, not only white space:
// line noise such as STX must not keep our own echo from being recognised.
QString TrimLine(const QByteArray &bytes)
{
    // Bytes up to 0x20 are stripped from both ends, so the CR of "\r\n" and a leading STX both go;
    // a line of control characters only becomes empty.
    qsizetype begin = 0;
    qsizetype end = bytes.size();
    while (begin < end && static_cast<unsigned char>(bytes.at(begin)) <= 0x20)
        ++begin;
    while (end > begin && static_cast<unsigned char>(bytes.at(end - 1)) <= 0x20)
        --end;
    return QString::fromLatin1(bytes.mid(begin, end - begin));
}

// Gives -1 for anything that is not a digit, which callers treat as a malformed field.
int Digit(QChar c) { return c.isDigit() ? c.digitValue() : -1; }

} // namespace

// FRelease takes *FDecision and FCapture takes *FStore, and members are built in declaration
// order, so the header must keep FStore and FDecision declared before them.
TBusMaster::TBusMaster(TAppContext &context, const QString &connectionName, QObject *parent)
    : QObject(parent)
    , FContext(context)
    , ComPort(new QSerialPort(this))
    , FStore(std::make_unique<TDispensingStore>(connectionName))
    , FDecision(std::make_unique<TReleaseDecision>())
    , FRelease(std::make_unique<TOrderRelease>(*FDecision))
    , FCapture(new TBusRecordCapture(context, *FStore, this))
{
    // ReadConfiguration below overwrites both intervals from [COM].
    TimerPolling = CreateTimer(std::chrono::milliseconds(500), Qt::PreciseTimer);
    TimerTIMEOUT = CreateTimer(std::chrono::milliseconds(800), Qt::PreciseTimer);
    NetworkTimer = CreateTimer(NETWORK_INTERVAL);
    TimerStatusbar = CreateTimer(STATUSBAR_INTERVAL);
    TimerAutoConnectComPort = CreateTimer(AUTOCONNECT_INTERVAL);
    connect(TimerPolling, &QTimer::timeout, this, &TBusMaster::TimerPollingTimer);
    connect(TimerTIMEOUT, &QTimer::timeout, this, &TBusMaster::TimerTimeoutTimer);
    connect(NetworkTimer, &QTimer::timeout, this, &TBusMaster::NetworkTimerTimer);
    // Clears the release panel STATUSBAR_INTERVAL after the evaluation context's callback started
    // the timer; stopping itself makes it a one-shot.
    connect(TimerStatusbar, &QTimer::timeout, this, [this] {
        TimerStatusbar->stop();
        FContext.Output().StatusAnzeige(PANEL_RELEASE, QString());
    });
    connect(TimerAutoConnectComPort, &QTimer::timeout, this, &TBusMaster::TimerAutoConnectTimer);

    connect(ComPort, &QSerialPort::readyRead, this, &TBusMaster::ComPortReceive);
    connect(ComPort, &QSerialPort::errorOccurred, this, &TBusMaster::ComPortError);

    connect(FCapture, &TBusRecordCapture::RecordStored, this, &TBusMaster::RecordStored);

    // The release logic reads NETWORKCONNECTION at call time, the value NetworkTimerTimer
    // refreshes while the network timer runs.
    FRelease->SetNetworkConnection([this] { return NETWORKCONNECTION; });
    FDecision->SetAutomasterFile(context.Paths().DirUserData + QStringLiteral("automaster.ini"));
    // FEvaluation must exist before FKmx2 and FKmx3, which keep a reference to it.
    FEvaluation.reset(new TEvaluationContext { FState, FContext, *FRelease, *FStore, *FCapture,
        [this] { return ReadReleaseMode(FContext.Ini()); },
        [this](bool start) {
            if (start)
                TimerStatusbar->start();
            else
                TimerStatusbar->stop();
        },
        [this] { FContext.Output().PrintTMatrix(FState.KMX); } });
    FKmx2 = std::make_unique<TKmx2Evaluator>(*FEvaluation);
    FKmx3 = std::make_unique<TKmx3Evaluator>(*FEvaluation);

    // Runs last because it sets the timer intervals and passes the software setting to FDecision,
    // FRelease and FCapture, all built above.
    ReadConfiguration();
}

TBusMaster::~TBusMaster()
{
    TimerTIMEOUT->stop();
    TimerPolling->stop();
    NetworkTimer->stop();
    if (ComPort->isOpen())
        ComPort->close();
    // The destructor saves the online counters too, so the next start resumes with them.
    SaveOnlineState();
}

QTimer *TBusMaster::CreateTimer(std::chrono::milliseconds interval, Qt::TimerType type)
{
    auto *timer = new QTimer(this);
    timer->setInterval(interval);
    timer->setTimerType(type);
    return timer;
}

void TBusMaster::ReadConfiguration()
{
    const TIniFile ini = FContext.Ini();
    // Without an [ONLINE] section every address starts at 3, online but one missed answer away
    // from offline, so each is tried once. With the section, a missing key reads "9" (OFFLINE) and
    // an unparsable value reads 3.
    const bool known = ini.SectionExists(ONLINE);
    for (int i = 1; i <= ADDRESS_COUNT; ++i) {
        if (!known) {
            POLLING[i - 1] = 3;
            continue;
        }
        const QString text = ini.ReadString(ONLINE, QString::number(i), QStringLiteral("9"));
        bool ok = false;
        const int value = text.trimmed().toInt(&ok);
        POLLING[i - 1] = ok ? value : 3;
    }
    ADR_NUMMER = 0;
    INT_AKTIV = 1;
    INT_INAKTIV = 1;
    const int timeout = std::max(1, ini.ReadInteger(COM, QStringLiteral("Timeout"), 400));
    int polling = std::max(1, ini.ReadInteger(COM, QStringLiteral("Polling"), 500));
    // The poll period must exceed the answer timeout by at least 50 ms. With Timeout 400 and
    // Polling 420, 420 − 50 = 370 < 400, so polling becomes 450; the default 500 stays.
    if (polling - 50 < timeout)
        polling = timeout + 50;
    TimerTIMEOUT->setInterval(timeout);
    TimerPolling->setInterval(polling);
    // Any SumAmount other than exactly "0" switches FSumOldAmount on.
    FState.FSumOldAmount = ini.ReadString(QStringLiteral("ORDER"), QStringLiteral("SumAmount"), QStringLiteral("0"))
        != QStringLiteral("0");
    SetTarvexSoftware(SoftwareFromText(
        ini.ReadString(QStringLiteral("Administration"), QStringLiteral("Software"), QStringLiteral("0"))));
    SetTarvex1000(ini.ReadFlag(QStringLiteral("Administration"), QStringLiteral("TVX1000")));
}

int TBusMaster::PollingInterval() const { return TimerPolling->interval(); }

int TBusMaster::TimeoutInterval() const { return TimerTIMEOUT->interval(); }

void TBusMaster::SaveOnlineState()
{
    const TIniFile ini = FContext.Ini();
    // The section is erased first so addresses that went offline lose their keys and read back as
    // the default "9". Only counters up to 3 are written, and the loop stops at the first failed
    // write.
    bool ok = ini.EraseSection(ONLINE) || !ini.SectionExists(ONLINE);
    for (int i = 1; ok && i <= ADDRESS_COUNT; ++i)
        if (POLLING[i - 1] <= 3)
            ok = ini.WriteString(ONLINE, QString::number(i), QString::number(POLLING[i - 1]));
    // A failure is recorded as a timestamped EXCEPTION entry in the error ini file and is not
    // reported to the caller.
    if (!ok) {
        const TIniFile errors(FContext.Paths().ErrorIniFile());
        errors.WriteString(QStringLiteral("EXCEPTION"),
            QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yy - hh:mm:ss")),
            QStringLiteral("[KMXIII/02] cannot write ") + ini.FileName());
    }
}

// Zero or a negative value falls back to 1000, so the KMX II quantity division never divides by
// zero.
void TBusMaster::SetAbgabemengeDivisor(int divisor) { FState.FAbgabemengeDivisor = divisor > 0 ? divisor : 1000; }

int TBusMaster::ControllerGeneration(int adr) const
{
    // Addresses outside 1..FGenerations.size() give 0, the same as an address that has not
    // answered.
    return adr >= 1 && adr <= static_cast<int>(FGenerations.size()) ? FGenerations[adr - 1] : 0;
}

void TBusMaster::SetTarvex1000(bool on) { SetAbgabemengeDivisor(QuantityDivisor(on)); }

void TBusMaster::SetTarvexSoftware(TSoftware software)
{
    // Kept in FSoftware and passed to all three collaborators so they agree on it.
    FSoftware = software;
    FDecision->SetSoftware(software);
    FRelease->SetSoftware(software);
    FCapture->SetSoftware(software);
}

void TBusMaster::SetOrderLookup(TOrderLookup *lookup)
{
    FDecision->SetOrderLookup(lookup);
    FCapture->SetOrderLookup(lookup);
}

void TBusMaster::SetOrderRequestDispatcher(TReleaseService *dispatcher) { FRelease->SetDispatcher(dispatcher); }

void TBusMaster::SetTransmitToEDP(bool on) { FCapture->SetTransmitToEDP(on); }

bool TBusMaster::TransmitToEDP() const { return FCapture->TransmitToEDP(); }

void TBusMaster::SetNetworkTimerEnabled(bool on)
{
    if (on)
        NetworkTimer->start();
    else
        NetworkTimer->stop();
}

// Called every NETWORK_INTERVAL while the network timer is enabled.
void TBusMaster::NetworkTimerTimer() { NETWORKCONNECTION = IsNetworkAlive(); }

// ---- port -------------------------------------------------------------------

bool TBusMaster::IsPortOpen() const { return ComPort->isOpen(); }

bool TBusMaster::OpenPort(const QString &PortNr, const QString &Baud)
{
    // Cleared first, so a partial line from an earlier connection never joins the first new one.
    FDATA.clear();
    bool ok = false;
    const int baud = Baud.trimmed().toInt(&ok);
    // An invalid baud rate is only logged; the port still opens with whatever baud rate it already
    // had.
    if (!ok || baud <= 0)
        Debug(QStringLiteral("COM open: invalid baud rate [") + Baud + QStringLiteral("]"));
    // An already open port is left as it is and reported as a failure.
    if (ComPort->isOpen())
        return false;
    ComPort->setPortName(PortNr);
    if (ok && baud > 0)
        ComPort->setBaudRate(baud);
    ComPort->setParity(QSerialPort::NoParity);
    if (!ComPort->open(QIODevice::ReadWrite)) {
        Debug(QStringLiteral("COM open: ") + ComPort->errorString());
        // The error is cleared so it does not linger on the closed port.
        ComPort->clearError();
        return false;
    }
    // Pseudo-terminals and some adapters have no modem lines; the port works
    // without them.
    if (!ComPort->setDataTerminalReady(true) || !ComPort->setRequestToSend(true))
        ComPort->clearError();
    // Also discards any error left by the modem-line calls above.
    ComPort->clearError();
    // Lets ComPortError log the next device failure again.
    FPortErrorReported = false;
    ComPortActivate();
    return true;
}

void TBusMaster::ClosePort()
{
    // The timers stop even when the port was already closed, while PortClosed is emitted only if
    // it was open. The auto-connect timer keeps running, so a stored port is reopened on its next
    // tick.
    TimerTIMEOUT->stop();
    TimerPolling->stop();
    if (ComPort->isOpen()) {
        ComPort->close();
        ComPortDeactivate();
    }
    FContext.Output().StatusAnzeige(PANEL_CONNECTION, QStringLiteral("NOT CONNECTED"));
}

bool TBusMaster::ConnectByUser(const QString &port, const QString &baud)
{
    // The [COM] keys are written only after the port has opened.
    if (!ConnectStored(port, baud))
        return false;
    const TIniFile ini = FContext.Ini();
    ini.WriteString(COM, QStringLiteral("Connect"), QStringLiteral("1"));
    ini.WriteString(COM, QStringLiteral("Port"), port);
    ini.WriteString(COM, QStringLiteral("Baudrate"), baud);
    return true;
}

bool TBusMaster::ConnectStored(const QString &port, const QString &baud)
{
    if (!OpenPort(port, baud))
        return false;
    // Remembered only on success, so a first connect that fails leaves nothing for the
    // auto-connect timer.
    FAutoPort = port;
    FAutoBaud = baud;
    TimerAutoConnectComPort->start();
    return true;
}

void TBusMaster::DisconnectByUser()
{
    ClosePort();
    FContext.Ini().WriteString(COM, QStringLiteral("Connect"), QStringLiteral("0"));
    // Stopped here rather than in ClosePort, so only the user's disconnect ends the reconnect
    // attempts.
    TimerAutoConnectComPort->stop();
}

void TBusMaster::SetAutoConnectInterval(std::chrono::milliseconds interval)
{
    TimerAutoConnectComPort->setInterval(interval);
}

void TBusMaster::TimerAutoConnectTimer()
{
    // Each failed attempt logs again through OpenPort.
    if (!ComPort->isOpen() && !FAutoPort.isEmpty())
        OpenPort(FAutoPort, FAutoBaud);
}

void TBusMaster::ComPortActivate()
{
    Debug(QStringLiteral("COM OPEN"));
    // A fresh connection restarts the missed-poll count behind NOT CONNECTED and makes the next
    // poll probe an offline address first, if there is one.
    CONNECTIONANZEIGE = 0;
    BOOL_PLUG_AND_PLAY = true;
    // A port reopened during a pause is polled once the pause ends.
    if (FPollingPaused)
        FResumePolling = true;
    else
        TimerPolling->start();
    emit PortOpened();
}

void TBusMaster::ComPortDeactivate()
{
    TimerTIMEOUT->stop();
    TimerPolling->stop();
    FContext.Output().StatusAnzeige(PANEL_CONNECTION, QString());
    FContext.Output().StatusAnzeige(PANEL_ADDRESS, QString());
    emit PortClosed();
}

void TBusMaster::ComPortError(QSerialPort::SerialPortError error)
{
    // Only resource, read and permission errors act; any other error is left on the port
    // untouched.
    if (error == QSerialPort::NoError)
        return;
    // A vanished device keeps reporting errors in a tight loop: close the
    // port once and let the auto-connect timer reopen it when it is back.
    if (error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::PermissionError) {
        // Logged once per failure episode, because OpenPort clears FPortErrorReported only after
        // the next successful open.
        if (!FPortErrorReported)
            Debug(QStringLiteral("COM error: ") + ComPort->errorString());
        FPortErrorReported = true;
        ComPort->clearError();
        if (ComPort->isOpen()) {
            ComPort->close();
            ComPortDeactivate();
        }
    }
}

void TBusMaster::ComPortReceive()
{
    FDATA.append(ComPort->readAll());
    qsizetype lf;
    while ((lf = FDATA.indexOf('\n')) >= 0) {
        // The line includes the LF, which TrimLine strips together with the CR.
        const QString line = TrimLine(FDATA.left(lf + 1));
        FDATA.remove(0, lf + 1);
        // The half-duplex line returns our own transmission first.
        if (line.isEmpty() || line == SENDESTR || FRecentlySent.contains(line))
            continue;
        // Only a real answer stops the timeout; echoes and blank lines leave it running.
        TimerTIMEOUT->stop();
        DataTelegram(line, false);
    }
    // Checked after splitting, so only an unterminated remainder above 4096 bytes is dropped.
    if (FDATA.size() > MAX_PENDING_BYTES)
        FDATA.clear();
}

// ---- poll/send cycle --------------------------------------------------------

void TBusMaster::PausePolling()
{
    if (FPollingPaused)
        return;
    FPollingPaused = true;
    // The timeout timer counts as active because a poll was awaiting its answer.
    FResumePolling = TimerPolling->isActive() || TimerTIMEOUT->isActive();
    TimerTIMEOUT->stop();
    TimerPolling->stop();
}

void TBusMaster::ResumePolling()
{
    if (!FPollingPaused)
        return;
    FPollingPaused = false;
    // A port that closed during the pause stays quiet even if polling was active before.
    if (FResumePolling && ComPort->isOpen())
        TimerPolling->start();
    FResumePolling = false;
}

void TBusMaster::DatabaseConnectionChanged() { FStore->ResetStatements(); }

void TBusMaster::TimerPollingTimer()
{
    // Stop then start restarts the full interval, so the next tick comes a whole period after this
    // one.
    TimerPolling->stop();
    // Every path that restarts the poll cycle ends here: while paused the bus
    // stays quiet whatever restarted it.
    if (FPollingPaused)
        return;
    TimerPolling->start();
    // Queued answers take priority, and addresses are polled only while the send list is empty.
    if (FState.SENDELISTE.IsEmpty())
        Poll();
    else
        SendQueued();
}

void TBusMaster::Poll()
{
    // Two passes at most: a sweep over the online addresses that finds none
    // is followed by one probe pass; if that finds none either, nothing is
    // eligible and the cycle waits for the next tick instead of spinning.
    for (int pass = 0; pass < 2; ++pass) {
        // Overwritten with the chosen candidate below; if none is found, this advanced value
        // stays.
        ADR_NUMMER = ADR_NUMMER >= ADDRESS_COUNT ? 1 : ADR_NUMMER + 1;
        // Counts polls since the last valid telegram, which DataTelegram resets; from the fourth
        // on, NOT CONNECTED is shown.
        if (++CONNECTIONANZEIGE > 3)
            FContext.Output().StatusAnzeige(PANEL_CONNECTION, QStringLiteral("NOT CONNECTED"));
        int candidate = 0;
        // One offline address is probed per round, starting at INT_INAKTIV and wrapping to 1.
        // Example: with 1 and 5 online, all others offline and INT_INAKTIV at 1, the probe goes to
        // 2 and INT_INAKTIV becomes 3. The next ticks poll 1, then 5. The tick after finds no
        // online address from 6, resets INT_AKTIV and probes 3 in its second pass.
        if (BOOL_PLUG_AND_PLAY) {
            for (int a = INT_INAKTIV; a <= ADDRESS_COUNT; ++a)
                if (POLLING[a - 1] == OFFLINE) {
                    candidate = a;
                    INT_INAKTIV = a + 1;
                    break;
                }
            if (candidate == 0 || INT_INAKTIV > ADDRESS_COUNT)
                INT_INAKTIV = 1;
            BOOL_PLUG_AND_PLAY = false;
        }
        if (candidate == 0) {
            for (int a = std::max(1, INT_AKTIV); a <= ADDRESS_COUNT; ++a)
                if (POLLING[a - 1] <= 3) {
                    candidate = a;
                    INT_AKTIV = a + 1;
                    break;
                }
        }
        if (candidate == 0) {
            INT_AKTIV = 1;
            BOOL_PLUG_AND_PLAY = true;
            continue;
        }
        ADR_NUMMER = candidate;
        // The poll payload is the address character followed by 'T'.
        SendPayload(QString(AddressChar(candidate)) + QLatin1Char('T'));
        return;
    }
}

void TBusMaster::SendQueued()
{
    const QString payload = FState.SENDELISTE.TakeNext();
    // An empty take sends nothing, so no timeout is started this tick.
    if (payload.isEmpty())
        return;
    FContext.ProtocolLog().WriteTelegramLog(payload);
    SendPayload(payload);
}

void TBusMaster::SendPayload(const QString &payload)
{
    TimerTIMEOUT->stop();
    FContext.Output().StatusAnzeige(PANEL_ADDRESS, QStringLiteral("ADR ") + payload.left(1));
    // The outgoing frame moves into FRecentlySent first, newest at the front and at most
    // RECENT_FRAMES kept, so a late echo of it is still dropped.
    if (!SENDESTR.isEmpty()) {
        FRecentlySent.prepend(SENDESTR);
        if (FRecentlySent.size() > RECENT_FRAMES)
            FRecentlySent.removeLast();
    }
    SENDESTR = BuildFrame(payload);
    DebugModeOnly(QStringLiteral(" -> ") + SENDESTR);
    if (ComPort->isOpen()) {
        // A failed or short write is logged only in debug mode, and the send still counts.
        const QByteArray bytes = SENDESTR.toLatin1() + "\r\n";
        if (ComPort->write(bytes) != bytes.size()) {
            DebugModeOnly(QStringLiteral("Exception:") + ComPort->errorString());
            ComPort->clearError();
        }
    }
    // Started even when the port is closed, so a send that never left counts as a missed answer.
    TimerTIMEOUT->start();
}

void TBusMaster::TimerTimeoutTimer()
{
    TimerTIMEOUT->stop();
    // Each missed answer escalates the counter 0→1→2→3; on the fourth the address goes OFFLINE and
    // ControllerOnlineChanged reports it. An address already offline only logs.
    if (ADR_NUMMER >= 1 && ADR_NUMMER <= ADDRESS_COUNT) {
        int &v = POLLING[ADR_NUMMER - 1];
        if (v == OFFLINE) {
            Debug(QStringLiteral("------------------------------------------------------ TIME OUT"));
        } else if (v > 2) {
            Debug(QStringLiteral("-------------------------------------------------- KMX LOST"));
            v = OFFLINE;
            emit ControllerOnlineChanged(ADR_NUMMER, 0, false);
        } else {
            ++v;
        }
    }
    // The next send or poll follows right away instead of waiting another polling interval.
    TimerPollingTimer();
}

// ---- received telegrams -----------------------------------------------------

void TBusMaster::DataTelegram(const QString &Value, bool Sim)
{
    // Stopped while the telegram is evaluated and restarted at the end, so evaluation time does
    // not eat into the next period.
    TimerPolling->stop();
    QString line = Value;
    // Simulated lines skip the frame check and the cutting, and they do not restart the polling
    // timer.
    if (!Sim) {
        if (!CheckFrame(line)) {
            ++FRejectedFrames;
            Debug(QStringLiteral(" ** CRC error ** "));
            Debug(QStringLiteral(" <- ") + line);
            // A rejected frame charges no missed answer: the timeout was already stopped on
            // receipt, so the cycle just waits one polling interval.
            TimerPolling->start();
            return;
        }
        // Noise before the frame on the same line would shift every field.
        const qsizetype start = line.indexOf(QLatin1Char('>'));
        // Keeps everything from '>' through '<' plus the two characters after it.
        line = line.mid(start, line.indexOf(QLatin1Char('<'), start) - start + 3);
    }
    Debug(QStringLiteral(" <- ") + line);
    FContext.Output().StatusAnzeige(PANEL_CONNECTION, QStringLiteral("CONNECTED"));
    CONNECTIONANZEIGE = 0;
    // The address character sits right after '>'; shorter lines have none.
    const int adr = line.size() > 2 ? AddressNumber(line.at(1)) : 0;
    if (adr == 0) {
        Debug(QStringLiteral(" <- ** Telegram error: no address ** "));
    } else {
        ADR_NUMMER = adr;
        // Any valid telegram marks the address online with no missed answers. ADR_NUMMER now
        // points to it, so Dispatch and a later timeout use it.
        POLLING[adr - 1] = 0;
        Dispatch(line);
    }
    if (!Sim)
        TimerPolling->start();
    // Printed after every real or simulated telegram, even one without an address.
    FContext.Output().PrintTMatrix(FState.KMX);
}

void TBusMaster::Dispatch(const QString &line)
{
    const QChar type = line.at(2);
    // Set by DataTelegram to the answering address.
    const int adr = ADR_NUMMER;
    switch (type.unicode()) {
    case u'f':
    case u'l': {
        // The controller answered our release, so every queued entry for its address is dropped.
        FState.SENDELISTE.RemoveAddress(line.at(1));
        FContext.ProtocolLog().WriteTelegramLog(line);
        // ">" a "f" + order(11) + verdict
        if (type == QLatin1Char('f') && line.size() >= 15)
            emit ReleaseAcknowledged(adr, line.mid(3, 11), line.at(14) == QLatin1Char('1'));
        break;
    }
    // The telegram type tells the generation, and the signal goes out before the point evaluation.
    case u't':
        if (adr >= 1 && adr <= ADDRESS_COUNT)
            FGenerations[adr - 1] = 2;
        emit ControllerOnlineChanged(adr, 2, true);
        DispatchKmx2(line, adr);
        FContext.ProtocolLog().WriteTelegramLog(line);
        break;
    case u'i':
        if (adr >= 1 && adr <= ADDRESS_COUNT)
            FGenerations[adr - 1] = 3;
        emit ControllerOnlineChanged(adr, 3, true);
        DispatchKmx3(line, adr);
        FContext.ProtocolLog().WriteTelegramLog(line);
        break;
    default:
        Debug(QStringLiteral(" <- ** Protocol error [") + type + QStringLiteral("] **"));
        break;
    }
}

void TBusMaster::DispatchKmx2(const QString &line, int adr)
{
    // ">" a "t" + 4 blocks of 20 + date 6 + time 4 (a simulated line has no check digits)
    if (line.size() < 93) {
        Debug(QStringLiteral(" <- ** Telegram error: short KMX II telegram ** "));
        return;
    }
    const QChar a = line.at(1);
    const QString datum = line.mid(83, 6);
    const QString zeit = line.mid(89, 4);
    for (int j = 1; j <= 4; ++j) {
        const QString block = line.mid(3 + 20 * (j - 1), 20);
        // A non-digit state skips only this point; the other blocks are still read.
        const int state = Digit(block.at(0));
        if (state < 0) {
            DebugModeOnly(QStringLiteral(" <- ** Telegram Data: state [") + block.at(0) + QStringLiteral("]"));
            continue;
        }
        // order(11) + quantity(5) + operator(3)
        emit PointReported(adr, j, state, block.mid(1, 11), QString(),
            block.mid(12, 5).trimmed().toInt() / static_cast<double>(FState.FAbgabemengeDivisor));
        // An unchanged state is not evaluated again, except state 2, which is evaluated on every
        // telegram.
        if (state == FState.Point(adr, j) && state != 2)
            continue;
        QString error;
        // The 19 characters after the state digit go to the evaluator.
        if (!FKmx2->EvaluateKmx2Point(block.mid(1, 19), datum, zeit, state, adr, j, a, &error))
            DebugModeOnly(QStringLiteral(" <- ** Telegram Data: ") + error);
    }
}

void TBusMaster::DispatchKmx3(const QString &line, int adr)
{
    const QChar a = line.at(1);
    // The record count is one digit at index 3, so 0..9 records of 27 characters follow from index
    // 4, then a date of 6 and a time of 4. For example, n = 2 needs 4 + 54 + 10 = 68 characters.
    const int n = line.size() > 3 ? Digit(line.at(3)) : -1;
    if (n < 0 || line.size() < 4 + 27 * n + 10) {
        Debug(QStringLiteral(" <- ** Error: short KMX III telegram ** "));
        return;
    }
    const QString datum = line.mid(4 + 27 * n, 6);
    const QString zeit = line.mid(10 + 27 * n, 4);
    for (int k = 1; k <= n; ++k) {
        // Each record holds the point, the state, the order (11 from b+2), the position (4 from
        // b+13), the quantity in 1/1000 (6 from b+17) and the operator (4 from b+23).
        const int b = 4 + 27 * (k - 1);
        const QChar pointChar = line.at(b);
        const int point = PointNumber(pointChar);
        const int state = Digit(line.at(b + 1));
        if (point == 0 || state < 0) {
            Debug(QStringLiteral(" <- ** Error: record ") + QString::number(k));
            // A bad record or a failed evaluation ends the telegram; the records before it have
            // already updated their point state.
            return;
        }
        const QString order = line.mid(b + 2, 11);
        const QString position = line.mid(b + 13, 4);
        // State 7 carries a cost centre where the quantity would be.
        emit PointReported(
            adr, point, state, order, position, state == 7 ? 0.0 : line.mid(b + 17, 6).trimmed().toInt() / 1000.0);
        QString error;
        bool ok = true;
        if (state == 7) {
            // The 10 cost-centre characters span the quantity and operator fields. They are saved
            // to qnt.dat, and the record is then evaluated as state 1 with quantity "0" and
            // operator "0001". A failed save is only logged.
            const QString costCentre = line.mid(b + 17, 10);
            TCostCentreFile file(FContext.Paths().DirUserData + QStringLiteral("qnt.dat"));
            if (!file.SaveQnTKostenstelle(order, costCentre, &error))
                FContext.Logger().Warning(QStringLiteral("SaveQnTKostenstelle Error: ") + error);
            error.clear();
            ok = FKmx3->EvaluateKmx3Record(a, pointChar, 1, adr, point, order, position, QStringLiteral("0"),
                QStringLiteral("0001"), datum, zeit, &error);
        } else {
            ok = FKmx3->EvaluateKmx3Record(a, pointChar, state, adr, point, order, position, line.mid(b + 17, 6),
                line.mid(b + 23, 4), datum, zeit, &error);
        }
        if (!ok) {
            Debug(QStringLiteral(" <- ** Error: ") + error);
            return;
        }
        // Stored only after a successful evaluation, and stored as 7 for a cost-centre record even
        // though it was evaluated as state 1.
        FState.Point(adr, point) = state;
    }
}

namespace {

bool InMatrix(int adr, int point, QString *error)
{
    // Fills error only when a pointer is given.
    if (adr >= 1 && adr <= ADDRESS_COUNT && point >= 1 && point <= POINT_COUNT)
        return true;
    if (error)
        *error = QStringLiteral("no address or point [%1][%2]").arg(adr).arg(point);
    return false;
}

} // namespace

bool TBusMaster::EvaluateKmx3Record(QChar cAdresse, QChar cAbgabestelle, int bAbgabestatus, int bAdresse,
    int bAbgabestelle, const QString &sAuftragsnummer, const QString &sPosition, const QString &sMenge,
    const QString &sBediener, const QString &sDatum, const QString &sZeit, QString *error)
{
    if (!InMatrix(bAdresse, bAbgabestelle, error))
        return false;
    const bool ok = FKmx3->EvaluateKmx3Record(cAdresse, cAbgabestelle, bAbgabestatus, bAdresse, bAbgabestelle,
        sAuftragsnummer, sPosition, sMenge, sBediener, sDatum, sZeit, error);
    FContext.Output().PrintTMatrix(FState.KMX);
    return ok;
}

bool TBusMaster::EvaluateKmx2Point(const QString &Telegramm, const QString &Datum, const QString &Zeit, int Status,
    int Adresse, int Zapfstelle, QChar Geraetebuchstabe, QString *error)
{
    if (!InMatrix(Adresse, Zapfstelle, error))
        return false;
    // The same 19-character block length that the telegram dispatch passes.
    if (Telegramm.size() < 19) {
        if (error)
            *error = QStringLiteral("short point block [") + Telegramm + QLatin1Char(']');
        return false;
    }
    const bool ok =
        FKmx2->EvaluateKmx2Point(Telegramm, Datum, Zeit, Status, Adresse, Zapfstelle, Geraetebuchstabe, error);
    // As with the KMX III entry, the matrix is printed whatever the result.
    FContext.Output().PrintTMatrix(FState.KMX);
    return ok;
}

void TBusMaster::ApplyVerdict(const TReleaseVerdict &verdict)
{
    const QString telegram = ReleaseAnswer(verdict);
    // A telegram failing IsReleaseTelegram is logged and not queued, but its status text is still
    // stored and shown below.
    if (IsReleaseTelegram(telegram))
        FState.SENDELISTE.Queue(telegram);
    else
        Debug(QStringLiteral(" ** invalid release entry [") + telegram + QStringLiteral("]"));
    const QString &statusText = verdict.StatusText;
    if (FContext.Output().DebugMode())
        FContext.Output().MonitorStatusAusgabe(statusText.trimmed());
    FState.FStatusAusgabe = statusText;
    FContext.Output().StatusAnzeige(PANEL_RELEASE, statusText);
}

void TBusMaster::Debug(const QString &text) { FContext.ProtocolLog().WriteDebugLog(text); }

void TBusMaster::DebugModeOnly(const QString &text)
{
    // Debug itself always writes; this one writes only in debug mode.
    if (FContext.Output().DebugMode())
        Debug(text);
}
