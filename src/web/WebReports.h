#pragma once

#include <optional>

#include <QObject>
#include <QUrlQuery>

#include "ReportQuery.h"
#include "WebHttp.h"

class QTcpSocket;
class THub;
class TWebApi;

// The consumption reports of the window for the browser: GET /api/reports
// answers the table and the chart's periods and keys as JSON, or the same
// report as tarvex-report writes it, CSV or PDF. The report is added up on the
// reports worker; the PDF is made by tarvex-report itself.
class TWebReports : public QObject
{
    Q_OBJECT

public:
    // A chart over more periods than this is no chart any more: the JSON
    // answer asks for a longer grouping (CSV and PDF have no such bound).
    static constexpr int MAX_PERIODS = 1000;
    // PDFs made at once: each is a process of its own.
    static constexpr int MAX_PDF_RUNS = 2;

    struct TQuery
    {
        TReportRequest Request;
        QString Format = QStringLiteral("json"); // "json", "csv" or "pdf"
        bool Stacked = false; // the PDF's chart
    };

    TWebReports(THub &hub, QObject *parent = nullptr);

    void AddRoutes(TWebApi &api);
    // The request's parameters checked as tarvex-report checks its options;
    // nullopt with the reason.
    static std::optional<TQuery> ParseQuery(const QUrlQuery &query, QString *error);
    static QJsonDocument Json(const TReportResult &result);
    // "report-2026-03-01-2026-03-31-day-product.csv"
    static QString FileName(const TReportRequest &request, const QString &format);

private:
    void Get(const TWebRequest &request, QTcpSocket *socket, const TReplyFunction &reply);
    void GetPdf(const TQuery &query, QTcpSocket *socket, const TReplyFunction &reply);

    THub &FHub;
    int FPdfRuns = 0;
};
