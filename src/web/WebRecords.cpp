/*
 * Serves GET /api/records as JSON pages and as CSV downloads, reading the dispensing records on
 * the reports engine's worker. Parse checks the query against a fixed set of parameters and fills
 * a filter plus either the page limit and cursor or the download's headline and language. List
 * runs one read on the worker and answers with rows, the next cursor, the total and the state
 * names. Csv hands the socket to a TWebRecordStream, which writes a chunked HTTP answer itself and
 * reads the records chunk by chunk, starting each read only when the socket's pending output is
 * below LOW_WATER. Record changes, gathered over COALESCE, are published as a "records" event.
 */
#include "WebRecords.h"

#include <memory>

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QTcpSocket>

#include "AppContext.h"
#include "ConnectionGuard.h"
#include "DataExport.h"
#include "DataPaths.h"
#include "DataViewModel.h"
#include "DeliveryCondition.h"
#include "Hub.h"
#include "IniFile.h"
#include "LanguageText.h"
#include "RecordDelivery.h"
#include "ReportWorker.h"
#include "Reports.h"
#include "SoftwareProfile.h"
#include "WebApi.h"
#include "WebEvents.h"
#include "WebTexts.h"

namespace {

// The delivery states by the names the interface uses.
const char *const STATE_NAMES[DELIVERY_STATE_COUNT] = { "notSent", "waiting", "confirmed", "givenUp", "written",
    "pending" };

// A state outside the table gives an empty name, so the JSON "state" is then empty.
QString StateName(int state)
{
    return state >= 0 && state < DELIVERY_STATE_COUNT ? QString::fromLatin1(STATE_NAMES[state]) : QString();
}

QJsonObject RowJson(const QSqlRecord &row)
{
    const auto text = [&row](const char *field) { return row.value(QLatin1String(field)).toString(); };
    // Missing or null columns come out as empty text, or as 0 for the id and litres, by QVariant's
    // conversions.
    return QJsonObject { { QStringLiteral("id"), row.value(QStringLiteral("ID")).toLongLong() },
        { QStringLiteral("order"), text("Ordernumber") }, { QStringLiteral("costCentre"), text("CostCentre") },
        { QStringLiteral("product"), text("Productnumber") }, { QStringLiteral("productName"), text("Productname") },
        { QStringLiteral("kmx"), text("KMX") }, { QStringLiteral("point"), text("POINT") },
        { QStringLiteral("user"), text("Usernumber") }, { QStringLiteral("userName"), text("Username") },
        { QStringLiteral("litres"), row.value(QStringLiteral("Volume")).toDouble() },
        { QStringLiteral("date"), text("DispensingDate") }, { QStringLiteral("time"), text("DispensingTime") },
        { QStringLiteral("state"), StateName(row.value(QStringLiteral("DeliveryState")).toInt()) } };
}

} // namespace

// One download: head, headline, then a chunk read on the worker, written,
// and the next read once the socket has drained below LOW_WATER. Lives as
// the socket's child, so a client that goes ends it; a chunk that comes back
// after that is dropped. The server's connections are children of its
// listener, which is older than the API: they, and with them the downloads,
// go before the owner.
class TWebRecordStream : public QObject
{
public:
    // Separator, fields and titles are fixed here, so a running download keeps them even if the
    // settings change meanwhile.
    TWebRecordStream(TWebRecords &owner, const TRecordQuery &query, const QString &language, QTcpSocket *socket)
        : QObject(socket)
        , FOwner(owner)
        , FQuery(query)
        , FSocket(socket)
    {
        const TIniFile ini = owner.FHub.Context().Ini();
        // The separator comes from the same ini section and key that the data export uses.
        FSeparator = TDataExport::SeparatorText(ini.ReadInteger(QLatin1String(TDataExport::SEPARATOR_SECTION),
            QLatin1String(TDataExport::SEPARATOR_KEY), TDataExport::DEFAULT_SEPARATOR));
        // The software profile's cost-centre flag picks the exported column set.
        const bool costCentre = SoftwareProfile(owner.FHub.Software()).CostCentreColumn;
        // The titles as the window shows them in that language.
        const QString speech = owner.FHub.Context().Paths().DirUserSpeechFiles;
        // FFields and FTitles are filled in the same order, so value i of every line sits under
        // title i.
        for (int column : TDataExport::ExportedColumns(costCentre)) {
            const TDataColumn &field = TDataViewModel::Columns().at(column);
            FFields << QString::fromLatin1(field.Field);
            FTitles << LanguageText(speech, language, field.Tag, QString::fromUtf8(field.Title));
        }
        // The destructor lowers the count again, so every way a stream ends is covered.
        ++FOwner.FStreams;
        // Each write the socket completes may start the next read.
        connect(socket, &QTcpSocket::bytesWritten, this, &TWebRecordStream::Drained);
    }
    ~TWebRecordStream() override { --FOwner.FStreams; }

