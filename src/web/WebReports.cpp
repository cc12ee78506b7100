/*
 * Answers GET /api/reports for viewers. ParseQuery checks the days, grouping, dimension, format
 * and chart; Get then hands a PDF request to GetPdf or queues the summing on the reports worker.
 * The worker's job fills a shared reply, either JSON built by Json or CSV as an attachment named
 * by FileName. The completion callback writes that reply straight to the socket if it is still
 * connected. PDFs come from a separate report program, limited to MAX_PDF_RUNS at once and counted
 * in FPdfRuns.
 */
#include "WebReports.h"

#include <memory>

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

#include "AppContext.h"
#include "Database.h"
#include "Hub.h"
#include "ReportCsv.h"
#include "ReportProgram.h"
#include "ReportWorker.h"
#include "Reports.h"
#include "WebApi.h"
#include "WebStream.h"

namespace {

// Returns the fully decoded value, so percent-escapes become plain text; QUrlQuery gives an empty
// string for an absent item.
QString Value(const QUrlQuery &query, const QString &name) { return query.queryItemValue(name, QUrl::FullyDecoded); }

// Builds a reply that the browser saves as a file: the Content-Disposition header carries the name
// as Latin-1 inside quotes.
TWebReply Attachment(const QByteArray &contentType, const QByteArray &body, const QString &fileName)
{
    TWebReply reply;
    reply.ContentType = contentType;
    reply.Body = body;
    // The name holds dates and our own words only: no quoting needed.
    reply.Headers.append({ "Content-Disposition", "attachment; filename=\"" + fileName.toLatin1() + '"' });
    return reply;
}

} // namespace

TWebReports::TWebReports(THub &hub, QObject *parent)
    : QObject(parent)
    , FHub(hub)
{
}

void TWebReports::AddRoutes(TWebApi &api)
{
    api.Route("GET", QStringLiteral("/api/reports"), wrViewer,
        [this](const TWebRequest &request, const TWebSession &, QTcpSocket *socket, const TReplyFunction &reply) {
            Get(request, socket, reply);
        });
}

// Checks run in a fixed order and stop at the first failure, with its reason in *error. Both days
// must parse and from must not follow to. Grouping, dimension, format and chart are checked only
// when present; otherwise the defaults stand.
std::optional<TWebReports::TQuery> TWebReports::ParseQuery(const QUrlQuery &query, QString *error)
{
    const auto fail = [error](const QString &text) {
        *error = text;
        return std::nullopt;
    };
    TQuery result;
    const auto from = DateFromText(Value(query, QStringLiteral("from")));
    const auto to = DateFromText(Value(query, QStringLiteral("to")));
    if (!from || !to)
        return fail(QStringLiteral("from and to are days written yyyy-MM-dd"));
    if (*from > *to)
        return fail(QStringLiteral("from is after to"));
    result.Request.From = *from;
    result.Request.To = *to;
    if (query.hasQueryItem(QStringLiteral("grouping"))) {
        const auto grouping = GroupingFromName(Value(query, QStringLiteral("grouping")));
        if (!grouping)
            return fail(QStringLiteral("grouping must be day, week or month"));
        result.Request.Grouping = *grouping;
    }
    if (query.hasQueryItem(QStringLiteral("dimension"))) {
        const auto dimension = DimensionFromName(Value(query, QStringLiteral("dimension")));
        if (!dimension)
            return fail(QStringLiteral("dimension must be product, operator, point or order"));
        result.Request.Dimension = *dimension;
    }
    if (query.hasQueryItem(QStringLiteral("format"))) {
        result.Format = Value(query, QStringLiteral("format"));
        if (result.Format != QLatin1String("json") && result.Format != QLatin1String("csv")
            && result.Format != QLatin1String("pdf"))
            return fail(QStringLiteral("format must be json, csv or pdf"));
    }
    if (query.hasQueryItem(QStringLiteral("chart"))) {
        const QString chart = Value(query, QStringLiteral("chart"));
        if (chart != QLatin1String("bar") && chart != QLatin1String("stacked"))
            return fail(QStringLiteral("chart must be bar or stacked"));
        result.Stacked = chart == QLatin1String("stacked");
    }
    // Only the JSON answer is bounded. For example, 2024-01-31 to 2024-03-01 counts 0 * 12 + 3 - 1
    // + 1 = 3 months, or 30 + 1 = 31 days.
    if (result.Format == QLatin1String("json")) {
        // Counted without building the list: the range may be centuries long.
        const TReportRequest &r = result.Request;
        qint64 periods = 0;
        switch (r.Grouping) {
        case rgDay:
            periods = r.From.daysTo(r.To) + 1;
            break;
        case rgWeek:
            // Counts days from the start of From's week, then whole weeks plus one: 10 days after
            // that start gives 10 / 7 + 1 = 2.
            periods = PeriodStart(r.From, rgWeek).daysTo(r.To) / 7 + 1;
            break;
        case rgMonth:
            periods = (r.To.year() - r.From.year()) * 12LL + r.To.month() - r.From.month() + 1;
            break;
        }
        if (periods > MAX_PERIODS)
            return fail(QStringLiteral("the range holds more than %1 periods: choose a longer grouping or a shorter "
                                       "range (CSV and PDF take any range)")
                            .arg(MAX_PERIODS));
    }
    return result;
}

// The format is also the extension, so a CSV and a PDF of the same request differ only there.
QString TWebReports::FileName(const TReportRequest &request, const QString &format)
{
    return QStringLiteral("report-%1-%2-%3-%4.%5")
        .arg(DateText(request.From), DateText(request.To), GroupingName(request.Grouping),
            DimensionName(request.Dimension), format);
}

