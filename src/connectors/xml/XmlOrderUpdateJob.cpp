/*
 * Stores one finished dispensing and reports it to the DMS as an UpdateOrder. StartUpdateOrder
 * copies the input and calls StoreRecord at once, which skips duplicates, takes the order item
 * saved in xml.dat, chooses between updating that item and reporting a new one, and inserts the
 * row. Only a written row goes on to Report, which is queued on the event loop and posts the
 * document, or uses TestAnswer in test mode. OnAnswer marks the row "T" once Confirmed accepts the
 * answer. Every path ends in End, which emits Done and deletes the job later.
 */
#include "XmlOrderUpdateJob.h"

#include <QLocale>

#include "AppContext.h"
#include "ConnectorMonitor.h"
#include "ConnectorNetwork.h"
#include "DispensingRecord.h"
#include "KmxCodec.h"
#include "XmlAnswer.h"
#include "XmlDat.h"
#include "XmlDispensingStore.h"
#include "XmlExchange.h"
#include "XmlOrderJob.h"
#include "XmlRequestDocument.h"

TXmlOrderUpdateJob::TXmlOrderUpdateJob(const TXmlJobEnv &env, QObject *parent)
    : QObject(parent)
    , FEnv(env)
{
}

TXmlOrderUpdateJob::~TXmlOrderUpdateJob() { delete FMonitor; }

TXmlOrderUpdateJob::TStored TXmlOrderUpdateJob::StartUpdateOrder(const TOrderUpdateInput &input)
{
    FAdresse = input.Adresse;
    // For a unit, Adresse holds its serial number, so the same text also serves as FWerknummer.
    FWerknummer = input.Adresse;
    FKMX = input.KMX;
    // Units are looked up in the dealer table under their number plus 100, so unit 3 uses KMX 103.
    MobidosID = input.KMX + 100;
    FPoint = input.Point;
    FStatus = input.Status;
    FAuftrag = input.Auftrag;
    FAuftragWithoutLeadingZero = DmsOrderNumber(input.Auftrag);
    FUrl = input.Url;
    FUsername = input.Username;
    FPassword = input.Passwort;
    FQuality = input.Quality.trimmed();
    FQualityname = input.Qualityname.trimmed();
    FSequenceNo = input.SequenceNo;
    FBediener = input.Bediener;
    FLiter = input.Liter;
    FDatum = input.Datum;
    FUhrzeit = input.Uhrzeit;
    FTransferData = input.TransferData;
    FDebug = input.Debug;
    FTest = input.Test;
    FMobidosUnit = input.MobidosUnit;
    FMonitor = new TConnectorMonitor(FEnv.Context.Output(), FDebug);
    // The row is written before the caller acknowledges the dispensing to the
    // controller or the unit, which it may only do once the row is stored.
    // Only the report to the DMS runs later.
    const TStored stored = StoreRecord();
    // End only schedules deletion, so the caller can still read RowId after this returns.
    if (stored != usWritten) {
        End();
        return stored;
    }
    QMetaObject::invokeMethod(this, &TXmlOrderUpdateJob::Report, Qt::QueuedConnection);
    return stored;
}

