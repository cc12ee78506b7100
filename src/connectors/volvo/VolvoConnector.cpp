/*
 * Connects the order-check framework to a REST oil-monitoring service: a release request is
 * checked with a REC1 request, and a dispensing is booked with a REC2 request. Settings are read
 * from the setting store into FSettings, and each request starts from a copy of them with the
 * order fields filled in. Validate_Repair_Order and Add_Oil_Transaction put a step on FQueue, and
 * RunNext runs these steps one at a time. Each step gets a fresh token through MakeToken before
 * ExecuteAsync posts the body, and the step's finished callback schedules RunNext on the event
 * loop. FDoppelOrders drops a release request it reports as a duplicate, and booking an order
 * removes that order from it.
 */
#include "VolvoConnector.h"

#include <QLocale>

#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "SettingStore.h"
#include "VolvoRest.h"
#include "VolvoSettings.h"
#include "XmlDispensingStore.h"

namespace {

// Only the validate request kind gets its own name; every other kind, including voNone and the
// response kinds, yields the oil-transaction name. ExecuteAsync turns away other kinds before it
// calls this.
QString KindName(TValidate_Add_Oil_Type kind)
{
    return kind == voValidate_Repair_Order_Request ? QStringLiteral("Validate_Repair_Order_Request")
                                                   : QStringLiteral("Add_Oil_Transaction_Request");
}

// Uses the C locale so the decimal separator is always a point, and the shortest digits that read
// back to the same double, e.g. 2.5 gives "2.5" and 1.0 gives "1".
QString Number(double value) { return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest); }

} // namespace

// When no network is passed in, one is built from the ini settings with this object as parent. The
// connection name is handed to every setting and dispensing store this class opens.
TVolvoConnector::TVolvoConnector(
    TAppContext &context, const QString &connectionName, QObject *parent, TConnectorNetwork *network)
    : QObject(parent)
    , TOrderCheckConnector(*this, context, pVolvo, QStringLiteral("VOLVO GDS: "))
    , FContext(context)
    , FConnectionName(connectionName)
    , FNetwork(network ? network : TConnectorNetwork::FromIni(context, this))
{
    // Duplicate-order messages go out through the same MemoContentAdd signal as the connector's
    // own log lines.
    FDoppelOrders.SetLog([this](const QString &text) { Log(text); });
}

// Called for a record that was stored just now: its row is there already.
void TVolvoConnector::BookDispensing(const TDispensingRecord &record)
{
    // Goes straight to booking and skips the AlreadyStored check of
    // TransferOrderData_Thread_Start, because that check would match this very row and stop the
    // booking.
    BookOilTransaction(
        record.Ordernumber, record.Designation, record.Volume, record.DispensingDate, record.DispensingTime);
}

// On any failed read, the error goes to the ini error log with an SQL prefix and FSettings keeps
// the values it had. A missing row is given its own text in place of the store's error.
bool TVolvoConnector::DisplayAliveTestData()
{
    QString error;
    TSettingRow row;
    const TSettingStore::TReadResult read = TSettingStore(FConnectionName).Read(row, &error);
    if (read != TSettingStore::srRead) {
        if (read == TSettingStore::srNoRow)
            error = QStringLiteral("T_SETTING has no row 1");
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        return false;
    }
    // Only the stored columns are copied; the order fields in FSettings keep their values.
    VolvoSettings::TakeRow(row, FSettings);
    return true;
}

// The entered values are packed first so that the row and FSettings hold the same text. FSettings
// is replaced only after the update succeeds, so a failed save leaves the running values
// untouched.
bool TVolvoConnector::Protokoll_Volvo_Save(const TVOLVO_Data &entered)
{
    const TVOLVO_Data packed = VolvoSettings::Pack(entered);
    QString error;
    if (!TSettingStore(FConnectionName)
             .Update([&packed](TSettingRow &row) { VolvoSettings::ToRow(packed, row); }, &error)) {
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
        return false;
    }
    FSettings = packed;
    return true;
}

QString TVolvoConnector::OrderServiceUrl(TSoftware software) const
{
    // Any software other than pVolvo gets an empty string; so does pVolvo when no URL is set.
    return software == pVolvo ? FSettings.URL.trimmed() : QString();
}

void TVolvoConnector::RequestRelease(const TReleaseRequest &request)
{
    if (request.Software != pVolvo)
        return;
    // A Point requester with no URL set is dropped here without any answer; other requester kinds
    // go on to validation anyway.
    if (request.Requester.Kind == TRequesterKind::Point && FSettings.URL.trimmed().isEmpty())
        return;
    // The quality is looked up as its spare-part text in the dispensing store; that text becomes
    // partoperation and part of the duplicate key.
    CheckOrder_Thread_Start(request, TXmlDispensingStore(FConnectionName).SparePart(request.Quality), request.Litres);
}