    void Start(bool headline)
    {
        // The count first: the browser shows how far the download got.
        auto total = std::make_shared<qint64>(-1);
        // The worker closures get copies and a QPointer, never this object, since the stream may
        // be deleted before they run.
        const TRecordQuery query = FQuery;
        const QPointer<TWebRecordStream> self(this);
        FOwner.FHub.Reports().Worker().Run(
            [query, total](const QSqlDatabase &db, QString *error) {
                // A one-row read of which only Total is kept; on failure the error goes back
                // through the worker's error string.
                const TRecordPage page = query.Read(db, std::nullopt, 1, true);
                if (!page.Ok)
                    *error = page.Error;
                *total = page.Total;
            },
            [self, total, headline](const QString &error) {
                // The QPointer drops the answer if the stream has gone meanwhile.
                if (self)
                    self->Begin(error, *total, headline);
            });
    }

private:
    struct TChunk
    {
        QByteArray Bytes;
        int Rows = 0;
        std::optional<TRecordCursor> Next;
    };

    // A deleted socket and one no longer connected both count as gone.
    bool SocketGone() const { return !FSocket || FSocket->state() != QAbstractSocket::ConnectedState; }

    void Begin(const QString &error, qint64 total, bool headline)
    {
        // Checked first: the client may have left while the count was read.
        if (SocketGone()) {
            deleteLater();
            return;
        }
        // On success the reply function is never called for a download; the socket is marked
        // answered here instead.
        TConnectionGuard::MarkAnswered(FSocket);
        // Nothing has been written yet, so a plain 503 can still go out, with Close so the
        // connection ends after it.
        if (!error.isEmpty()) {
            TWebReply reply = TWebReply::Error(503, QStringLiteral("the records cannot be read"));
            reply.Close = true;
            FSocket->write(SerializeReply(reply));
            FSocket->disconnectFromHost();
            deleteLater();
            return;
        }
        const QByteArray name = TDataExport::ProposedName(QDateTime::currentDateTime()).toLatin1() + ".csv";
        // Written by hand because the body goes out in chunks: no Content-Length, chunked
        // transfer, and X-Record-Count carrying the total counted in Start.
        QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: text/csv; charset=windows-1252\r\n"
                          "Content-Disposition: attachment; filename=\""
            + name + "\"\r\nTransfer-Encoding: chunked\r\nX-Record-Count: " + QByteArray::number(total) + "\r\n";
        for (const auto &[key, value] : SecurityHeaders())
            head += key + ": " + value + "\r\n";
        // The socket is disconnected after the last chunk, matching this header.
        head += "Connection: close\r\n\r\n";
        FSocket->write(head);
        if (headline)
            WriteChunk(TDataExport::Headline(FTitles, FSeparator));
        Read();
    }

    void WriteChunk(const QByteArray &bytes)
    {
        // Skipped because a zero-size chunk marks the end of a chunked body. Example: 300 bytes go
        // out as "12c", CRLF, the bytes, CRLF.
        if (bytes.isEmpty())
            return;
        FSocket->write(QByteArray::number(bytes.size(), 16) + "\r\n" + bytes + "\r\n");
    }

    void Read()
    {
        // Keeps Drained from starting a second read while this one runs.
        FReading = true;
        auto chunk = std::make_shared<TChunk>();
        const TRecordQuery query = FQuery;
        // The cursor returned with the last chunk; empty for the first read.
        const std::optional<TRecordCursor> after = FCursor;
        const QStringList fields = FFields;
        const QString separator = FSeparator;
        const QPointer<TWebRecordStream> self(this);
        FOwner.FHub.Reports().Worker().Run(
            [=](const QSqlDatabase &db, QString *error) {
                // Up to CHUNK_ROWS rows after the cursor; the page's Next becomes the cursor for
                // the following read.
                const TRecordPage page = query.Read(db, after, TWebRecords::CHUNK_ROWS);
                if (!page.Ok) {
                    *error = page.Error;
                    return;
                }
                QVariantList values;
                for (const QSqlRecord &row : page.Rows) {
                    // Values are taken in FFields order and turned into one CSV line per row.
                    values.clear();
                    for (const QString &field : fields)
                        values << row.value(field);
                    chunk->Bytes += TDataExport::Line(values, separator);
                }
                chunk->Rows = static_cast<int>(page.Rows.size());
                chunk->Next = page.Next;
            },
            [self, chunk](const QString &error) {
                if (self)
                    self->Arrived(error, *chunk);
            });
    }

