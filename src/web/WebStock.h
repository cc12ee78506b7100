#pragma once

#include <QJsonObject>
#include <QObject>

#include "StockStore.h"
#include "WebHttp.h"
#include "WebSessions.h"

class THub;
class TWebApi;

// The hand-entered stock for the browser: the levels and deliveries (every
// role, as the overview shows the stock), and deliveries entered or deleted
// and reorder levels set (manager and up) through the reports engine as the
// window's stock form does. Input is checked by the engine's own check before
// anything is queued; the answer waits for the outcome, and every change
// leaves an audit row.
class TWebStock : public QObject
{
    Q_OBJECT

public:
    TWebStock(THub &hub, QObject *parent = nullptr);

    void AddRoutes(TWebApi &api);
    static QJsonObject Json(const TStockResult &stock);
    // "011 2026-03-02 200.000 l drum 4" as the audit log shows a delivery.
    static QString DeliveryText(const TStockDelivery &delivery);

private:
    void Get(const TReplyFunction &reply);
    void AddDelivery(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    void DeleteDelivery(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    void SetReorderLevel(const TWebRequest &request, const TWebSession &session, const TReplyFunction &reply);
    // false with the 500 answered when the row cannot be written.
    bool Audit(const TWebRequest &request, const TWebSession &session, const QString &what, const QString &oldValue,
        const QString &newValue, const TReplyFunction &reply);

    THub &FHub;
};
