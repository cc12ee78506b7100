/*
 * Links the dispensing system to the WEGOS SOAP service. It asks before a release whether an order
 * is open, books each dispensed quantity, and can list a works' open orders. Each call rereads the
 * settings row and builds its envelope with WegosSoap. It posts the envelope as a THttpJob on the
 * shared network set-up, or on one made for a client certificate, and raises OnlineAktiv until the
 * callback runs. A repeated check for the same order and quality is skipped through FDoppelOrders
 * until TransferOrderData forgets it at booking. Debug switches can give offline answers instead,
 * and "Immer Freigabe" turns every check result into true.
 */
#include "WegosConnector.h"

#include <QFileInfo>
#include <QLocale>

#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "IniFile.h"
#include "KmxCodec.h"
#include "SettingStore.h"
#include "SystemInfo.h"
#include "XmlDispensingStore.h"

namespace {

// The SOAP answer of a call; an error status is a failure even when its body
// would read as an answer (a SOAP fault comes with one and names itself).
TWegosAnswer Answer(const THttpReply &reply, TWegosAnswer (*parse)(const QByteArray &))
{
    TWegosAnswer answer;
    // With no reply at all, the fault is the transport error and the body is not parsed.
    if (!reply.Ok) {
        answer.Fault = reply.Error;
        return answer;
    }
    answer = parse(reply.Body);
    // Parsing comes first so that a faultstring the body carries is kept. For example, a 503 whose
    // body holds a proper response element still ends with Ok false, and its Fault reads "HTTP
    // status 503" because the parser left Fault empty.
    if (reply.Status < 200 || reply.Status >= 300) {
        if (answer.Fault.isEmpty())
            answer.Fault = QStringLiteral("HTTP status ") + QString::number(reply.Status);
        answer.Ok = false;
    }
    return answer;
}

// Turns a quality text into the job number of a booking: the text is trimmed, then passed through
// DeleteLeadingSign with '0'.
QString StripQuality(const QString &text)
{
    QString t = text.trimmed();
    DeleteLeadingSign(QLatin1Char('0'), t);
    return t;
}

} // namespace

// Without a network argument, the connector builds one from the ini settings and passes itself
// along.
TWegosConnector::TWegosConnector(
    TAppContext &context, const QString &connectionName, QObject *parent, TConnectorNetwork *network)
    : QObject(parent)
    , TOrderCheckConnector(*this, context, pWegos, QStringLiteral("WEGOS: "))
    , FContext(context)
    , FConnectionName(connectionName)
    , FNetwork(network ? network : TConnectorNetwork::FromIni(context, this))
{
    // Skipped repeat checks are reported through PrintStatus under this prefix.
    FDoppelOrders.SetSkipText(QStringLiteral("skip DoppelOrder:"));
    FDoppelOrders.SetLog([this](const QString &text) { emit PrintStatus(text); });
}

// A dispensing record from the base connector is booked field by field through TransferOrderData.
void TWegosConnector::BookDispensing(const TDispensingRecord &record)
{
    TransferOrderData(record.Ordernumber, record.Quality, record.Position, record.Productname, record.Usernumber,
        record.Volume, record.DispensingDate, record.DispensingTime);
}

bool TWegosConnector::ReadWegosConfiguration()
{
    QString error;
    TSettingRow row;
    const TSettingStore::TReadResult read = TSettingStore(FConnectionName).Read(row, &error);
    // On any result other than srRead, FSettings keeps its earlier values and SettingsRead is not
    // emitted. The srNoRow case replaces the error text with one that names the missing row.
    if (read != TSettingStore::srRead) {
        if (read == TSettingStore::srNoRow)
            error = QStringLiteral("T_SETTING has no row 1");
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        return false;
    }
    // TakeRow also derives the endpoint and sets DataOK, so listeners get complete settings.
    FSettings.TakeRow(row);
    emit SettingsRead(FSettings);
    return true;
}

// What is stored is the packed form: trimmed texts, "/" appended where missing, and the time-out
// bounded to 2..10. On a failed update FSettings stays as it was. On success it takes the packed
// values without rereading the row.
bool TWegosConnector::SaveWEGOStoDB(const TWEGOSSettings &entered)
{
    const TWEGOSSettings packed = entered.Packed();
    QString error;
    // The store hands the row to this lambda, so only the fields that ToRow writes are changed.
    if (!TSettingStore(FConnectionName).Update([&packed](TSettingRow &row) { packed.ToRow(row); }, &error)) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        return false;
    }
    FSettings = packed;
    FSettings.DataOK = true;
    return true;
}

