/*
 * Serves the stock part of the web API: levels and deliveries for viewers, and adding or deleting
 * deliveries and setting reorder levels for managers. Each handler checks the request fully, then
 * checks that the database is connected, then hands the work to the hub's reports side and answers
 * from its callback, so the reply may come after the handler has returned. A change that succeeds
 * writes an audit row before the reply; when that row fails the reply is 500 even though the
 * change is stored. Callbacks hold a QPointer to this object and do nothing, not even reply, once
 * it is gone.
 */
#include "WebStock.h"

#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>

#include "Database.h"
#include "Hub.h"
#include "ReportWorker.h"
#include "Reports.h"
#include "WebApi.h"
#include "WebAuditTable.h"

namespace {

// The DELETE and PUT routes are registered with the prefixes; the part after them, read by
// PathRest, names the delivery or the product.
const QString DELIVERIES = QStringLiteral("/api/stock/deliveries");
const QString DELIVERY_PREFIX = QStringLiteral("/api/stock/deliveries/");
const QString REORDER_PREFIX = QStringLiteral("/api/stock/reorder-levels/");

// Three decimals, e.g. 12.5 becomes "12.500", for the audit texts and for comparing reorder
// levels.
QString LitresText(double litres) { return QString::number(litres, 'f', 3); }

// The body as an object, or an answered 400.
std::optional<QJsonObject> BodyObject(const TWebRequest &request, const TReplyFunction &reply)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(request.Body, &parseError);
    // Valid JSON that is not an object, such as an array, is refused too; the 400 is already sent,
    // so callers only return.
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        reply(TWebReply::Error(400, QStringLiteral("the body must be a JSON object")));
        return std::nullopt;
    }
    return document.object();
}

} // namespace

TWebStock::TWebStock(THub &hub, QObject *parent)
    : QObject(parent)
    , FHub(hub)
{
}

void TWebStock::AddRoutes(TWebApi &api)
{
    // Reading needs the viewer role; every change needs wrManager.
    api.Route("GET", QStringLiteral("/api/stock"), wrViewer,
        [this](const TWebRequest &, const TWebSession &, QTcpSocket *, const TReplyFunction &reply) { Get(reply); });
    api.Route("POST", DELIVERIES, wrManager,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            AddDelivery(request, session, reply);
        });
    api.Route("DELETE", DELIVERY_PREFIX, wrManager,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            DeleteDelivery(request, session, reply);
        });
    api.Route("PUT", REORDER_PREFIX, wrManager,
        [this](const TWebRequest &request, const TWebSession &session, QTcpSocket *, const TReplyFunction &reply) {
            SetReorderLevel(request, session, reply);
        });
}

QString TWebStock::DeliveryText(const TStockDelivery &delivery)
{
    // The one-line description a delivery leaves in the audit: normalised product, date, litres
    // with three decimals and " l", then the trimmed note when it has any text; litres 12.5 give
    // "12.500 l".
    QString text = TStockStore::NormalProduct(delivery.Productnumber) + QLatin1Char(' ')
        + DateText(delivery.DeliveryDate) + QLatin1Char(' ') + LitresText(delivery.Litres) + QStringLiteral(" l");
    if (!delivery.Note.trimmed().isEmpty())
        text += QLatin1Char(' ') + delivery.Note.trimmed();
    return text;
}

QJsonObject TWebStock::Json(const TStockResult &stock)
{
    QJsonArray levels;
    // remaining and belowReorderLevel come from TStockLevel; firstDelivery is null when
    // FirstDelivery is not a valid date.
    for (const TStockLevel &level : stock.Levels)
        levels.append(QJsonObject { { QStringLiteral("product"), level.Productnumber },
            { QStringLiteral("name"), level.Productname }, { QStringLiteral("delivered"), level.Delivered },
            { QStringLiteral("dispensed"), level.Dispensed }, { QStringLiteral("remaining"), level.Remaining() },
            { QStringLiteral("reorderLevel"), level.ReorderLevel },
            { QStringLiteral("belowReorderLevel"), level.BelowReorderLevel() },
            { QStringLiteral("firstDelivery"),
                level.FirstDelivery.isValid() ? QJsonValue(DateText(level.FirstDelivery)) : QJsonValue() } });
    QJsonArray deliveries;
    for (const TStockDelivery &d : stock.Deliveries)
        deliveries.append(QJsonObject { { QStringLiteral("id"), d.Id }, { QStringLiteral("product"), d.Productnumber },
            { QStringLiteral("date"), DateText(d.DeliveryDate) }, { QStringLiteral("litres"), d.Litres },
            { QStringLiteral("note"), d.Note } });
    return QJsonObject { { QStringLiteral("levels"), levels }, { QStringLiteral("deliveries"), deliveries } };
}