// Sends every period with its start and label, every key with its label, and each summed row with
// its period as both day and label. The request and the totals sit beside them, so the browser can
// draw the table and chart from this answer alone.
QJsonDocument TWebReports::Json(const TReportResult &result)
{
    const TReportRequest &request = result.Request;
    QJsonArray periods;
    for (const QDate &period : result.Periods())
        periods.append(QJsonObject { { QStringLiteral("start"), DateText(period) },
            { QStringLiteral("label"), PeriodLabel(period, request.Grouping) } });
    QJsonArray keys;
    for (const QString &key : result.Keys())
        keys.append(QJsonObject { { QStringLiteral("key"), key }, { QStringLiteral("label"), result.LabelOf(key) } });
    QJsonArray rows;
    for (const TReportRow &row : result.Rows)
        rows.append(QJsonObject { { QStringLiteral("period"), DateText(row.Period) },
            { QStringLiteral("periodLabel"), PeriodLabel(row.Period, request.Grouping) },
            { QStringLiteral("key"), row.Key }, { QStringLiteral("label"), row.KeyLabel },
            { QStringLiteral("litres"), row.Litres }, { QStringLiteral("dispensings"), row.Dispensings } });
    return QJsonDocument(QJsonObject { { QStringLiteral("from"), DateText(request.From) },
        { QStringLiteral("to"), DateText(request.To) }, { QStringLiteral("grouping"), GroupingName(request.Grouping) },
        { QStringLiteral("dimension"), DimensionName(request.Dimension) }, { QStringLiteral("periods"), periods },
        { QStringLiteral("keys"), keys }, { QStringLiteral("rows"), rows },
        { QStringLiteral("totalLitres"), result.TotalLitres() },
        { QStringLiteral("totalDispensings"), result.TotalDispensings() } });
}

// A bad query gets 400 before the database is looked at. `reply` serves only these early answers;
// the worker's answer is written to the socket directly.
void TWebReports::Get(const TWebRequest &request, QTcpSocket *socket, const TReplyFunction &reply)
{
    QString error;
    const auto query = ParseQuery(request.Query, &error);
    if (!query) {
        reply(TWebReply::Error(400, error));
        return;
    }
    if (!FHub.DataModule().Connected()) {
        reply(TWebReply::Error(503, QStringLiteral("the database is not open")));
        return;
    }
    if (query->Format == QLatin1String("pdf")) {
        GetPdf(*query, socket, reply);
        return;
    }
    // Added up (and written as CSV or JSON) on the worker's thread; the bus
    // and the window go on meanwhile.
    auto answer = std::make_shared<TWebReply>();
    const TQuery q = *query;
    // If the socket closes and is deleted before the report is ready, the QPointer turns null and
    // nothing is written.
    const QPointer<QTcpSocket> guard(socket);
    FHub.Reports().Worker().Run(
        [q, answer](const QSqlDatabase &db, QString *) {
            const TReportResult result = RunReport(db, q.Request);
            if (!result.Ok) {
                *answer = TWebReply::Error(500, QStringLiteral("the report failed: ") + result.Error);
                return;
            }
            if (q.Format == QLatin1String("csv"))
                *answer = Attachment("text/csv; charset=utf-8", ReportCsv(result), FileName(q.Request, q.Format));
            else
                *answer = TWebReply::Json(Json(result));
        },
        [guard, answer](const QString &error) {
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return;
            // A non-empty error comes from the worker, not the report, and answers 503; a failed
            // report has already put a 500 into the answer.
            if (!error.isEmpty())
                TWebStream::Write(guard, TWebReply::Error(503, error));
            else
                TWebStream::Write(guard, *answer);
        });
}

// The counter rises before the process starts and falls in its Finished handler, so a third
// request while two PDFs are being made gets 503 at once.
void TWebReports::GetPdf(const TQuery &query, QTcpSocket *socket, const TReplyFunction &reply)
{
    if (FPdfRuns >= MAX_PDF_RUNS) {
        reply(TWebReply::Error(503, QStringLiteral("other PDFs are being made: try again in a moment")));
        return;
    }
    const QString program = FHub.Context().Paths().DirProgramFiles + QStringLiteral("tarvex-report");
    auto *run = new TReportProgramRun(this);
    ++FPdfRuns;
    const QPointer<QTcpSocket> guard(socket);
    connect(run, &TReportProgramRun::Finished, this,
        [this, run, guard, query, reply](const QByteArray &output, const QString &error) {
            // deleteLater because run is still emitting Finished while this handler runs.
            run->deleteLater();
            --FPdfRuns;
            if (!guard || guard->state() != QAbstractSocket::ConnectedState)
                return;
            // Output that does not begin with the PDF header counts as a failure even without an
            // error text, so a run that ends quietly answers 500 with "no PDF".
            if (!error.isEmpty() || !output.startsWith("%PDF")) {
                reply(TWebReply::Error(500,
                    QStringLiteral("the PDF could not be made: ")
                        + (error.isEmpty() ? QStringLiteral("no PDF") : error)));
                return;
            }
            TWebStream::Write(
                guard, Attachment("application/pdf", output, FileName(query.Request, QStringLiteral("pdf"))));
        });
    run->Start(program,
        ReportProgramArguments(FHub.DataModule().DatabaseFile(), query.Request, QStringLiteral("pdf"), query.Stacked));
}