QString TWegosConnector::OrderServiceUrl(TSoftware software) const
{
    // Only WEGOS has an order service here; any other software gets an empty URL.
    return software == pWegos ? FSettings.URL.trimmed() : QString();
}

void TWegosConnector::RequestRelease(const TReleaseRequest &request)
{
    if (request.Software != pWegos)
        return;
    const bool unit = request.Requester.Kind == TRequesterKind::Unit;
    // A request that does not come from a unit is dropped when no URL is configured; a unit's
    // request goes on regardless.
    if (!unit && FSettings.URL.trimmed().isEmpty())
        return;
    TWegosCheck check;
    check.Requester = CheckRequest(request);
    // A unit's product arrives as text ("011").
    check.Quality = QString::number(unit ? request.QualityText.trimmed().toInt() : request.Quality);
    check.Qualityname = TXmlDispensingStore(FConnectionName).SparePart(request.Quality);
    check.Quantity = request.Litres;
    CheckOrder(check);
}

void TWegosConnector::CheckOrder(const TWegosCheck &check)
{
    // A repeat of an order and quality already checked returns here, and this method delivers no
    // verdict for it.
    if (FDoppelOrders.CheckDoppelOrder(check.Requester.Order, check.Quality))
        return;
    const QString order = check.Requester.Order;
    emit PrintStatus(QStringLiteral("OIL_CHECK_OPEN_ORD______________________") + order);
    // The check and the order are captured by value because the callback runs after CheckOrder has
    // returned.
    OIL_CHECK_OPEN_ORD(order, check.Quality, [this, check, order](bool released) {
        emit PrintStatus(released ? QStringLiteral("OIL_CHECK_OPEN_ORD=true OrderNr=") + order
                                  : QStringLiteral("OIL_CHECK_OPEN_ORD=false ") + order);
        TXmlDatEntry entry;
        // The relay gets the verdict for the original requester, together with an entry that
        // carries the normalized order number.
        entry.OrderNo = NormalizeOrder(order);
        Relay().Deliver(check.Requester, released, entry);
    });
}

void TWegosConnector::Status(const QString &text)
{
    emit StatusLabel(text);
    emit PrintStatus(text);
}

// The identity joins both file names and their modification times. A renewed certificate therefore
// changes the identity, and a new set-up is made at the next call.
TConnectorNetwork *TWegosConnector::CallNetwork(QString *error)
{
    const TIniFile ini = FContext.Ini();
    const QString certFile = ini.ReadString(QStringLiteral("WEGOS"), QStringLiteral("CertFile")).trimmed();
    const QString keyFile = ini.ReadString(QStringLiteral("WEGOS"), QStringLiteral("KeyFile")).trimmed();
    if (certFile.isEmpty() && keyFile.isEmpty())
        return FNetwork;
    const QString identity =
        QStringList { certFile, keyFile, QFileInfo(certFile).lastModified().toString(Qt::ISODateWithMs),
            QFileInfo(keyFile).lastModified().toString(Qt::ISODateWithMs) }
            .join(QLatin1Char('\n'));
    if (identity != FClientIdentity) {
        // The identity is stored even when the certificate fails. Later calls with the same files
        // then return null with the stored reason, without retrying or logging again.
        FClientIdentity = identity;
        // A set-up made before stays with the connector: calls under way
        // still use its connections.
        FClientNetwork = FNetwork->CreateSibling(this);
        QString reason;
        if (FClientNetwork->SetClientCertificate(certFile, keyFile, &reason)) {
            FClientError.clear();
        } else {
            FClientNetwork = nullptr;
            FClientError = QStringLiteral("[WEGOS] CertFile/KeyFile: ") + reason;
            // Recorded once per change of the files, not at every call.
            FContext.WriteErrorMessageToIniFile(FClientError);
        }
    }
    // The reason is handed back only when the caller asked for it; an unset FClientError leaves
    // the text empty.
    if (!FClientNetwork && error)
        *error = FClientError;
    return FClientNetwork;
}

