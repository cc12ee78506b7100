#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVariant>

#include "XmlJobEnv.h"

class TXmlMonitor;

// Stores one finished dispensing of an XML DMS and reports it with an
// UpdateOrder document. The row is written with "-" or "V" and becomes "T"
// once the DMS confirms the report. Deletes itself when done.
class TXMLUpdateOrder : public QObject
{
    Q_OBJECT

public:
    explicit TXMLUpdateOrder(const TXmlJobEnv &env, QObject *parent = nullptr);
    ~TXMLUpdateOrder() override;

    void StartUpdateOrder(const QString &Adresse, int KMX, int Point, int Status, const QString &Auftrag,
        const QString &Url, const QString &Username, const QString &Passwort, const QString &Quality,
        const QString &Qualityname, const QString &SequenceNo, const QString &Bediener, double Liter,
        const QDateTime &Datum, const QDateTime &Uhrzeit, bool TransferData, bool Debug, bool Test, bool MobidosUnit);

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
    void DatenAktualisieren();
    void Done();

private:
    // Writes the row; false when there is nothing to report (stored before,
    // or the row could not be written).
    bool StoreRecord();
    void Report();
    void OnAnswer(const QString &text);
    void OnFailed(const QString &error);
    void End();

    TXmlJobEnv FEnv;
    TXmlMonitor *FMonitor = nullptr;

    QString FAuftrag, FAuftragWithoutLeadingZero, FQuality, FQualityname, FSequenceNo, FBediener;
    QString FUrl, FAdresse, FWerknummer, FUsername, FPassword, FXmlMark;
    int FKMX = 0, FPoint = 0, FStatus = 0, MobidosID = 0;
    double FLiter = 0.0;
    QDateTime FDatum, FUhrzeit;
    bool FDebug = false, FTest = false, FTransferData = false, FMobidosUnit = false;
    TReport FReport;
    QVariant FRowId;
};
