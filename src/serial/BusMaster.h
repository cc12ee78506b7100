#pragma once

#include <array>
#include <chrono>
#include <memory>

#include <QObject>
#include <QSerialPort>
#include <QStringList>

#include "BusState.h"
#include "DispensingRecord.h"
#include "ReleaseService.h"
#include "Software.h"

class QTimer;
class TAppContext;
class TKmx2Evaluator;
class TKmx3Evaluator;
class TOrderLookup;
class TOrderRelease;
class TReleaseDecision;
class TBusRecordCapture;
class TDispensingStore;

// The bus master of the KMX controller line: opens the port, polls the
// controllers in turn, sends the queued answers, assembles the received lines
// and hands every valid status telegram to the evaluators.
class TBusMaster : public QObject, public TVerdictSink
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds NETWORK_INTERVAL { 100 };
    static constexpr std::chrono::milliseconds STATUSBAR_INTERVAL { 15000 };
    static constexpr std::chrono::milliseconds AUTOCONNECT_INTERVAL { 10000 };
    // POLLING values: 0..3 online (unanswered polls), 9 offline.
    static constexpr int OFFLINE = 9;

    // connectionName: the QSqlDatabase connection of the dispensing database.
    TBusMaster(TAppContext &context, const QString &connectionName, QObject *parent = nullptr);
    ~TBusMaster() override;

    bool OpenPort(const QString &PortNr, const QString &Baud);
    void ClosePort();
    bool IsPortOpen() const;
    // The connect button: connect and remember it ([COM] Connect/Port/Baudrate)
    // and keep reopening a vanished port; or disconnect for good.
    bool ConnectByUser(const QString &port, const QString &baud);
    // The stored port at the start: connects and keeps reopening it like the
    // button, but writes nothing, the configuration already says so.
    bool ConnectStored(const QString &port, const QString &baud);
    void DisconnectByUser();

    void DataTelegram(const QString &Value, bool Sim);
    // A DMS's verdict for one of the points: the release telegram to the
    // point's controller is queued, the status text shown.
    void ApplyVerdict(const TReleaseVerdict &verdict) override;

    // The device simulator's entry points: one KMX III record or one KMX II
    // point block evaluated as if a controller had reported it. An address or
    // point outside the matrix is refused with an error text, as the telegram
    // dispatch refuses it.
    bool EvaluateKmx3Record(QChar cAdresse, QChar cAbgabestelle, int bAbgabestatus, int bAdresse, int bAbgabestelle,
        const QString &sAuftragsnummer, const QString &sPosition, const QString &sMenge, const QString &sBediener,
        const QString &sDatum, const QString &sZeit, QString *error);
    bool EvaluateKmx2Point(const QString &Telegramm, const QString &Datum, const QString &Zeit, int Status, int Adresse,
        int Zapfstelle, QChar Geraetebuchstabe, QString *error);

    void SetAbgabemengeDivisor(int divisor);
    // [Administration] TVX1000: KMX II quantities in 1/100 l instead of 1/1000 l.
    void SetTarvex1000(bool on);
    int AbgabemengeDivisor() const { return FState.FAbgabemengeDivisor; }
    // 2 (KMX II) or 3 (KMX III) as the controller at adr last answered; 0
    // while it has not answered since the start.
    int ControllerGeneration(int adr) const;
    void SetTransmitToEDP(bool on);
    bool TransmitToEDP() const;
    void SetTarvexSoftware(TSoftware software);
    void SetOrderLookup(TOrderLookup *lookup);
    void SetOrderRequestDispatcher(TReleaseService *dispatcher);
    void SetNetworkTimerEnabled(bool on);
    // Tests shorten the 10 s reconnect period.
    void SetAutoConnectInterval(std::chrono::milliseconds interval);
    bool NetworkConnection() const { return NETWORKCONNECTION; }
    void SetNetworkConnection(bool on) { NETWORKCONNECTION = on; }

    // The database module closed or reopened its connection: statements
    // prepared on the old handle are dropped and prepared again on next use.
    void DatabaseConnectionChanged();
    // A backup or restore needs the bus quiet; Resume polls again only when
    // the bus was polling when it was paused.
    void PausePolling();
    void ResumePolling();
    bool PollingPaused() const { return FPollingPaused; }

    // Writes the online counters to [ONLINE]; done at destruction as well.
    void SaveOnlineState();

    TBusRecordCapture &Capture() const { return *FCapture; }
    // The local release check, shared with the network units.
    const TReleaseDecision &ReleaseDecision() const { return *FDecision; }
    const TBusState &State() const { return FState; }
    int Polling(int adr) const { return POLLING[adr - 1]; }
    // Lines that failed the frame check since the start: line noise now and
    // then; one after another they mean a wrong baud rate or a faulty adapter.
    int RejectedFrames() const { return FRejectedFrames; }
    int PollingInterval() const;
    int TimeoutInterval() const;
    const QString &SendeStr() const { return SENDESTR; }