// OnlineAktiv goes true before the call and false just before done runs, on the failure path and
// the success path alike.
void TWegosConnector::Call(
    const QString &function, const QByteArray &envelope, std::function<void(const THttpReply &)> done)
{
    ReadWegosConfiguration();
    emit OnlineAktiv(true);
    QString networkError;
    TConnectorNetwork *network = CallNetwork(&networkError);
    // The reply carries only the set-up error, so Answer reports it as the call's fault.
    if (!network) {
        THttpReply reply;
        reply.Error = networkError;
        // Answered from the event loop like every other call.
        QMetaObject::invokeMethod(
            this,
            [this, done, reply] {
                emit OnlineAktiv(false);
                done(reply);
            },
            Qt::QueuedConnection);
        return;
    }
    THttpRequest request;
    request.Method = "POST";
    request.Url = QUrl(FSettings.EndpointURL.trimmed());
    request.Body = envelope;
    request.Username = FSettings.User;
    request.Password = FSettings.Pw;
    // Connect, send and the wait for the answer each get the configured time.
    request.TimeoutMs = FSettings.timeout * 1000;
    request.TimeoutEachPhase = true;
    // The stored action is a prefix (kept with a trailing "/"): each call names
    // its own function after it.
    const QString action =
        (FSettings.SOAPAction.isEmpty() ? WegosSoap::RFC_NAMESPACE + QLatin1Char(':') : FSettings.SOAPAction)
        + function;
    // The SOAPAction value is sent in double quotes.
    request.Headers = {
        { "Content-Type", "text/xml; charset=utf-8" },
        { "SOAPAction", '"' + action.toUtf8() + '"' },
    };
    auto *job = new THttpJob(this);
    connect(job, &THttpJob::Finished, this, [this, done](const THttpReply &reply) {
        emit OnlineAktiv(false);
        done(reply);
    });
    job->Start(*network, request);
}

void TWegosConnector::OIL_CHECK_OPEN_ORD(const QString &Auftrag, const QString &JOB, TBoolDone done)
{
    const QString order = NormalizeOrder(Auftrag);
    emit StatusLabel(QString());
    emit PrintStatus(QString());
    emit PrintStatus(QStringLiteral("OIL_CHECK_OPEN_ORD... Auftrag=") + order + QStringLiteral(" JOB=") + JOB);
    // Both the offline path and the online path end in finish, so the "Immer Freigabe" override
    // applies to every result, failures included.
    const auto finish = [this, done](bool result) {
        if (FImmerFreigabe) {
            ConsoleBeep(5000, 100);
            emit PrintStatus(QStringLiteral("CheckOpenOrders:Immer true!"));
            result = true;
        }
        done(result);
    };
    // The offline answer is used only while the debug window is visible and its online switch is
    // off. With the window hidden, the service is always asked.
    if (FDebugVisible && !FOnlineCheck) {
        emit PrintStatus(FOfflineCheckResult ? QStringLiteral("Offline=true") : QStringLiteral("Offline=false"));
        const bool result = FOfflineCheckResult;
        // The result is queued so that done never runs inside the caller's own call.
        QMetaObject::invokeMethod(
            this, [finish, result] { finish(result); }, Qt::QueuedConnection);
        return;
    }
    ReadWegosConfiguration();
    // Both branches are QString, so the optional always holds a value. Without transmit_Pos, an
    // empty IV_JOB element is sent.
    const std::optional<QString> job = FSettings.transmit_Pos ? JOB : QString();
    Call(WegosSoap::CHECK_OPEN_ORD, WegosSoap::CheckOpenOrd(order, job), [this, finish](const THttpReply &reply) {
        const TWegosAnswer answer = Answer(reply, &WegosSoap::ParseCheckOpenOrd);
        // A transport failure, a SOAP fault or an unusable answer gives false; finish may still
        // turn it into true.
        if (!answer.Ok) {
            emit PrintStatus(QStringLiteral("Exception: OIL_CHECK_OPEN_ORD:") + answer.Fault);
            finish(false);
            return;
        }
        Status(QStringLiteral("Status:OIL_CHECK_OPEN_ORD ok"));
        Status(QStringLiteral("Status:Verbindung ok"));
        emit PrintStatus(
            QStringLiteral("Response: Auftrag=") + answer.EV_VBELN + QStringLiteral(" SUCCESS=") + answer.EV_SUCCESS);
        // Released only when EV_SUCCESS is "true", ignoring case and surrounding spaces.
        finish(WegosSoap::CheckReleased(answer));
    });
}