void TWebStock::Get(const TReplyFunction &reply)
{
    if (!FHub.DataModule().Connected()) {
        reply(TWebReply::Error(503, QStringLiteral("the database is not open")));
        return;
    }
    // Shared so the job filling the result and the callback reading it reach the same object after
    // Get has returned.
    auto stock = std::make_shared<TStockResult>();
    FHub.Reports().Worker().Run([stock](const QSqlDatabase &db, QString *) { *stock = TStockStore::Load(db); },
        [stock, reply](const QString &error) {
            // The worker's error comes first; otherwise a load that is not Ok answers with its own
            // error, both as 503.
            if (!error.isEmpty() || !stock->Ok) {
                reply(TWebReply::Error(503, error.isEmpty() ? stock->Error : error));
                return;
            }
            reply(TWebReply::Json(QJsonDocument(Json(*stock))));
        });
}

// Returns false after replying 500 itself, so a caller stops without replying again; the address
// is the request's peer and the time is UTC.
bool TWebStock::Audit(const TWebRequest &request, const TWebSession &session, const QString &what,
    const QString &oldValue, const QString &newValue, const TReplyFunction &reply)
{
    TWebAuditEntry entry;
    entry.Time = QDateTime::currentDateTimeUtc();
    entry.User = session.User;
    entry.Address = request.Peer.toString();
    entry.What = what;
    entry.OldValue = oldValue;
    entry.NewValue = newValue;
    QString error;
    if (TWebAuditTable(FHub.DataModule().Database()).Write(entry, &error))
        return true;
    reply(TWebReply::Error(500, QStringLiteral("audit row could not be written: ") + error));
    return false;
}

void TWebStock::AddDelivery(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    const auto body = BodyObject(request, reply);
    if (!body)
        return;
    for (auto it = body->begin(); it != body->end(); ++it) {
        // Unknown keys are refused before any value is read, so a misspelt field is never dropped
        // silently.
        static const QStringList known { QStringLiteral("product"), QStringLiteral("date"), QStringLiteral("litres"),
            QStringLiteral("note") };
        if (!known.contains(it.key())) {
            reply(TWebReply::Error(400, QStringLiteral("unknown field: %1").arg(it.key().left(50))));
            return;
        }
    }
    const QJsonValue product = body->value(QStringLiteral("product"));
    const QJsonValue date = body->value(QStringLiteral("date"));
    const QJsonValue litres = body->value(QStringLiteral("litres"));
    const QJsonValue note = body->value(QStringLiteral("note"));
    // note may be left out and then becomes an empty text; litres must be a JSON number, not a
    // numeric string.
    if (!product.isString() || !date.isString() || !litres.isDouble() || !(note.isString() || note.isUndefined())) {
        reply(TWebReply::Error(400,
            QStringLiteral("a delivery is {\"product\": \"011\", \"date\": \"yyyy-MM-dd\", \"litres\": number, "
                           "\"note\": text}")));
        return;
    }
    TStockDelivery delivery;
    delivery.Productnumber = product.toString();
    // A date that does not parse becomes an invalid QDate and is left for CheckDelivery to judge.
    delivery.DeliveryDate = DateFromText(date.toString()).value_or(QDate());
    delivery.Litres = litres.toDouble();
    delivery.Note = note.toString();
    const QString refused = TStockStore::CheckDelivery(delivery);
    if (!refused.isEmpty()) {
        reply(TWebReply::Error(400, refused));
        return;
    }
    // Checked after the body, so bad input gets 400 even when the database is closed.
    if (!FHub.DataModule().Connected()) {
        reply(TWebReply::Error(503, QStringLiteral("the database is not open")));
        return;
    }
    QPointer<TWebStock> self(this);
    // Request, session, delivery and reply are captured by value, since the callback may run after
    // this handler has returned.
    FHub.Reports().AddDelivery(delivery, [self, request, session, delivery, reply](const TStockOutcome &outcome) {
        if (!self)
            return;
        if (!outcome.Error.isEmpty()) {
            reply(TWebReply::Error(500, QStringLiteral("the delivery could not be stored: ") + outcome.Error));
            return;
        }
        if (!self->Audit(request, session, QStringLiteral("stock delivery %1").arg(outcome.Id), QString(),
                DeliveryText(delivery), reply))
            return;
        // 201 with the new row's id, which also names the audit entry, e.g. "stock delivery 42".
        reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("id"), outcome.Id } }), 201));
    });
}

