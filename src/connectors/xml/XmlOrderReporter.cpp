#include "XmlOrderReporter.h"

#include "AppContext.h"
#include "CapturedDispensing.h"
#include "MonitorOutput.h"
#include "RetryOrderUpdate.h"
#include "XMLUpdateOrder.h"

TXmlOrderReporter::TXmlOrderReporter(const TXmlJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

void TXmlOrderReporter::XmlOrderUpdate(const TCapturedDispensing &r)
{
    auto *job = new TXMLUpdateOrder(FEnv, this);
    connect(job, &TXMLUpdateOrder::DatenAktualisieren, this, &TXmlOrderReporter::DatenAktualisieren);
    const QDateTime when(r.DispensingDate, r.DispensingTime);
    job->StartUpdateOrder(QString(r.Buchstabe), r.ADR, r.POINT, r.Status, r.Auftrag, FConnection.Url.trimmed(),
        FConnection.Username, FConnection.Password, r.Productnumber, r.Productname, r.SequenceNo, r.Bediener, r.Liter,
        when, when, FTransferData, FEnv.Context.Output().DebugMode(), FTest, false);
}

void TXmlOrderReporter::UnitOrderUpdate(const QString &werknummer, int unitNumber, int status, const QString &auftrag,
    const QString &quality, const QString &qualityname, const QString &sequenceNo, const QString &bediener,
    double liter, const QDateTime &when)
{
    auto *job = new TXMLUpdateOrder(FEnv, this);
    connect(job, &TXMLUpdateOrder::DatenAktualisieren, this, &TXmlOrderReporter::DatenAktualisieren);
    job->StartUpdateOrder(werknummer, unitNumber, 1, status, auftrag, FConnection.Url.trimmed(), FConnection.Username,
        FConnection.Password, quality, qualityname, sequenceNo, bediener, liter, when, when, FTransferData,
        FEnv.Context.Output().DebugMode(), FTest, true);
}

bool TXmlOrderReporter::RetryRow(const QVariant &id, const QString &xmlMark, const QString &ordernumber,
    const QString &sparepart, const QString &country, const QString &region, const QString &dealer,
    const QString &orderItemId, double orderStocks)
{
    if (!TRetryOrderUpdate::CanRetry(FEnv.Software, xmlMark))
        return false;
    auto *job = new TRetryOrderUpdate(FEnv, FEnv.Context.Output().DebugMode(), FTest, this);
    connect(job, &TRetryOrderUpdate::DatenAktualisieren, this, &TXmlOrderReporter::DatenAktualisieren);
    job->StartRetryToUpdateOrder(id.toString(), ordernumber, sparepart, country, region, dealer, orderItemId,
        FConnection.Url.trimmed(), FConnection.Username, FConnection.Password, orderStocks);
    return true;
}