void TWegosConnector::OIL_IMPORT_POS(const TWEGOS_Data &data, TBoolDone done)
{
    emit PrintStatus(QString());
    emit PrintStatus(QStringLiteral("OIL_IMPORT_POS... Auftrag=") + data.VBELN);
    // This offline switch applies whether or not the debug window is visible. It logs the position
    // and reports it as booked.
    if (!FOnlineImportPos) {
        emit PrintStatus(QStringLiteral("Auftrag=") + data.VBELN + QStringLiteral(" Menge=")
            + QLocale::c().toString(data.AMOUNT, 'f', 2) + QStringLiteral(" JOB=") + data.JOBNR
            + QStringLiteral(" MAT=") + data.MATNR + QStringLiteral(" PERS=") + data.PERSNO);
        emit PrintStatus(QStringLiteral("Offline=true"));
        QMetaObject::invokeMethod(
            this, [done] { done(true); }, Qt::QueuedConnection);
        return;
    }
    ReadWegosConfiguration();
    // Each booking sends exactly one position; ImportItem decides which fields are filled.
    const QByteArray envelope = WegosSoap::ImportPos({ WegosSoap::ImportItem(data, FSettings) });
    Call(WegosSoap::IMPORT_POS, envelope, [this, done](const THttpReply &reply) {
        const TWegosAnswer answer = Answer(reply, &WegosSoap::ParseImportPos);
        if (!answer.Ok) {
            emit PrintStatus(QStringLiteral("Exception: OIL_IMPORT_POS:") + answer.Fault);
            done(false);
            return;
        }
        emit PrintStatus(answer.EV_SUCCESS);
        Status(QStringLiteral("Status:Verbindung ok"));
        // Booked only when EV_SUCCESS is "TRUE", ignoring case; the answer text is logged either
        // way.
        done(WegosSoap::ImportBooked(answer));
    });
}

// There is no offline path here. A failed call hands back an empty list, just like a works without
// open orders, and only the log shows the difference.
void TWegosConnector::OIL_OPEN_ORDERS(TListDone done)
{
    emit PrintStatus(QStringLiteral("OIL_OPEN_ORDERS..."));
    Status(QStringLiteral("Status:Verbindung ok. Hole OPEN_ORDERS..."));
    ReadWegosConfiguration();
    Call(WegosSoap::OPEN_ORDERS, WegosSoap::OpenOrders(FSettings.Werksnummer), [this, done](const THttpReply &reply) {
        const TWegosAnswer answer = Answer(reply, &WegosSoap::ParseOpenOrders);
        if (!answer.Ok) {
            emit PrintStatus(QStringLiteral("Exception: OIL_OPEN_ORDERS:") + answer.Fault);
            done({});
            return;
        }
        Status(QStringLiteral("Status:OPEN_ORDERS ok"));
        if (answer.OpenOrders.isEmpty()) {
            Status(QStringLiteral("Status:keine Orders"));
        } else {
            Status(QStringLiteral("Status:Orders ok"));
            for (qsizetype i = 0; i < answer.OpenOrders.size(); ++i)
                emit PrintStatus(QString::number(i) + QLatin1Char('\t') + answer.OpenOrders[i].first + QLatin1Char('\t')
                    + answer.OpenOrders[i].second);
        }
        done(answer.OpenOrders);
    });
}

void TWegosConnector::TransferOrderData(const QString &Ordernumber, const QString &Quality, const QString &Position,
    const QString &Produktname, const QString &UserId, double Amount, const QDate &Datum, const QTime &Uhrzeit)
{
    TWEGOS_Data data;
    data.VBELN = NormalizeOrder(Ordernumber.trimmed());
    data.JOBNR = StripQuality(Quality);
    data.MATNR = Produktname;
    data.PERSNO = UserId;
    data.UNIT_ = QStringLiteral("L");
    data.AMOUNT = Amount;
    // Datum keeps only the date at midnight, and Uhrzeit joins the date with the dispensing time.
    // ImportItem later formats them as yyyyMMdd and hhmmss.
    data.Datum = QDateTime(Datum, QTime(0, 0));
    data.Uhrzeit = QDateTime(Datum, Uhrzeit);
    data.TO_ORDER_DateTime = QDateTime::currentDateTime();
    data.POSNR = Position;
    // The order and quality are forgotten before booking, so a later check of the same pair is
    // sent to the service again rather than skipped.
    FDoppelOrders.DeleteDoppelOrder(data.VBELN, data.JOBNR);
    // The booking result is only logged; nothing else depends on it.
    OIL_IMPORT_POS(data, [this](bool booked) {
        emit PrintStatus(QStringLiteral("OIL_IMPORT_POS:Result=") + (booked ? QLatin1Char('1') : QLatin1Char('0')));
    });
}