signals:
    void PortOpened();
    void PortClosed();
    void RecordStored(const TDispensingRecord &record);
    // What the controllers report, for the overview: a status telegram came
    // from adr (generation 2 for "t", 3 for "i"), or adr stopped answering.
    void ControllerOnlineChanged(int adr, int generation, bool online);
    // One point as reported in a status telegram (litres as counted so far).
    void PointReported(int adr, int point, int state, const QString &order, const QString &position, double liter);
    // The controller acknowledged a release answer ("f"): released or refused.
    void ReleaseAcknowledged(int adr, const QString &order, bool released);

private:
    void ReadConfiguration();
    void ComPortActivate();
    void ComPortDeactivate();
    void ComPortReceive();
    void ComPortError(QSerialPort::SerialPortError error);
    void TimerPollingTimer();
    void TimerTimeoutTimer();
    void TimerAutoConnectTimer();
    void NetworkTimerTimer();
    void Poll();
    void SendQueued();
    void SendPayload(const QString &payload);
    void Dispatch(const QString &line);
    void DispatchKmx2(const QString &line, int adr);
    void DispatchKmx3(const QString &line, int adr);
    void Debug(const QString &text);
    void DebugModeOnly(const QString &text);
    QTimer *CreateTimer(std::chrono::milliseconds interval, Qt::TimerType type = Qt::CoarseTimer);

    TAppContext &FContext;
    QSerialPort *ComPort = nullptr;
    TBusState FState;
    std::unique_ptr<TDispensingStore> FStore;
    std::unique_ptr<TReleaseDecision> FDecision;
    std::unique_ptr<TOrderRelease> FRelease;
    TBusRecordCapture *FCapture = nullptr;
    std::unique_ptr<TEvaluationContext> FEvaluation;
    std::unique_ptr<TKmx2Evaluator> FKmx2;
    std::unique_ptr<TKmx3Evaluator> FKmx3;

    QTimer *TimerPolling = nullptr;
    QTimer *TimerTIMEOUT = nullptr;
    QTimer *NetworkTimer = nullptr;
    QTimer *TimerStatusbar = nullptr;
    QTimer *TimerAutoConnectComPort = nullptr;

    int ADR_NUMMER = 0;
    std::array<int, 36> POLLING {};
    std::array<int, 36> FGenerations {};
    QByteArray FDATA;
    QString SENDESTR;
    // The frames sent before SENDESTR: an echo read after the answer timeout
    // already moved on is still ours and no controller's answer.
    QStringList FRecentlySent;
    bool BOOL_PLUG_AND_PLAY = false;
    int INT_INAKTIV = 1;
    int INT_AKTIV = 1;
    int CONNECTIONANZEIGE = 0;
    int FRejectedFrames = 0;
    bool NETWORKCONNECTION = true;
    TSoftware FSoftware = pFile;
    QString FAutoPort;
    QString FAutoBaud;
    bool FPortErrorReported = false;
    bool FPollingPaused = false;
    bool FResumePolling = false;
};