    void Arrived(const QString &error, const TChunk &chunk)
    {
        // Cleared first, so the Drained call at the end can start the next read.
        FReading = false;
        if (SocketGone()) {
            deleteLater();
            return;
        }
        if (!error.isEmpty()) {
            // The head is out: the only way to tell is to end without the
            // last chunk, which the browser reports as a failed download.
            FSocket->abort();
            deleteLater();
            return;
        }
        WriteChunk(chunk.Bytes);
        // Adds to the owner's running count of rows sent over all downloads.
        FOwner.FRowsStreamed += chunk.Rows;
        FCursor = chunk.Next;
        // No further cursor: the zero-size chunk ends the body, and the stream ends with it.
        if (!chunk.Next) {
            FSocket->write("0\r\n\r\n");
            FSocket->disconnectFromHost();
            FDone = true;
            deleteLater();
            return;
        }
        // Tries the next read at once; if the socket is still too full, a later bytesWritten tries
        // again.
        Drained();
    }

    void Drained()
    {
        // Without a cursor there is nothing left to read; a running read, a finished download or a
        // gone socket also stop here.
        if (FReading || FDone || !FCursor || SocketGone())
            return;
        // Below LOW_WATER the next chunk is read now; otherwise the stream waits for further
        // bytesWritten calls.
        if (FSocket->bytesToWrite() < TWebRecords::LOW_WATER) {
            Read();
            return;
        }
        // Emitted at most once per stream, the first time a read is held back; FWaiting is never
        // cleared.
        if (!FWaiting) {
            FWaiting = true;
            emit FOwner.StreamWaiting();
        }
    }

    TWebRecords &FOwner;
    TRecordQuery FQuery;
    QPointer<QTcpSocket> FSocket;
    QStringList FFields;
    QStringList FTitles;
    QString FSeparator;
    std::optional<TRecordCursor> FCursor;
    bool FReading = false;
    bool FWaiting = false;
    bool FDone = false;
};

// Changes start a COALESCE-long single-shot timer that is not restarted while running, so a burst
// gives one Changed, COALESCE after its first change.
TWebRecords::TWebRecords(THub &hub, QObject *parent)
    : QObject(parent)
    , FHub(hub)
{
    FCoalesce.setSingleShot(true);
    FCoalesce.setInterval(COALESCE);
    connect(&FCoalesce, &QTimer::timeout, this, &TWebRecords::Changed);
    connect(&hub.Delivery(), &TRecordDelivery::RecordsChanged, this, [this] {
        if (!FCoalesce.isActive())
            FCoalesce.start();
    });
}

// Only states for which DeliveryCondition is non-empty under this software are listed, in state
// order.
QStringList TWebRecords::StateNames() const
{
    QStringList names;
    for (int state = 0; state < DELIVERY_STATE_COUNT; ++state)
        if (!DeliveryCondition(FHub.Software(), static_cast<TDeliveryState>(state)).isEmpty())
            names << StateName(state);
    return names;
}