TXmlOrderUpdateJob::TStored TXmlOrderUpdateJob::StoreRecord()
{
    const TXmlDispensingStore store(FEnv.ConnectionName);
    QString error;
    // An error of the check itself does not stop the record.
    if (store.AlreadyStored(FAuftragWithoutLeadingZero, FLiter, FDatum.date(), FUhrzeit.time(), &error))
        return usStoredBefore;

    // These are the defaults for reporting against the stored order item; they are replaced below
    // when the saved item belongs to another order.
    FReport.Option = QStringLiteral("Update");
    FReport.Oiid = QStringLiteral("1");
    // A unit's section is its serial number; a controller's is its address character followed by
    // PointChar of the point.
    const QString section = FMobidosUnit ? FWerknummer : FAdresse + PointChar(FPoint);
    const TXmlDat xmlDat(FEnv.Context.Paths().DirUserData);
    const TXmlDatEntry entry = xmlDat.Take(section);
    FReport.OrderNo = entry.OrderNo;
    FReport.SparepartNo = entry.SparepartNo;
    FReport.CountryCode = entry.CountryCode;
    FReport.Region = entry.Region;
    FReport.Dealer = entry.Dealer;
    FReport.OrderItemId = entry.OrderItemId;
    FReport.Stocks = entry.StocksTypeOrder;
    const TSoftware s = FEnv.Software;
    // Rows of the three software kinds listed get "V", and all others get "-"; a confirmed report
    // later turns either into "T".
    FXmlMark = (s == pVaudisPro || s == pVaudisX || s == pWegos) ? QStringLiteral("V") : QStringLiteral("-");
    // An item saved for a different order is not reused. The report becomes "New", with no OIID
    // and no item ID, the quality name as spare part, zero stocks, and dealer data from the
    // database.
    if (FReport.OrderNo != FAuftragWithoutLeadingZero) {
        FReport.Option = QStringLiteral("New");
        FReport.Oiid.clear();
        FReport.OrderNo = FAuftragWithoutLeadingZero;
        FReport.SparepartNo = FQualityname;
        FReport.OrderItemId.clear();
        FReport.Stocks = 0.0;
        // A controller is looked up under its address number, a unit under MobidosID.
        const TDealerIdent dealer = store.Dealer(FMobidosUnit ? MobidosID : FKMX);
        FReport.CountryCode = dealer.Country;
        FReport.Region = dealer.Region;
        FReport.Dealer = dealer.Dealer;
    }
    // Stocks add up the litres. An item stored with 7.5 becomes 10.0 after a 2.5 litre dispensing,
    // while a New report of 2.5 litres sends 2.5.
    FReport.Stocks += FLiter;

    TDispensingRecord row;
    row.Ordernumber = FAuftragWithoutLeadingZero;
    row.Productnumber = FQuality;
    row.Productname = FQualityname;
    // Unit rows are keyed as "L" plus the unit number, so unit 3 becomes "L3"; OnAnswer builds the
    // same text to find the row again.
    row.KMX = FMobidosUnit ? QStringLiteral("L") + QString::number(FKMX) : FAdresse;
    row.POINT = FPoint;
    row.SequenceNumber = FSequenceNo;
    row.Xml = FXmlMark;
    row.Sparepart = FReport.SparepartNo;
    row.Country = FReport.CountryCode;
    row.Region = FReport.Region;
    row.Dealer = FReport.Dealer;
    row.OrderItemID = FReport.OrderItemId;
    row.OrderStocks = FReport.Stocks;
    row.Usernumber = FBediener;
    // The operator number fills both the number column and the name column.
    row.Username = FBediener;
    row.Volume = FLiter;
    row.Status = FStatus;
    row.DispensingDate = FDatum.date();
    row.DispensingTime = FUhrzeit.time();
    error.clear();
    if (!store.Insert(row, &error, &FRowId)) {
        // Not stored, so not acknowledged: the repeated end report comes
        // back here and needs the order item again. Nothing is reported to
        // the DMS for a row that does not exist.
        FEnv.Context.WriteErrorMessageToIniFile(QStringLiteral("XMLUpdateOrder SQL EXCEPTION: ") + error);
        // An entry with an empty order number is not written back.
        if (!entry.OrderNo.isEmpty())
            xmlDat.Write(section, entry);
        // RecordsChanged is emitted on failure too, after the error has gone to the ini file.
        emit RecordsChanged();
        return usFailed;
    }
    emit RecordsChanged();
    return usWritten;
}

void TXmlOrderUpdateJob::Report()
{
    // With transfer off, the row keeps its "-" or "V" mark and the job ends without a report.
    if (!FTransferData) {
        End();
        return;
    }
    const QByteArray document = BuildDocument(FReport, QDateTime::currentDateTime());
    FMonitor->ShowDebug(QString::fromLatin1(document));
    if (FTest) {
        // The test answer echoes this report's dealer data and order number, so Confirmed accepts
        // it.
        OnAnswer(TXmlExchange::PrepareAnswer(TestAnswer(FReport)));
        return;
    }
    auto *exchange = new TXmlExchange(this);
    connect(exchange, &TXmlExchange::Answered, this, &TXmlOrderUpdateJob::OnAnswer);
    connect(exchange, &TXmlExchange::Failed, this, &TXmlOrderUpdateJob::OnFailed);
    exchange->Post(FEnv.Network, FUrl, FUsername, FPassword, document, FEnv.TimeoutMs);
}

void TXmlOrderUpdateJob::OnFailed(const QString &error)
{
    // Transfer errors are shown even outside debug mode, unlike in the GetOrder job.
    FMonitor->ShowAlways(error);
    End();
}

void TXmlOrderUpdateJob::OnAnswer(const QString &text)
{
    FMonitor->ShowDebug(text);
    QString error;
    if (Confirmed(text, FReport.OrderNo, &error)) {
        const QString kmx = FMobidosUnit ? QStringLiteral("L") + QString::number(FKMX) : FAdresse;
        // The row is found again by controller, point, date and time. A failed update passes no
        // error string, so it is not reported.
        TXmlDispensingStore(FEnv.ConnectionName).MarkTransferred(kmx, FPoint, FDatum.date(), FUhrzeit.time(), nullptr);
    } else if (!error.isEmpty()) {
        FMonitor->ShowAlways(error);
    }
    emit RecordsChanged();
    End();
}

void TXmlOrderUpdateJob::End()
{
    // Done comes before deletion, so the reporter can drop the row from its under-way set while
    // the job still exists.
    emit Done();
    deleteLater();
}

