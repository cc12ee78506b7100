#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include "XmlJobEnv.h"

class TConnectorMonitor;

// What one order update reports: the finished dispensing as the job takes it,
// the connection and the switches in effect.
struct TOrderUpdateInput
{
    // A unit: its serial number (its order-item section); a controller: its
    // address character.
    QString Adresse;
    int KMX = 0; // unit number, or the controller's address number
    int Point = 0;
    int Status = 0;
    QString Auftrag; // a unit's order as keyed, a controller's as the telegram had it
    QString Url, Username, Passwort;
    QString Quality, Qualityname, SequenceNo, Bediener;
    double Liter = 0.0;
    QDateTime Datum, Uhrzeit;
    bool TransferData = false;
    bool Debug = false;
    bool Test = false;
    bool MobidosUnit = false;
};

// Stores one finished dispensing of an XML DMS and reports it with an
// UpdateOrder document. The row is written with "-" or "V" and becomes "T"
// once the DMS confirms the report. Deletes itself when done.
class TXmlOrderUpdateJob : public QObject
{
    Q_OBJECT

public:
    explicit TXmlOrderUpdateJob(const TXmlJobEnv &env, QObject *parent = nullptr);
    ~TXmlOrderUpdateJob() override;

    // How the row went: written now, found stored before (nothing is
    // reported), or not written (the error is in error.ini).
    enum TStored
    {
        usWritten,
        usStoredBefore,
        usFailed
    };
    // Writes the row at once; the report to the DMS follows from the event loop.
    TStored StartUpdateOrder(const TOrderUpdateInput &input);

    // The UpdateOrder document: "Update" with the item, or "New" without.
    struct TReport
    {
        QString Option;
        QString Oiid;
        QString CountryCode, Region, Dealer, OrderNo, OrderItemId, SparepartNo;
        double Stocks = 0.0;
    };
    static QByteArray BuildDocument(const TReport &report, const QDateTime &when);
    // Whether the answer confirms the report of this order.
    static bool Confirmed(const QString &answer, const QString &orderNo, QString *error);
    static QString TestAnswer(const TReport &report);

    // The ID of the row this job stored; invalid when it stored none.
    const QVariant &RowId() const { return FRowId; }

signals:
    void RecordsChanged();
    void Done();

private:
    TStored StoreRecord();
    void Report();
    void OnAnswer(const QString &text);
    void OnFailed(const QString &error);
    void End();

    TXmlJobEnv FEnv;
    TConnectorMonitor *FMonitor = nullptr;

    QString FAuftrag, FAuftragWithoutLeadingZero, FQuality, FQualityname, FSequenceNo, FBediener;
    QString FUrl, FAdresse, FWerknummer, FUsername, FPassword, FXmlMark;
    int FKMX = 0, FPoint = 0, FStatus = 0, MobidosID = 0;
    double FLiter = 0.0;
    QDateTime FDatum, FUhrzeit;
    bool FDebug = false, FTest = false, FTransferData = false, FMobidosUnit = false;
    TReport FReport;
    QVariant FRowId;
};