// Returns at the first problem with Error set; callers must check Error before using any other
// field.
TWebRecords::TParsed TWebRecords::Parse(const TWebRequest &request, bool csv) const
{
    TParsed parsed;
    static const QSet<QString> KNOWN { QStringLiteral("from"), QStringLiteral("to"), QStringLiteral("order"),
        QStringLiteral("product"), QStringLiteral("point"), QStringLiteral("unit"), QStringLiteral("state"),
        QStringLiteral("limit"), QStringLiteral("after"), QStringLiteral("headline"), QStringLiteral("format"),
        QStringLiteral("lang") };
    QSet<QString> seen;
    // Every key must be known and appear once: "order=A&order=B" is refused as given twice.
    for (const auto &[key, value] : request.Query.queryItems(QUrl::FullyDecoded)) {
        if (!KNOWN.contains(key)) {
            parsed.Error = QStringLiteral("unknown parameter '%1'").arg(key.left(40));
            return parsed;
        }
        if (seen.contains(key)) {
            parsed.Error = QStringLiteral("parameter '%1' given twice").arg(key);
            return parsed;
        }
        seen.insert(key);
    }
    // Values are fully decoded and trimmed; an absent parameter reads as empty.
    const auto value = [&request](const char *name) {
        return request.Query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded).trimmed();
    };
    // An empty date leaves the filter's date untouched. The pattern demands the exact digit
    // layout, and isValid rejects a day that does not exist.
    const auto date = [&](const char *name, QDate *out) {
        const QString text = value(name);
        if (text.isEmpty())
            return true;
        static const QRegularExpression FORM(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
        *out = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
        if (!FORM.match(text).hasMatch() || !out->isValid()) {
            parsed.Error = QStringLiteral("'%1' must be a date as yyyy-mm-dd").arg(QLatin1String(name));
            return false;
        }
        return true;
    };
    if (!date("from", &parsed.Filter.From) || !date("to", &parsed.Filter.To))
        return parsed;
    // Equal from and to pass and cover a single day.
    if (parsed.Filter.From.isValid() && parsed.Filter.To.isValid() && parsed.Filter.To < parsed.Filter.From) {
        parsed.Error = QStringLiteral("'to' lies before 'from'");
        return parsed;
    }
    // The lengths of the columns they are compared with.
    parsed.Filter.Order = value("order");
    if (parsed.Filter.Order.size() > 20) {
        parsed.Error = QStringLiteral("'order' has at most 20 characters");
        return parsed;
    }
    parsed.Filter.Product = value("product");
    if (parsed.Filter.Product.size() > 5) {
        parsed.Error = QStringLiteral("'product' has at most 5 characters");
        return parsed;
    }
    const QString point = value("point");
    const QString unit = value("unit");
    // Both fill the filter's Kmx, so only one of them may be given.
    if (!point.isEmpty() && !unit.isEmpty()) {
        parsed.Error = QStringLiteral("give either 'point' or 'unit'");
        return parsed;
    }
    if (!point.isEmpty()) {
        // A controller of one to five letters or digits and a point from 1 to 99 without a leading
        // zero: "A/1" gives Kmx "A" and Point 1, while "A/0" and "A/100" are refused.
        static const QRegularExpression FORM(QStringLiteral("^([A-Za-z0-9]{1,5})/([1-9][0-9]?)$"));
        const QRegularExpressionMatch match = FORM.match(point);
        if (!match.hasMatch()) {
            parsed.Error = QStringLiteral("'point' must be controller/point, as A/1");
            return parsed;
        }
        parsed.Filter.Kmx = match.captured(1);
        parsed.Filter.Point = match.captured(2).toInt();
    }
    if (!unit.isEmpty()) {
        static const QRegularExpression FORM(QStringLiteral("^[A-Za-z0-9]{1,5}$"));
        if (!FORM.match(unit).hasMatch()) {
            parsed.Error = QStringLiteral("'unit' must be a unit's name, as L3");
            return parsed;
        }
        parsed.Filter.Kmx = unit;
    }
    const QString state = value("state");
    if (!state.isEmpty()) {
        // An unknown name leaves State as it was, which the check below expects to be negative; a
        // known name must also apply to this software, else the same error lists the names that
        // do.
        for (int s = 0; s < DELIVERY_STATE_COUNT; ++s)
            if (state == QLatin1String(STATE_NAMES[s]))
                parsed.Filter.State = s;
        if (parsed.Filter.State < 0 || !TRecordQuery(parsed.Filter, FHub.Software()).StateApplies()) {
            parsed.Error = QStringLiteral("'state' must be one of: %1").arg(StateNames().join(QStringLiteral(", ")));
            return parsed;
        }
    }
    // Download rules: limit and after are refused, the headline is on unless the value is "0", and
    // lang is checked only when given.
    if (csv) {
        if (seen.contains(QStringLiteral("limit")) || seen.contains(QStringLiteral("after"))) {
            parsed.Error = QStringLiteral("a download holds every record of the filter: no 'limit' or 'after'");
            return parsed;
        }
        const QString headline = value("headline");
        if (!headline.isEmpty() && headline != QLatin1String("0") && headline != QLatin1String("1")) {
            parsed.Error = QStringLiteral("'headline' must be 0 or 1");
            return parsed;
        }
        parsed.Headline = headline != QLatin1String("0");
        if (seen.contains(QStringLiteral("lang"))) {
            parsed.Language = value("lang");
            if (!TWebTexts::KnownLanguage(parsed.Language)) {
                parsed.Error = QStringLiteral("'lang' must be english, german, spanish or custom");
                return parsed;
            }
        }
        return parsed;
    }
    // Page rules: the download's own parameters are refused here.
    if (seen.contains(QStringLiteral("headline")) || seen.contains(QStringLiteral("lang"))) {
        parsed.Error = QStringLiteral("'headline' and 'lang' belong to the download");
        return parsed;
    }
    if (seen.contains(QStringLiteral("limit"))) {
        bool ok = false;
        // Without limit, Limit keeps the default TParsed gives it.
        parsed.Limit = value("limit").toInt(&ok);
        if (!ok || parsed.Limit < 1 || parsed.Limit > MAX_LIMIT) {
            parsed.Error = QStringLiteral("'limit' must be a number from 1 to %1").arg(MAX_LIMIT);
            return parsed;
        }
    }
    if (seen.contains(QStringLiteral("after"))) {
        // after must parse as a cursor, as a page returns it in "next".
        parsed.After = TRecordCursor::Parse(value("after"));
        if (!parsed.After) {
            parsed.Error = QStringLiteral("'after' must be the 'next' of an earlier page");
            return parsed;
        }
    }
    return parsed;
}