void TVolvoConnector::CheckOrder_Thread_Start(const TReleaseRequest &asked, const QString &qualityname, double litres)
{
    const TReleaseRequest requester = CheckRequest(asked);
    // The order, and the product name joined with the Werknummer, are passed as the duplicate key.
    // A request reported as a duplicate gets no answer at all.
    if (FDoppelOrders.CheckDoppelOrder(requester.Order, qualityname + requester.Requester.Werknummer))
        return;
    // A copy of FSettings carries the credentials, dealer and URLs with the request, so a later
    // settings save does not change a request already queued.
    TVOLVO_Data data = FSettings;
    data.ordernumber = requester.Order;
    data.partoperation = qualityname;
    // Rounds to tenths, e.g. 1.26 becomes 1.3. REC1 itself sends only recordtype, dealer, branch
    // and ordernumber, so this value and Uhrzeit stay in data.
    data.quantity = VolvoRest::RoundQuantity(litres);
    data.Uhrzeit = QDateTime::currentDateTime();
    data.Werknummer = requester.Requester.Werknummer;
    LogDebug(QStringLiteral("Order Start") + QString(85, QLatin1Char('=')));
    LogDebug(QStringLiteral("Auftrag=") + requester.Order + QStringLiteral(" ProductNo=") + qualityname
        + QStringLiteral(" Menge=") + Number(litres) + QStringLiteral(" Pos=")
        + QString::number(CheckPosition(requester)) + QStringLiteral(" KMX=") + QString::number(requester.Requester.Kmx)
        + QStringLiteral(" Point=") + QString::number(requester.Requester.Point));
    Log(QStringLiteral("CheckOrder_Thread-GetOrderData______________________") + CheckOrder11(requester));
    // The callback runs when the queued step ends. ExecuteAsync calls done(false) on each failure
    // path it handles, so every request that passes the duplicate check is answered. With the
    // diagnosis window visible and FImmerFreigabe set, the order is released whatever the service
    // answered.
    Validate_Repair_Order(data, [this, requester](bool ok) {
        bool released = ok;
        if (FWindowVisible && FImmerFreigabe) {
            released = true;
            Log(QStringLiteral("Order immer freigeben!"));
        }
        Log(released ? QStringLiteral("Validate_Repair_Order=true") : QStringLiteral("Validate_Repair_Order=false"));
        TXmlDatEntry entry;
        // The reply entry carries only the normalized order number.
        entry.OrderNo = NormalizeOrder(requester.Order);
        Relay().Deliver(requester, released, entry);
    });
}

void TVolvoConnector::TransferOrderData_Thread_Start(
    const QString &Ordernumber, const QString &Produktname, double Amount, const QDate &Datum, const QTime &Uhrzeit)
{
    // Trims, then strips leading zeros but keeps at least one character, e.g. " 00420" becomes
    // "420" and "000" becomes "0".
    QString order = Ordernumber.trimmed();
    while (order.size() > 1 && order.front() == QLatin1Char('0'))
        order.remove(0, 1);
    QString error;
    if (TXmlDispensingStore(FConnectionName).AlreadyStored(order, Amount, Datum, Uhrzeit, &error)) {
        Log(QStringLiteral("TransferOrderData: already stored ") + order);
        return;
    }
    // A failed lookup is written to the ini error log but does not stop the booking; only a
    // positive match does.
    if (!error.isEmpty())
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
    BookOilTransaction(order, Produktname, Amount, Datum, Uhrzeit);
}

