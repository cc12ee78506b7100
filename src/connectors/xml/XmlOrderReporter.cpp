#include "XmlOrderReporter.h"

#include "AppContext.h"
#include "DispensingRecord.h"
#include "MonitorOutput.h"
#include "RetryOrderUpdate.h"
#include "XMLUpdateOrder.h"
#include "XmlDispensingStore.h"

TXmlOrderReporter::TXmlOrderReporter(const TXmlJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

template <typename TJob> void TXmlOrderReporter::Track(qlonglong id, TJob *job)
{
    FUnderWay.insert(id);
    // Each job ends once, answered or not.
    connect(job, &TJob::Done, this, [this, id] { FUnderWay.remove(id); });
}

void TXmlOrderReporter::XmlOrderUpdate(const TDispensingRecord &r)
{
    auto *job = new TXMLUpdateOrder(FEnv, this);
    connect(job, &TXMLUpdateOrder::DatenAktualisieren, this, &TXmlOrderReporter::DatenAktualisieren);
    const QDateTime when(r.DispensingDate, r.DispensingTime);
    // A unit is known by its serial number (its order-item section) and its
    // unit number, and reports its order as it keyed it; a controller by its
    // address character and number, with the order as the telegram had it.
    const QString adresse = r.MobidosUnit ? r.Werknummer : r.KMX;
    const int kmx = r.MobidosUnit ? r.UnitNumber : r.ADR;
    const QString auftrag = r.MobidosUnit ? r.Ordernumber : r.Auftrag;
    job->StartUpdateOrder(adresse, kmx, r.POINT, r.Status, auftrag, FConnection.Url.trimmed(), FConnection.Username,
        FConnection.Password, r.Productnumber, r.Productname, r.SequenceNumber, r.Usernumber, r.Volume, when, when,
        FTransferData, FEnv.Context.Output().DebugMode(), FTest, r.MobidosUnit);
    // Without the transfer the job reports nothing.
    if (FTransferData && job->RowId().isValid())
        Track(job->RowId().toLongLong(), job);
}

bool TXmlOrderReporter::RetryRow(const QVariant &id, const QString &ordernumber, const QString &sparepart,
    const QString &country, const QString &region, const QString &dealer, const QString &orderItemId,
    double orderStocks)
{
    const qlonglong rowId = id.toLongLong();
    if (FUnderWay.contains(rowId))
        return false;
    // A view may show a row as it was before its report was confirmed.
    QString error;
    const std::optional<QString> stored = TXmlDispensingStore(FEnv.ConnectionName).XmlMark(id, &error);
    if (!error.isEmpty())
        FEnv.Context.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
    if (!stored || !TRetryOrderUpdate::CanRetry(FEnv.Software, *stored))
        return false;
    auto *job = new TRetryOrderUpdate(FEnv, FEnv.Context.Output().DebugMode(), FTest, this);
    connect(job, &TRetryOrderUpdate::DatenAktualisieren, this, &TXmlOrderReporter::DatenAktualisieren);
    Track(rowId, job);
    job->StartRetryToUpdateOrder(id.toString(), ordernumber, sparepart, country, region, dealer, orderItemId,
        FConnection.Url.trimmed(), FConnection.Username, FConnection.Password, orderStocks);
    return true;
}
