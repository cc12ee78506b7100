#pragma once

#include <QObject>
#include <QString>

#include "MaximoJobEnv.h"
#include "XmlConnection.h"
#include "XmlOrderJob.h" // TRequestSender

class TConnectorMonitor;
struct THttpReply;

// One work-order check at Maximo before a release. Runs asynchronously on the
// main thread; the verdict leaves through Decided.
// Without an answer (transport error, HTTP error, unreadable document) no
// verdict is delivered and the requester's own time-out applies. Ended is
// emitted in every case; the job deletes itself afterwards.
class TMaximoOrderJob : public QObject
{
    Q_OBJECT

public:
    explicit TMaximoOrderJob(const TMaximoJobEnv &env, QObject *parent = nullptr);
    ~TMaximoOrderJob() override;

    // The address and point characters of a point's request are those the
    // bus reported; without them they follow from the numbers. siteId names
    // the Maximo site asked.
    void SetRequestData(const TOrderJobInput &input, const QString &siteId);

signals:
    void Decided(const TReleaseVerdict &verdict);
    void Ended();

private:
    void Execute();
    void OnReply(const THttpReply &reply);
    void Evaluate(const QByteArray &answer);
    QString Prefix() const;
    void End();

    TMaximoJobEnv FEnv;
    TConnectorMonitor *FMonitor = nullptr;
    int FKMX = 0;
    int FPoint = 0;
    QChar FAdrChar, FPointChar;
    QString FOrdernumber;
    QString FOrderposition;
    QString FSiteID;
    QString FUnitOrdernumber;
    QString FUrl, FUsername, FPasswort;
    QString FWerknummer;
    bool FDebug = false;
    bool FTest = false;
    bool FAuftragsfreigabe = false;
    QString FDebugMessage;
    TReleaseRequest FRequest;
    TRequestSender FRequestFrom = _Seriell;
};