QByteArray TXmlOrderUpdateJob::BuildDocument(const TReport &report, const QDateTime &when)
{
    TXmlRequestDocument document(
        QStringLiteral("UpdateOrder"), QStringLiteral("WorkshopOrder"), QStringLiteral("1.3.0.0"), when);
    document.AddParam(QStringLiteral("COUNTRY_CODE"), report.CountryCode);
    document.AddParam(QStringLiteral("REGION"), report.Region);
    document.AddParam(QStringLiteral("DEALER"), report.Dealer);
    document.AddParam(QStringLiteral("ORDER_NO"), report.OrderNo);
    document.AddParam(QStringLiteral("OPTION"), report.Option);
    pugi::xml_node data = TXmlRequestDocument::AppendElement(document.Request(), "DATA");
    pugi::xml_node item = TXmlRequestDocument::AppendElement(data, "ORDER_ITEM");
    TXmlRequestDocument::SetAttribute(item, "OIID", report.Oiid);
    // A New report has no OIID and gets an empty PACKET_REF instead, while an Update carries its
    // ORDER_ITEM_ID.
    if (report.Oiid.isEmpty())
        TXmlRequestDocument::SetAttribute(item, "PACKET_REF", QString());
    else
        TXmlRequestDocument::SetText(TXmlRequestDocument::AppendElement(item, "ORDER_ITEM_ID"), report.OrderItemId);
    pugi::xml_node sparepart = TXmlRequestDocument::AppendElement(item, "SPAREPART");
    TXmlRequestDocument::SetAttribute(sparepart, "SID", QString());
    TXmlRequestDocument::SetAttribute(sparepart, "ORIGIN", QString());
    TXmlRequestDocument::SetText(TXmlRequestDocument::AppendElement(sparepart, "SPAREPART_NO"), report.SparepartNo);
    // Stocks are sent with two decimals, so a total of 12.5 goes out as "12.50".
    pugi::xml_node stocks = TXmlRequestDocument::AppendElement(sparepart, "STOCKS");
    TXmlRequestDocument::SetAttribute(stocks, "TYPE", QStringLiteral("ORDER"));
    TXmlRequestDocument::SetAttribute(stocks, "UNIT", QStringLiteral("NUMBER"));
    // Always a decimal point, whatever the machine's number format.
    TXmlRequestDocument::SetText(stocks, QLocale::c().toString(report.Stocks, 'f', 2));
    return document.ToBytes();
}

bool TXmlOrderUpdateJob::Confirmed(const QString &answer, const QString &orderNo, QString *error)
{
    TXmlAnswer parsed;
    if (!parsed.Parse(answer)) {
        if (error)
            *error = QStringLiteral("UpdateOrder answer is no XML: ") + parsed.ParseError();
        return false;
    }
    const pugi::xml_node data = parsed.FirstNode("/MESSAGE/RESULT/RESPONSE/DATA");
    bool exists = false;
    const QString answered = TXmlAnswer::PathValue(data, "ORDER_ITEM/@ORDER_NO", &exists);
    if (!exists) {
        if (error)
            *error = QStringLiteral("UpdateOrder answer without ORDER_ITEM/@ORDER_NO");
        return false;
    }
    // Only an exact match of the returned ORDER_NO counts; a differing number returns false
    // without an error.
    return answered == orderNo;
}

QString TXmlOrderUpdateJob::TestAnswer(const TReport &r)
{
    // Values are HTML-escaped so that quotes or ampersands in dealer data keep the answer
    // well-formed; %1 and %3 each fill two places.
    return QStringLiteral(
        "<MESSAGE VERSION=\"1.4.0.0\"><RESULT><RESPONSE NAME=\"UpdateOrder\" DTD=\"WorkshopOrder\" "
        "VERSION=\"1.4.1.0\"><DATA><ORDER_ITEM COUNTRY_CODE=\"%1\" REGION=\"%2\" DEALER=\"%3\" "
        "ORDER_NO=\"%4\" OIID=\"1\" DAMAGE_CAUSING=\"0\" CLASS=\"Client\"><ORDER_ITEM_ID>1</ORDER_ITEM_ID>"
        "<SPAREPART COUNTRY_CODE=\"%1\" DEALER=\"%3\" ORIGIN=\"OWN\"><SPAREPART_NO>10-W-40</SPAREPART_NO>"
        "<STOCKS TYPE=\"ORDER\">7.50</STOCKS><PRICE>12.00</PRICE><STORE>1</STORE><TAX_CODE>1</TAX_CODE>"
        "</SPAREPART></ORDER_ITEM></DATA></RESPONSE></RESULT></MESSAGE>")
        .arg(r.CountryCode.toHtmlEscaped(), r.Region.toHtmlEscaped(), r.Dealer.toHtmlEscaped(),
            r.OrderNo.toHtmlEscaped());
}
