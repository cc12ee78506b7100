/*
 * Resends one stored report. StartRetryToUpdateOrder copies the input and queues Run, which builds
 * an Update document from the stored values and either reads the test answer file or posts it.
 * OnAnswer marks the row transferred when the answer confirms the order. End shows any error,
 * emits Done and schedules deletion.
 */
#include "RetryOrderUpdate.h"

#include <QDateTime>
#include <QFile>

#include "AppContext.h"
#include "ConnectorMonitor.h"
#include "XmlAnswer.h"
#include "XmlDispensingStore.h"
#include "XmlExchange.h"
#include "XmlOrderUpdateJob.h"

TRetryOrderUpdate::TRetryOrderUpdate(const TXmlJobEnv &env, bool debug, bool test, QObject *parent)
    : QObject(parent)
    , FEnv(env)
    , FMonitor(new TConnectorMonitor(env.Context.Output(), debug))
    , FTest(test)
{
}

TRetryOrderUpdate::~TRetryOrderUpdate() { delete FMonitor; }

bool TRetryOrderUpdate::CanRetry(TSoftware software, const QString &xmlMark)
{
    // Only ec@ros rows marked "-" qualify; whitespace around the mark is ignored.
    return software == pEcaros && xmlMark.trimmed() == QLatin1String("-");
}

void TRetryOrderUpdate::StartRetryToUpdateOrder(const TOrderRetryInput &input)
{
    FID = input.Id;
    FOrdernumber = input.Ordernumber;
    FSparepart = input.Sparepart;
    FCountry = input.Country;
    FRegion = input.Region;
    FDealer = input.Dealer;
    FOrderItemID = input.OrderItemID;
    FUrl = input.Url;
    FUsername = input.Username;
    FPassword = input.Passwort;
    FOrderStocks = input.OrderStocks;
    // Queued so the caller can connect Done and RecordsChanged first; in test mode Run could
    // otherwise finish before any connection exists.
    QMetaObject::invokeMethod(this, &TRetryOrderUpdate::Run, Qt::QueuedConnection);
}

void TRetryOrderUpdate::Run()
{
    TXmlOrderUpdateJob::TReport report;
    report.Option = QStringLiteral("Update");
    report.Oiid = QStringLiteral("1");
    report.CountryCode = FCountry;
    report.Region = FRegion;
    report.Dealer = FDealer;
    report.OrderNo = FOrdernumber;
    report.OrderItemId = FOrderItemID;
    report.SparepartNo = FSparepart;
    report.Stocks = FOrderStocks; // repeated as stored, nothing added again
    const QByteArray document = TXmlOrderUpdateJob::BuildDocument(report, QDateTime::currentDateTime());
    FMonitor->ShowDebug(QString::fromLatin1(document));
    if (FTest) {
        QFile file(FEnv.TestAnswerFolder + QStringLiteral("/updateorder.xml"));
        if (!file.open(QIODevice::ReadOnly)) {
            End(QStringLiteral("updateorder.xml: ") + file.errorString());
            return;
        }
        // The test answer goes through the same preparation as a network answer; a missing file
        // ends the job with the file's error.
        OnAnswer(TXmlExchange::PrepareAnswer(TXmlAnswer::DecodeBody(file.readAll())));
        return;
    }
    auto *exchange = new TXmlExchange(this);
    connect(exchange, &TXmlExchange::Answered, this, &TRetryOrderUpdate::OnAnswer);
    connect(exchange, &TXmlExchange::Failed, this, [this](const QString &error) { End(error); });
    exchange->Post(FEnv.Network, FUrl, FUsername, FPassword, document, FEnv.TimeoutMs);
}

void TRetryOrderUpdate::OnAnswer(const QString &text)
{
    FMonitor->ShowDebug(text);
    QString error;
    // No error is collected from the store; RecordsChanged fires whether or not the report was
    // confirmed.
    if (TXmlOrderUpdateJob::Confirmed(text, FOrdernumber, &error))
        TXmlDispensingStore(FEnv.ConnectionName).MarkTransferredById(FID, nullptr);
    emit RecordsChanged();
    End(error);
}

void TRetryOrderUpdate::End(const QString &error)
{
    if (!error.isEmpty())
        FMonitor->ShowAlways(error);
    emit Done();
    // deleteLater is used because End runs inside this object's own signal handlers.
    deleteLater();
}