void TWebStock::DeleteDelivery(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    const QString idText = TWebApi::PathRest(request, DELIVERY_PREFIX);
    bool ok = false;
    const qint64 id = idText.toLongLong(&ok);
    // Only the plain decimal form passes: "7" is accepted, while "007" and "+7" fail the round
    // trip and "0" is below 1.
    if (!ok || id < 1 || idText != QString::number(id)) {
        reply(TWebReply::Error(400, QStringLiteral("a delivery is named by its number")));
        return;
    }
    if (!FHub.DataModule().Connected()) {
        reply(TWebReply::Error(503, QStringLiteral("the database is not open")));
        return;
    }
    QPointer<TWebStock> self(this);
    FHub.Reports().DeleteDelivery(id, [self, request, session, id, reply](const TStockOutcome &outcome) {
        if (!self)
            return;
        if (!outcome.Error.isEmpty()) {
            reply(TWebReply::Error(500, QStringLiteral("the delivery could not be deleted: ") + outcome.Error));
            return;
        }
        // No error but nothing removed means there was no such delivery: 404, and no audit row.
        if (!outcome.Removed) {
            reply(TWebReply::Error(404, QStringLiteral("there is no delivery %1").arg(id)));
            return;
        }
        // The audit keeps the deleted delivery's text as the old value and an empty new value.
        if (!self->Audit(request, session, QStringLiteral("stock delivery %1").arg(id), DeliveryText(*outcome.Removed),
                QString(), reply))
            return;
        reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("ok"), true } })));
    });
}

void TWebStock::SetReorderLevel(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply)
{
    const QString product = TWebApi::PathRest(request, REORDER_PREFIX);
    const auto body = BodyObject(request, reply);
    if (!body)
        return;
    const QJsonValue litres = body->value(QStringLiteral("litres"));
    // The body must hold exactly one key, litres, and it must be a JSON number.
    if (body->size() != 1 || !litres.isDouble()) {
        reply(TWebReply::Error(400, QStringLiteral("a reorder level is {\"litres\": number} (0 removes it)")));
        return;
    }
    const QString refused = TStockStore::CheckReorderLevel(product, litres.toDouble());
    if (!refused.isEmpty()) {
        reply(TWebReply::Error(400, refused));
        return;
    }
    if (!FHub.DataModule().Connected()) {
        reply(TWebReply::Error(503, QStringLiteral("the database is not open")));
        return;
    }
    // The normalised product number is what gets stored, audited and sent back.
    const QString normal = TStockStore::NormalProduct(product);
    const double level = litres.toDouble();
    QPointer<TWebStock> self(this);
    FHub.Reports().SetReorderLevel(
        normal, level, [self, request, session, normal, level, reply](const TStockOutcome &outcome) {
            if (!self)
                return;
            if (!outcome.Error.isEmpty()) {
                reply(TWebReply::Error(500, QStringLiteral("the reorder level could not be stored: ") + outcome.Error));
                return;
            }
            const QString oldText = LitresText(outcome.PreviousLevel);
            // Both levels are compared as three-decimal texts, so 5 and 5.0001 count as equal and
            // leave no audit row; a negative level is written as 0.000.
            const QString newText = LitresText(std::max(level, 0.0));
            if (oldText != newText
                && !self->Audit(
                    request, session, QStringLiteral("reorder level %1").arg(normal), oldText, newText, reply))
                return;
            // The reply carries the level as sent, not the clamped text.
            reply(TWebReply::Json(QJsonDocument(
                QJsonObject { { QStringLiteral("product"), normal }, { QStringLiteral("reorderLevel"), level } })));
        });
}
