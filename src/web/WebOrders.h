#pragma once

#include <QObject>
#include <QStringList>

#include "WebHttp.h"

class THub;
class TOrderListModel;
class TWebApi;

// The open order list for the web interface, searchable: the cells as the
// window's Orders tab shows them (TOrderListModel), matched on the main
// thread where the list lives, a slice of rows per turn of the event loop,
// so that a list of a million positions never holds the bus up. The answer
// is bounded by its limit.
class TWebOrders : public QObject
{
    Q_OBJECT

public:
    static constexpr int DEFAULT_LIMIT = 100;
    static constexpr int MAX_LIMIT = 500;
    static constexpr int MAX_QUERY = 40;
    static constexpr int SLICE_ROWS = 20000;
    // A list that changes under a search this often makes it start over.
    static constexpr int MAX_RESTARTS = 3;

    explicit TWebOrders(THub &hub, QObject *parent = nullptr);
    ~TWebOrders() override;

    // GET /api/orders (viewer).
    void AddRoutes(TWebApi &api);
    // GET /api/orders?q=&limit=
    void Search(const TWebRequest &request, const TReplyFunction &reply);

    // The columns of the list's format, by name; which of them a search
    // looks at (not the quantities).
    QStringList ColumnNames() const;
    bool Searched(int column) const;

private:
    THub &FHub;
    TOrderListModel *FModel = nullptr;
};