void TWebRecords::AddRoutes(TWebApi &api)
{
    // Each Changed becomes a "records" event with an empty JSON object.
    connect(this, &TWebRecords::Changed, &api, [&api] { api.Events().Publish("records", "{}"); });
    api.Route("GET", QStringLiteral("/api/records"), wrViewer,
        [this](const TWebRequest &request, const TWebSession &, QTcpSocket *socket, const TReplyFunction &reply) {
            // Absent or "json" gives pages, "csv" a download, anything else 400; format is also in
            // Parse's known set, so it passes there.
            const QString format = request.Query.queryItemValue(QStringLiteral("format"));
            if (format == QLatin1String("csv"))
                Csv(request, socket, reply);
            else if (format.isEmpty() || format == QLatin1String("json"))
                List(request, reply);
            else
                reply(TWebReply::Error(400, QStringLiteral("'format' must be json or csv")));
        });
    api.Route("GET", QStringLiteral("/api/records.csv"), wrViewer,
        [this](const TWebRequest &request, const TWebSession &, QTcpSocket *socket, const TReplyFunction &reply) {
            // This path always downloads; format may only be absent or "csv".
            const QString format = request.Query.queryItemValue(QStringLiteral("format"));
            if (!format.isEmpty() && format != QLatin1String("csv"))
                reply(TWebReply::Error(400, QStringLiteral("'format' must be csv here")));
            else
                Csv(request, socket, reply);
        });
}

void TWebRecords::List(const TWebRequest &request, const TReplyFunction &reply)
{
    const TParsed parsed = Parse(request, false);
    if (!parsed.Error.isEmpty()) {
        reply(TWebReply::Error(400, parsed.Error));
        return;
    }
    const TRecordQuery query(parsed.Filter, FHub.Software());
    // Shared between the worker closure, which fills it, and the answer closure, which reads it
    // afterwards.
    auto page = std::make_shared<TRecordPage>();
    // Computed before the worker runs and copied into the answer closure.
    const QStringList states = StateNames();
    const int limit = parsed.Limit;
    const std::optional<TRecordCursor> after = parsed.After;
    FHub.Reports().Worker().Run(
        [query, page, after, limit](const QSqlDatabase &db, QString *error) {
            *page = query.Read(db, after, limit, true);
            if (!page->Ok)
                *error = page->Error;
        },
        [page, reply, states, limit](const QString &error) {
            if (!error.isEmpty()) {
                // The database's own error text is not passed on.
                reply(TWebReply::Error(503, QStringLiteral("the records cannot be read")));
                return;
            }
            QJsonArray rows;
            for (const QSqlRecord &row : std::as_const(page->Rows))
                rows.append(RowJson(row));
            reply(TWebReply::Json(QJsonDocument(QJsonObject { { QStringLiteral("rows"), rows },
                { QStringLiteral("next"), page->Next ? QJsonValue(page->Next->Text()) : QJsonValue() },
                { QStringLiteral("total"), page->Total }, { QStringLiteral("limit"), limit },
                { QStringLiteral("states"), QJsonArray::fromStringList(states) } })));
        });
}

void TWebRecords::Csv(const TWebRequest &request, QTcpSocket *socket, const TReplyFunction &reply)
{
    const TParsed parsed = Parse(request, true);
    if (!parsed.Error.isEmpty()) {
        reply(TWebReply::Error(400, parsed.Error));
        return;
    }
    // No reference is kept here: the stream is a child of the socket and deletes itself when it
    // ends.
    auto *stream = new TWebRecordStream(*this, TRecordQuery(parsed.Filter, FHub.Software()), parsed.Language, socket);
    stream->Start(parsed.Headline);
}
