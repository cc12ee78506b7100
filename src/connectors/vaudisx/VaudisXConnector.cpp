/*
 * Answers release questions for the VaudisX system by fetching the service order over TVaudisXRest
 * and deciding on it with VaudisXAnswer. RequestRelease builds a TVaudisXCheck and a login for the
 * asking controller or unit. CheckOrder lets FDoppelOrders drop a question it reports as a
 * duplicate and otherwise starts the fetch. Evaluate logs the answer, applies the administration
 * switches and hands the verdict to Relay(). Booking a stored dispensing removes its order from
 * FDoppelOrders again, and the diagnostic reuses the same REST path with the order-list query.
 */
#include "VaudisXConnector.h"

#include <QLocale>

#include "AliveTestRunner.h"
#include "AppContext.h"
#include "ConnectorNetwork.h"
#include "ConnectorRouter.h"
#include "DispensingRecord.h"
#include "VaudisXRest.h"
#include "XmlConnector.h"
#include "XmlDispensingStore.h"

namespace {

// Capitalised words for the log lines.
QString Bool(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Uses the C locale in shortest form, so log lines read 40 or 12.5 whatever the system locale is.
QString Number(double value) { return QLocale::c().toString(value, 'g', QLocale::FloatingPointShortest); }

} // namespace

// Without an injected network, one is built from the ini values and parented to this connector.
// FRest is built from *FNetwork, which relies on FNetwork being declared before FRest.
TVaudisXConnector::TVaudisXConnector(
    TAppContext &context, const QString &connectionName, QObject *parent, TConnectorNetwork *network)
    : QObject(parent)
    , TOrderCheckConnector(*this, context, pVaudisX, QStringLiteral("VaudisX: "))
    , FContext(context)
    , FConnectionName(connectionName)
    , FNetwork(network ? network : TConnectorNetwork::FromIni(context, this))
    , FRest(new TVaudisXRest(*FNetwork, this))
{
    // Messages from the duplicate list and from the REST log both end up as AddStatus lines.
    FDoppelOrders.SetLog([this](const QString &text) { emit AddStatus(text); });
    connect(FRest, &TVaudisXRest::Log, this, &TVaudisXConnector::AddStatus);
}

// Booking only frees the order in the duplicate list; nothing is sent to the service.
void TVaudisXConnector::BookDispensing(const TDispensingRecord &record) { TransferOrderData(record.Ordernumber); }

void TVaudisXConnector::AttachAliveTest(TXmlConnector &xml)
{
    // The diagnostic runs with the connection values the alive test hands in rather than with
    // FConnection.
    xml.AliveTests().SetDiagnostic([this](const TXmlConnection &entered, std::function<void(bool)> done) {
        Diagnostic(entered, std::move(done));
    });
}

TVaudisXLogin TVaudisXConnector::LoginFor(const TXmlConnection &connection, int kmx) const
{
    TVaudisXLogin login;
    login.BaseServiceURL = connection.Url;
    login.APIService = connection.APIservice;
    login.APPId = connection.Username;
    login.APIKey = connection.Password;
    login.SubSystemName = connection.SubSystemName;
    QString error;
    // Region, dealer, brand and country come from the dealer row of controller kmx. A database
    // error is written to the ini error log, and the login goes on with whatever Dealer returned.
    const TDealerIdent dealer = TXmlDispensingStore(FConnectionName).Dealer(kmx, &error);
    if (!error.isEmpty())
        FContext.WriteErrorMessageToIniFile(QStringLiteral("SQL EXCEPTION: ") + error);
    login.Region = dealer.Region;
    login.Dealer = dealer.Dealer;
    login.Brand = dealer.Brand;
    login.CountryCode = dealer.Country;
    return login;
}

TVaudisXLogin TVaudisXConnector::UnitLogin(int unitNumber) const
{
    // A unit signs with its own dealer row (unit number + 100, edited on the
    // unit tab); a unit without one works for the first controller's dealer.
    const int own = unitNumber + UNIT_DEALER_OFFSET;
    // For example, unit 3 looks for dealer row 103; unit 0, or a unit without its row, signs with
    // row 1.
    if (unitNumber > 0 && TXmlDispensingStore(FConnectionName).FindDealer(own))
        return Login(own);
    return Login(1);
}

QString TVaudisXConnector::OrderServiceUrl(TSoftware software) const
{
    // An empty FConnection.Url also reports VaudisX itself as not configured.
    return software == pVaudisX ? FConnection.Url : QString();
}

void TVaudisXConnector::RequestRelease(const TReleaseRequest &request)
{
    // Questions for other systems are ignored and get no verdict here.
    if (request.Software != pVaudisX)
        return;
    const bool unit = request.Requester.Kind == TRequesterKind::Unit;
    // A unit question is passed on even when FConnection.Url is empty; a controller question then
    // gets no verdict.
    if (!unit && FConnection.Url.isEmpty())
        return;
    TVaudisXCheck check;
    check.Requester = CheckRequest(request);
    // The quality is mapped to its spare-part name, which is part of the duplicate key and of the
    // delivered entry.
    check.Qualityname = TXmlDispensingStore(FConnectionName).SparePart(request.Quality);
    check.Quantity = request.Litres;
    CheckOrder(check, unit ? UnitLogin(request.Requester.UnitNumber) : Login(request.Requester.Kmx));
}

void TVaudisXConnector::CheckOrder(const TVaudisXCheck &check, const TVaudisXLogin &login)
{
    // The key is order plus spare part plus Werknummer. A question CheckDoppelOrder reports as
    // pending gets neither a fetch nor a verdict.
    if (FDoppelOrders.CheckDoppelOrder(check.Requester.Order, check.Qualityname + check.Requester.Requester.Werknummer))
        return;
    emit AddStatus(QStringLiteral("Request OrderData______________________"));
    // check and login are captured by value because the reply arrives later, after this call has
    // returned.
    FRest->Get(login, VaudisXRequest::ORDER, check.Requester.Order,
        [this, check, login](const THttpReply &reply) { Evaluate(check, login, reply); });
}

void TVaudisXConnector::Evaluate(const TVaudisXCheck &check, const TVaudisXLogin &login, const THttpReply &reply)
{
    TVaudisXAnswer answer;
    // A failed fetch skips the log block and leaves the answer at its defaults, so the verdict is
    // "not released" unless always-release applies.
    if (reply.Ok) {
        bool dumped = false;
        const QStringList lines = VaudisXAnswer::Dump(reply.Body, &dumped);
        for (const QString &line : lines)
            emit AddStatus(line);
        // "no Result" means the body was neither a JSON object nor an array; the raw body is added
        // only for a readable one and only when FShowJson is set.
        if (!dumped)
            emit AddStatus(QStringLiteral("no Result"));
        else if (FShowJson)
            emit AddStatus(QString::fromUtf8(reply.Body));
        answer = VaudisXAnswer::ParseOrder(reply.Body, FSimulation);
        emit AddStatus(QStringLiteral("____________________________VaudisX:") + answer.ResponseStatus);
        emit AddStatus(QStringLiteral("fehlend                  :") + QString::number(answer.Missing));
        emit AddStatus(QStringLiteral("Response-Message         :") + answer.ResponseMessage);
        emit AddStatus(QStringLiteral("Response-Status          :") + answer.ResponseDataStatus);
        emit AddStatus(QStringLiteral("Response-OrderType       :") + answer.ResponseOrderType);
        emit AddStatus(QStringLiteral("Response-OrderNr         :") + answer.ResponseOrderNr);
        emit AddStatus(QStringLiteral("Response-Quantity        :") + Number(answer.ResponseQuantity));
        emit AddStatus(QStringLiteral("Response-Qualityname     :") + answer.ResponseQualityname);
        emit AddStatus(QStringLiteral("Status                   :") + Bool(answer.OrderDataOk()));
        emit AddStatus(QStringLiteral("____________________________Job:end"));
    }
    // OrderShown fires for every reply, with an empty order and 0 after a failure.
    emit OrderShown(answer.ResponseOrderNr, answer.ResponseQuantity, answer.OrderDataOk());
    bool released = VaudisXAnswer::Release(answer, check.Requester.Order, check.Quantity);
    // Always-release takes effect only while the administration window is visible, and both
    // switches must be on.
    if (FWindowVisible && FImmerFreigabe) {
        released = true;
        emit AddStatus(QStringLiteral("CheckOrder:immer Freigabe"));
    }
    LogRequest(check, login, released);
    TXmlDatEntry entry;
    // The entry carries the normalised order and the login's dealer values. OrderItemId stays
    // empty here because RequestRelease never sets VehicleNr.
    entry.OrderNo = NormalizeOrder(check.Requester.Order);
    entry.SparepartNo = check.Qualityname;
    entry.CountryCode = login.CountryCode;
    entry.Region = login.Region;
    entry.Dealer = login.Dealer;
    entry.OrderItemId = check.VehicleNr;
    entry.StocksTypeOrder = check.Quantity;
    Relay().Deliver(check.Requester, released, entry);
}

void TVaudisXConnector::LogRequest(const TVaudisXCheck &check, const TVaudisXLogin &login, bool released)
{
    const TReleaseRequest &r = check.Requester;
    // Units are named by Werknummer, bus points by controller and point.
    emit AddStatus(r.Requester.Kind == TRequesterKind::Unit
            ? QStringLiteral("Dispenser                :W/LAN=") + r.Requester.Werknummer
            : QStringLiteral("Dispenser                :seriell=") + QString::number(r.Requester.Kmx)
                + QStringLiteral(" / ") + QString::number(r.Requester.Point));
    emit AddStatus(QStringLiteral("Request-CountryCode      :") + login.CountryCode);
    emit AddStatus(QStringLiteral("Request-Region           :") + login.Region);
    emit AddStatus(QStringLiteral("Request-Dealer           :") + login.Dealer);
    emit AddStatus(QStringLiteral("Request-OrderNr          :") + r.Order);
    emit AddStatus(QStringLiteral("Request-Quantity         :") + Number(check.Quantity));
    emit AddStatus(QStringLiteral("Request-Qualityname      :") + check.Qualityname);
    emit AddStatus(QStringLiteral("Request-Pos              :") + QString::number(CheckPosition(r)));
    emit AddStatus(QStringLiteral("CheckOrderData-Freigabe  :") + Bool(released));
    emit AddStatus(QStringLiteral("____________________________CheckOrderData:end"));
}

void TVaudisXConnector::TransferOrderData(const QString &order)
{
    emit AddStatus(QStringLiteral("TransferOrderData..."));
    FDoppelOrders.DeleteOrder(order);
}

void TVaudisXConnector::Diagnostic(const TXmlConnection &connection, std::function<void(bool)> done)
{
    // The values are trimmed first; without a URL the diagnostic fails at once and sends nothing.
    const TXmlConnection values = connection.Trimmed();
    if (values.Url.isEmpty()) {
        done(false);
        return;
    }
    // The dealer values come from controller 1. done gets true only for a 2xx reply whose "status"
    // contains "success".
    FRest->Get(LoginFor(values, 1), VaudisXRequest::ORDER_LIST, QString(),
        [done](const THttpReply &reply) { done(reply.Ok && VaudisXAnswer::DiagnosticOk(reply.Body)); });
}