void TVolvoConnector::BookOilTransaction(
    const QString &Ordernumber, const QString &Produktname, double Amount, const QDate &Datum, const QTime &Uhrzeit)
{
    // The zeros are stripped again because BookDispensing calls here directly without going
    // through TransferOrderData_Thread_Start; NormalizeOrder then works on the stripped number.
    QString order = Ordernumber.trimmed();
    while (order.size() > 1 && order.front() == QLatin1Char('0'))
        order.remove(0, 1);
    order = NormalizeOrder(order);
    TVOLVO_Data data = FSettings;
    data.ordernumber = order;
    data.partoperation = Produktname;
    data.quantity = VolvoRest::RoundQuantity(Amount);
    // Datum holds the day at midnight, and Uhrzeit holds the same day with the dispensing time;
    // REC2 sends neither of them.
    data.Datum = QDateTime(Datum, QTime(0, 0));
    data.Uhrzeit = QDateTime(Datum, Uhrzeit);
    LogDebug(QStringLiteral("TransferOrderData Start") + QString(44, QLatin1Char('=')));
    LogDebug(QStringLiteral("Auftrag=") + order + QStringLiteral(" ProduktName=") + Produktname
        + QStringLiteral(" Menge=") + Number(Amount));
    Log(QStringLiteral("OIL_EXPORT:ordernumber=") + order);
    // The booked order may be asked for again at once, whichever product and unit asked.
    FDoppelOrders.DeleteOrder(order);
    // Unlike validation, FImmerFreigabe alone forces success here, whether the window is visible
    // or not. The result is only logged, and nothing is retried.
    Add_Oil_Transaction(data, [this](bool ok) {
        bool booked = ok;
        if (FImmerFreigabe) {
            booked = true;
            Log(QStringLiteral("Order immer freigeben!"));
        }
        Log(QStringLiteral("OIL_EXPORT:Result=") + (booked ? QLatin1Char('1') : QLatin1Char('0')));
    });
}

void TVolvoConnector::Validate_Repair_Order(const TVOLVO_Data &data, TBoolDone done)
{
    // The step captures data by value. finished is called after done, so the next queued request
    // is scheduled only after the caller has handled this answer.
    Enqueue([this, data, done](std::function<void()> finished) {
        Log(QStringLiteral("Validate_Repair_Order: dealer=") + data.dealer + QStringLiteral(" branch=") + data.branch
            + QStringLiteral(" ordernumber=") + data.ordernumber);
        ExecuteAsync(VolvoRest::Rec1(data), voValidate_Repair_Order_Request, data, [this, done, finished](bool ok) {
            Log(QStringLiteral("Validate Repair Order:Result=") + (ok ? QLatin1Char('1') : QLatin1Char('0')));
            done(ok);
            finished();
        });
    });
}

void TVolvoConnector::Add_Oil_Transaction(const TVOLVO_Data &data, TBoolDone done)
{
    // Same queueing as Validate_Repair_Order, with the REC2 body and the oil-transaction kind.
    Enqueue([this, data, done](std::function<void()> finished) {
        Log(QStringLiteral("Add Oil Transaction to Repair Order:ordernumber=") + data.ordernumber);
        ExecuteAsync(VolvoRest::Rec2(data), voAdd_Oil_Transaction_Request, data, [this, done, finished](bool ok) {
            Log(QStringLiteral("Add Oil Transaction to Repair Order:Result=")
                + (ok ? QLatin1Char('1') : QLatin1Char('0')));
            done(ok);
            finished();
        });
    });
}

void TVolvoConnector::Enqueue(TStep step)
{
    // Starts the queue only when idle; otherwise the running step's finished callback picks this
    // step up later.
    FQueue.enqueue(std::move(step));
    if (!FBusy)
        RunNext();
}

void TVolvoConnector::RunNext()
{
    // FBusy stays true from the dequeue until RunNext finds the queue empty, which is why
    // QueuedRequests also counts the running step.
    if (FQueue.isEmpty()) {
        FBusy = false;
        return;
    }
    FBusy = true;
    const TStep step = FQueue.dequeue();
    // The next request starts from the event loop, after this one has unwound.
    step([this] { QMetaObject::invokeMethod(this, &TVolvoConnector::RunNext, Qt::QueuedConnection); });
}

void TVolvoConnector::LogDebug(const QString &text)
{
    if (FDebug)
        Log(text);
}

void TVolvoConnector::Post(const QString &url, const QByteArray &body, const QByteArray &bearer, int timeoutS,
    std::function<void(const THttpReply &)> done)
{
    THttpRequest request;
    request.Method = "POST";
    // In strict mode, a malformed URL is marked invalid instead of being repaired.
    request.Url = QUrl(url, QUrl::StrictMode);
    request.Body = body;
    // The timeout is given in seconds with a floor of one, e.g. 0 or -3 give 1000 ms and 5 gives
    // 5000 ms.
    request.TimeoutMs = qMax(1, timeoutS) * 1000;
    request.Headers = {
        { "Authorization", "Bearer " + bearer },
        { "Accept", "*/*" },
        { "Content-Type", "application/json" },
    };
    // The job is parented to this connector, and its Finished signal hands the reply to done in
    // this object's context.
    auto *job = new THttpJob(this);
    connect(job, &THttpJob::Finished, this, done);
    job->Start(*FNetwork, request);
}

