#pragma once

#include <QObject>
#include <QString>

#include "DracarJobEnv.h"
#include "XmlConnection.h"
#include "XmlOrderJob.h" // TRequestSender

class TConnectorMonitor;
struct THttpReply;
struct TDracarCheck;

enum TAction
{
    sNone,
    sRequest,
    sTransact
};

// One DRACAR+ exchange: an order check (CheckOpenOrder) before a release, or
// the transmission (Transact) of one stored dispensing. Runs asynchronously
// on the main thread and deletes itself when done; Ended is emitted in every
// case.
// What one DRACAR+ booking sends: the stored record's ID, its attempt count
// and export mark, its values as the document takes them, the connection in
// effect and the switches.
struct TDracarBookingInput
{
    int Id = 0;
    int Counter = 0;
    QChar Sign;
    QString Ordernumber, Produktname, UserId, Amount;
    QString Url, Username, Pwd;
    bool MechanicNo = false;
    bool Debug = false;
    bool Test = false;
};

class TDracarJob : public QObject
{
    Q_OBJECT

public:
    explicit TDracarJob(const TDracarJobEnv &env, QObject *parent = nullptr);
    ~TDracarJob() override;

    // The address and point characters of a point's request are those the
    // bus reported; without them they follow from the numbers.
    void OrderRequest(const TOrderJobInput &input);
    // Sends the Transact document of one stored record.
    void StartBooking(const TDracarBookingInput &input);

    TAction ActionCode() const { return FActionCode; }

signals:
    void Decided(const TReleaseVerdict &verdict);
    void RecordsChanged();
    void Ended(int id);

private:
    void Execute();
    void Send(const QByteArray &document, const QString &operation);
    void OnReply(const THttpReply &reply);
    void EvaluateCheck(const QByteArray &answer);
    void EvaluateTransact(const QByteArray &answer);
    bool UpdateRecord(const QString &sql, bool withSparepart, const QString &sparepart);
    void Debug(const QString &text, bool line = false);
    void End();

    TDracarJobEnv FEnv;
    TConnectorMonitor *FMonitor = nullptr;
    TAction FActionCode = sNone;
    int FID = 0;
    int FKMX = 0;
    int FPoint = 0;
    int FCounter = 0;
    QChar FAdrChar, FPointChar;
    QString FOrdernumber;
    QString FOrdernumber11;
    QString FPosition;
    QString FProduktname;
    QString FUserId;
    QString FAmount;
    QString FUrl, FUrlUsername, FUrlPwd;
    QString FWerknummer;
    QString FTestXmlRequest;
    TReleaseRequest FRequest;
    QString FAusgabe;
    bool FDebug = false;
    bool FTest = false;
    bool FAuftragsfreigabe = false;
    bool FWithMechanicNumber = false;
    QChar FStatusChar;
    TRequestSender FRequestFrom = _Seriell;
};
