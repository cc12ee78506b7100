/*
 * Serves GET /api/orders by searching the hub's order list through an order list model, so the
 * matched and returned cells are the model's cell texts. Search checks the query, then runs a step
 * closure that scans up to SLICE_ROWS rows per call and queues itself again through a zero-delay
 * timer until the list is done or a match beyond the limit turns up. Each step compares the list's
 * change counter with the one saved earlier and starts the scan over on a difference, giving up
 * with 409 after MAX_RESTARTS restarts. ColumnNames and Searched decide which column names the
 * answer carries and which cells the text is compared with.
 */
#include "WebOrders.h"

#include <memory>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include "Hub.h"
#include "OrderList.h"
#include "OrderListModel.h"
#include "WebApi.h"

namespace {

// ofStandard, and any value the switch does not list, fall through to "standard".
QString FormatName(TOrderFormat format)
{
    switch (format) {
    case ofAutoline:
        return QStringLiteral("autoline");
    case ofAutolineCsv:
        return QStringLiteral("autolineCsv");
    case ofStandard:
        break;
    }
    return QStringLiteral("standard");
}

// One search, stepping through the list; ends itself after answering.
struct TOrderSearch
{
    // The trimmed, fully decoded query text; empty matches every row.
    QString Text;
    int Limit = 0;
    // The next row to examine; set to the list's count once a match beyond Limit is seen, which
    // ends the scan.
    int Row = 0;
    int Restarts = 0;
    // The list's change counter as seen at the start or at the last restart.
    quint64 Changes = 0;
    QJsonArray Rows;
    // Set when a further match exists after Limit rows were collected.
    bool More = false;
    TReplyFunction Reply;
};

} // namespace

// The model is a child of this object, so it is deleted along with it.
TWebOrders::TWebOrders(THub &hub, QObject *parent)
    : QObject(parent)
    , FHub(hub)
    , FModel(new TOrderListModel(hub.Orders(), this))
{
}

TWebOrders::~TWebOrders() = default;

void TWebOrders::AddRoutes(TWebApi &api)
{
    // The session and socket are not used: the answer goes through reply alone.
    api.Route("GET", QStringLiteral("/api/orders"), wrViewer,
        [this](const TWebRequest &request, const TWebSession &, QTcpSocket *, const TReplyFunction &reply) {
            Search(request, reply);
        });
}

QStringList TWebOrders::ColumnNames() const
{
    switch (FHub.Orders().Format()) {
    case ofAutoline:
        return { QStringLiteral("order"), QStringLiteral("position"), QStringLiteral("product"),
            QStringLiteral("quantity"), QStringLiteral("limit"), QStringLiteral("registration") };
    case ofAutolineCsv:
        return { QStringLiteral("wipNo"), QStringLiteral("lineNo"), QStringLiteral("product"),
            QStringLiteral("quantity"), QStringLiteral("registration"), QStringLiteral("chassis") };
    case ofStandard:
        break;
    }
    return { QStringLiteral("order"), QStringLiteral("position"), QStringLiteral("product"),
        QStringLiteral("quantity") };
}

bool TWebOrders::Searched(int column) const
{
    // QStringList::value gives an empty name for a column past the end, and an empty name counts
    // as searched.
    const QString name = ColumnNames().value(column);
    return name != QLatin1String("quantity") && name != QLatin1String("limit");
}

void TWebOrders::Search(const TWebRequest &request, const TReplyFunction &reply)
{
    for (const auto &[key, value] : request.Query.queryItems()) {
        if (key != QLatin1String("q") && key != QLatin1String("limit")) {
            // The echoed key is cut to 40 characters.
            reply(TWebReply::Error(400, QStringLiteral("unknown parameter '%1'").arg(key.left(40))));
            return;
        }
    }
    auto search = std::make_shared<TOrderSearch>();
    search->Text = request.Query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
    if (search->Text.size() > MAX_QUERY) {
        reply(TWebReply::Error(400, QStringLiteral("'q' has at most %1 characters").arg(MAX_QUERY)));
        return;
    }
    search->Limit = DEFAULT_LIMIT;
    if (request.Query.hasQueryItem(QStringLiteral("limit"))) {
        bool ok = false;
        // toInt fails on text that is not a number, so "abc" gives 400, as do 0 and anything above
        // MAX_LIMIT.
        search->Limit = request.Query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
        if (!ok || search->Limit < 1 || search->Limit > MAX_LIMIT) {
            reply(TWebReply::Error(400, QStringLiteral("'limit' must be a number from 1 to %1").arg(MAX_LIMIT)));
            return;
        }
    }
    search->Reply = reply;
    search->Changes = FHub.Orders().Changes();

    // A step run after this object is gone sees a null pointer and returns without touching the
    // list.
    const QPointer<TWebOrders> self(this);
    // The closure needs a shared_ptr so it can queue itself; inside, it holds only a weak_ptr, so
    // when this local goes out of scope after a call that did not queue again, the closure and the
    // search are freed.
    auto step = std::make_shared<std::function<void()>>();
    // The step holds itself only while it is queued.
    *step = [self, search, weak = std::weak_ptr<std::function<void()>>(step)]() {
        if (!self)
            return;
        const TOrderList &list = self->FHub.Orders();
        if (list.Changes() != search->Changes) {
            // Rows moved under the search: start over, a few times at most.
            search->Changes = list.Changes();
            // With MAX_RESTARTS at 3, the fourth change seen ends the search with 409.
            if (++search->Restarts > MAX_RESTARTS) {
                search->Reply(TWebReply::Error(409, QStringLiteral("the order list keeps changing; search again")));
                return;
            }
            // Row, Rows and More are reset together so rows read before the change never mix with
            // rows read after it.
            search->Row = 0;
            search->Rows = QJsonArray();
            search->More = false;
        }
        const int columns = self->FModel->columnCount();
        const int count = list.Count();
        // Example: with 50000 rows the steps cover 0 to 19999, 20000 to 39999 and 40000 to 49999,
        // three passes of the event loop.
        const int end = qMin(count, search->Row + SLICE_ROWS);
        for (; search->Row < end; ++search->Row) {
            QStringList cells;
            // An empty text matches every row; otherwise any searched cell containing the text,
            // ignoring case, makes a match. All cells are still read, since a matching row goes
            // into the answer whole.
            bool match = search->Text.isEmpty();
            for (int column = 0; column < columns; ++column) {
                cells << self->FModel->CellText(search->Row, column);
                if (!match && self->Searched(column))
                    match = cells.constLast().contains(search->Text, Qt::CaseInsensitive);
            }
            if (!match)
                continue;
            // The first match past Limit is not stored: it only sets More and moves Row to count,
            // which ends both this loop and the scan.
            if (search->Rows.size() == search->Limit) {
                search->More = true;
                search->Row = count;
                break;
            }
            search->Rows.append(QJsonArray::fromStringList(cells));
        }
        if (search->Row < count) {
            // The timer is owned by self, so it is dropped if self goes first; its copy of next
            // keeps the closure alive until it runs.
            if (const auto next = weak.lock())
                QTimer::singleShot(0, self, [next] { (*next)(); });
            return;
        }
        // count is the number of rows in the whole list, not the number of matches.
        search->Reply(
            TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("format"), FormatName(list.Format()) },
                { QStringLiteral("columns"), QJsonArray::fromStringList(self->ColumnNames()) },
                { QStringLiteral("count"), count }, { QStringLiteral("rows"), search->Rows },
                { QStringLiteral("more"), search->More }, { QStringLiteral("limit"), search->Limit } })));
    };
    (*step)();
}