void TVolvoConnector::MakeToken(const TVOLVO_Data &data, TTokenDone done)
{
    LogDebug(QStringLiteral("MakeToken==================="));
    // Clears the shown token first, so the window never shows an old token while a new one is
    // being requested.
    emit TokenShown(QString());
    LogDebug(VolvoRest::MaskedTokenUrl(data));
    // The JWT is used both as the body and as the bearer of the token request. FClock supplies the
    // issue time and can be swapped through SetClock.
    const QByteArray jwt = VolvoRest::MakeJwt(data.Username, data.Password, FClock());
    LogDebug(QStringLiteral("HTTP-Post:Request token__________________"));
    Post(VolvoRest::TokenUrl(data), jwt, jwt, data.Timeout, [this, data, done](const THttpReply &reply) {
        // A transport failure hands on an empty token. The log names the token URL and user, but
        // not the password.
        if (!reply.Ok) {
            Log(QStringLiteral("MakeToken:Fehler:") + VolvoRest::ExcludeTrailingURLDelimiter(data.TOKEN_URL)
                + QLatin1Char(':') + data.Username);
            LogDebug(QStringLiteral("Exception: ") + reply.Error);
            done(QString());
            return;
        }
        LogDebug(QStringLiteral("Response: ") + QString::number(reply.Status));
        // A status other than 200, or a body without access_token, also gives an empty token, and
        // ExecuteAsync treats that as failure.
        const QString token = reply.Status == 200 ? VolvoRest::AccessToken(reply.Body) : QString();
        emit TokenShown(token);
        done(token);
    });
}

void TVolvoConnector::ExecuteAsync(
    const QByteArray &json, TValidate_Add_Oil_Type kind, const TVOLVO_Data &data, TBoolDone done)
{
    // Any kind other than the two request kinds answers false at once, before Active is emitted.
    if (kind != voValidate_Repair_Order_Request && kind != voAdd_Oil_Transaction_Request) {
        done(false);
        return;
    }
    // Active(true) is matched by Active(false) on each later path: no token, transport error,
    // non-200 status and decoded answer.
    emit Active(true);
    const QString status = KindName(kind);
    emit StatusChanged(status);
    LogDebug(status + QStringLiteral("==================="));
    Log(QStringLiteral("ExecuteAsync...") + status);
    MakeToken(data, [this, json, kind, data, done, status](const QString &token) {
        if (token.isEmpty()) {
            LogDebug(QStringLiteral("no token"));
            emit Active(false);
            done(false);
            return;
        }
        const QString url = VolvoRest::RequestUrl(data);
        emit RequestShown(kind, url, json);
        LogDebug(url);
        LogDebug(QString::fromUtf8(json));
        LogDebug(QStringLiteral("HTTP-Post__________________"));
        Post(url, json, token.toUtf8(), data.Timeout, [this, kind, data, done, status, url](const THttpReply &reply) {
            bool ok = false;
            if (!reply.Ok) {
                LogDebug(QStringLiteral("Exception___________________"));
                Log(QStringLiteral("ExecuteAsync:Fehler:") + status + QLatin1Char(':') + url + QLatin1Char(':')
                    + data.Username);
                LogDebug(reply.Error);
                emit StatusChanged(status + QStringLiteral("  ") + reply.Error);
            } else if (reply.Status != 200) {
                LogDebug(QStringLiteral("Response:") + QString::number(reply.Status));
                emit StatusChanged(status + QStringLiteral("  HTTP ") + QString::number(reply.Status));
            } else {
                emit ResponseShown(QStringLiteral("typ=") + status + QStringLiteral("_____________________\n")
                    + QString::fromUtf8(reply.Body));
                // Even an undecodable body still emits its fallback status text. ok is true only
                // when returncode is exactly "00", so a numeric 0 in the JSON, decoded as "0",
                // counts as failure.
                const TVolvoAnswer answer = VolvoRest::Decode(reply.Body, kind);
                if (!answer.Decoded)
                    Log(QStringLiteral("keine Verbindung:")
                        + (kind == voValidate_Repair_Order_Request ? QStringLiteral("Validate_Repair_Order")
                                                                   : QStringLiteral("Add_Oil_Transaction")));
                emit StatusChanged(answer.StatusText + QStringLiteral("   returncode=") + answer.Data.returncode
                    + QStringLiteral("   typ=") + status);
                ok = answer.Success();
            }
            LogDebug(QString(29, QLatin1Char('=')));
            emit Active(false);
            done(ok);
        });
    });
}
