/*
 * Checks the hub's report and stock endpoints over HTTP with viewer, manager and admin sessions.
 * init adds three accounts and nine dispensing records straight into the database file, then
 * builds the hub with the build's own programs beside it and logs in a viewer and a manager
 * client. JSON reports are compared with RunReport on a separate connection. CSV reports are
 * compared byte for byte with the output of the command-line report program run on the same file.
 * Stock changes are checked three ways: the engine's StockReady signal, the viewer's GET
 * /api/stock and the audit entries, which must stay untouched whenever a request is refused.
 */
#include <QJsonArray>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QTest>

#include "../reports/ReportFixture.h"
#include "HubRig.h"
#include "IniFile.h"
#include "ProcessHelpers.h"
#include "ReportQuery.h"
#include "Reports.h"
#include "WebClient.h"
#include "WebPages.h"
#include "WebRig.h"
#include "WebServer.h"
#include "WebUserTable.h"

// Reports and stock of a composed hub spoken to over HTTP on 127.0.0.1: the
// report as JSON against the engine, the CSV against tarvex-report run as a
// process on the same file, the PDF, refused input; stock changes through the
// engine with their audit rows, and the roles.
class TestWebReports : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reportJsonMatchesTheEngine_data();
    void reportJsonMatchesTheEngine();
    void csvEqualsTheReportProgram_data();
    void csvEqualsTheReportProgram();
    void pdfIsAnAttachment();
    void longAnswersArriveWhole();
    void badReportRequestsAre400_data();
    void badReportRequestsAre400();
    void chartLibraryFromTheSystemPackageOnly_data();
    void chartLibraryFromTheSystemPackageOnly();
    void stockChangesGoThroughTheEngineWithAuditRows();
    void deletingAGoneDeliveryIs404();
    void viewerReadsStockButMayNotChangeIt_data();
    void viewerReadsStockButMayNotChangeIt();
    void invalidStockInputStoresNothing_data();
    void invalidStockInputStoresNothing();

private:
    bool Seed();
    QJsonArray Audit();
    QJsonObject Stock();
    TReportResult EngineReport(const TReportRequest &request);
    QString ReportUrl(const QString &from, const QString &to, const QString &grouping, const QString &dimension,
        const QString &format) const;

    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TWebServer> FWeb;
    std::unique_ptr<TWebClient> FViewer;
    std::unique_ptr<TWebClient> FManager;
};

namespace {

// The range most report checks use. One seed record lies a day before it and one a day after.
const QString FROM = QStringLiteral("2026-03-01");
const QString TO = QStringLiteral("2026-04-30");

// Compact JSON text used as request bodies.
QByteArray JsonBody(const QJsonObject &object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

} // namespace

// Records over weeks, months, products, operators, points (a unit's
// included) and orders; some outside the range; a name that the CSV must
// quote.
bool TestWebReports::Seed()
{
    QList<TFixtureRecord> records;
    // Each record gets a user name chosen by its user number: one name for 001, another for every
    // other number.
    const auto add = [&records](const char *date, const char *product, const char *name, double litres, const char *kmx,
                         int point, const char *user, const char *order) {
        TFixtureRecord r = Rec(date, "10:00:00", product, name, litres);
        r.Kmx = QString::fromUtf8(kmx);
        r.Point = point;
        r.User = QString::fromUtf8(user);
        r.Username = r.User == QLatin1String("001") ? QStringLiteral("Meier") : QStringLiteral("Huber");
        r.Order = QString::fromUtf8(order);
        records.append(r);
    };
    // Before the range: its 9 litres stay out of every report. It is also older than any delivery,
    // so stock never counts it.
    add("2026-02-27", "011", "Motor oil 1", 9.0, "A", 1, "001", "4700");
    add("2026-03-02", "011", "Motor oil 1", 1.5, "A", 1, "001", "4711");
    add("2026-03-02", "012", "Gear oil, \"X\"", 2.25, "A", 2, "002", "4712");
    add("2026-03-02", "011", "Motor oil 1", 0.75, "A", 1, "002", "4712");
    add("2026-03-08", "011", "Motor oil 1", 3.0, "L3", 1, "001", "4711");
    add("2026-03-09", "012", "Gear oil, \"X\"", 0.5, "B", 1, "001", "4713");
    add("2026-04-01", "012", "Gear oil, \"X\"", 4.0, "B", 3, "002", "4714");
    add("2026-04-30", "011", "Motor oil 1", 1.125, "A", 1, "001", "4715");
    // One day after the range: reports leave out its 7 litres, but stock, which counts from the
    // delivery date on, includes them.
    add("2026-05-01", "011", "Motor oil 1", 7.0, "A", 1, "001", "4716");
    bool ok = false;
    {
        // Writes through a private connection that is released before removeDatabase. Because of
        // the short-circuit, ok turns false at the first failed record and no later record is
        // tried.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("seed"));
        db.setDatabaseName(FRig->Folder().DatabaseFile());
        ok = db.open();
        for (const TFixtureRecord &record : std::as_const(records))
            ok = ok && AddRecord(db, record);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("seed"));
    return ok;
}

void TestWebReports::init()
{
    FRig = std::make_unique<THubRig>();
    QVERIFY(FRig->Setup(QString(), 0));
    QVERIFY(WebRig::Enable(*FRig));
    // Accounts are written before Create, so the hub finds them when it starts.
    QVERIFY(WebRig::AddUser(*FRig, QStringLiteral("admin"), wrAdministrator, QStringLiteral("admin secret")));
    QVERIFY(WebRig::AddUser(*FRig, QStringLiteral("manager"), wrManager, QStringLiteral("manager secret")));
    QVERIFY(WebRig::AddUser(*FRig, QStringLiteral("viewer"), wrViewer, QStringLiteral("viewer secret")));
    QVERIFY(Seed());
    // The programs installed beside the hub are the build's: the PDF comes
    // from the real tarvex-report.
    QVERIFY(!TestProcess::BinDir().isEmpty());
    THub &hub = FRig->Create(TestProcess::BinDir() + QLatin1Char('/'));
    FWeb = WebRig::ServeWhenReady(hub);
    QVERIFY(FRig->Start());
    QVERIFY(FWeb->Serving());
    // Two clients, each with its own session: reads go through the viewer, changes through the
    // manager.
    FViewer = std::make_unique<TWebClient>(FWeb->Port());
    QCOMPARE(FViewer->Login(QStringLiteral("viewer"), QStringLiteral("viewer secret")).Status, 200);
    FManager = std::make_unique<TWebClient>(FWeb->Port());
    QCOMPARE(FManager->Login(QStringLiteral("manager"), QStringLiteral("manager secret")).Status, 200);
}

void TestWebReports::cleanup()
{
    // Clients first, then the server, then the rig the server was built on.
    FViewer.reset();
    FManager.reset();
    FWeb.reset();
    FRig.reset();
}

// Logs in a fresh admin client on every call and returns the entries, or an empty array if the
// login fails.
QJsonArray TestWebReports::Audit()
{
    TWebClient admin(FWeb->Port());
    if (admin.Login(QStringLiteral("admin"), QStringLiteral("admin secret")).Status != 200)
        return {};
    return admin.Send("GET", QStringLiteral("/api/audit")).Json.value(QStringLiteral("entries")).toArray();
}

// Returns an empty object on any status other than 200, so comparing it with a real stock fails
// visibly.
QJsonObject TestWebReports::Stock()
{
    const TWebClient::TAnswer answer = FViewer->Send("GET", QStringLiteral("/api/stock"));
    return answer.Status == 200 ? answer.Json : QJsonObject();
}

// The engine on a connection of the test's own to the same file.
TReportResult TestWebReports::EngineReport(const TReportRequest &request)
{
    TReportResult result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("engine"));
        db.setDatabaseName(FRig->Folder().DatabaseFile());
        // If the file cannot be opened, the default result is returned, and callers check it
        // through Ok.
        if (db.open())
            result = RunReport(db, request);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("engine"));
    return result;
}

QString TestWebReports::ReportUrl(const QString &from, const QString &to, const QString &grouping,
    const QString &dimension, const QString &format) const
{
    // All five parameters are always present; callers may append more, such as chart.
    return QStringLiteral("/api/reports?from=%1&to=%2&grouping=%3&dimension=%4&format=%5")
        .arg(from, to, grouping, dimension, format);
}

void TestWebReports::reportJsonMatchesTheEngine_data()
{
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<QString>("dimension");
    // Every pairing of the three groupings with the four dimensions: twelve data rows.
    for (const char *grouping : { "day", "week", "month" })
        for (const char *dimension : { "product", "operator", "point", "order" })
            QTest::addRow("%s by %s", grouping, dimension)
                << QString::fromLatin1(grouping) << QString::fromLatin1(dimension);
}

void TestWebReports::reportJsonMatchesTheEngine()
{
    QFETCH(QString, grouping);
    QFETCH(QString, dimension);
    const TWebClient::TAnswer answer =
        FViewer->Send("GET", ReportUrl(FROM, TO, grouping, dimension, QStringLiteral("json")));
    QCOMPARE(answer.Status, 200);

    TReportRequest request;
    request.From = QDate(2026, 3, 1);
    request.To = QDate(2026, 4, 30);
    request.Grouping = *GroupingFromName(grouping);
    request.Dimension = *DimensionFromName(dimension);
    const TReportResult expected = EngineReport(request);
    QVERIFY(expected.Ok);
    QVERIFY(!expected.Rows.isEmpty());

    QCOMPARE(answer.Json.value(QStringLiteral("grouping")).toString(), grouping);
    QCOMPARE(answer.Json.value(QStringLiteral("dimension")).toString(), dimension);
    const QJsonArray rows = answer.Json.value(QStringLiteral("rows")).toArray();
    // Rows must match the engine's in count and in order, not merely as a set.
    QCOMPARE(rows.size(), expected.Rows.size());
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        const TReportRow &want = expected.Rows.at(i);
        QCOMPARE(row.value(QStringLiteral("period")).toString(), DateText(want.Period));
        QCOMPARE(row.value(QStringLiteral("periodLabel")).toString(), PeriodLabel(want.Period, request.Grouping));
        QCOMPARE(row.value(QStringLiteral("key")).toString(), want.Key);
        QCOMPARE(row.value(QStringLiteral("label")).toString(), want.KeyLabel);
        // Compared as exact doubles. The seed's litres are binary fractions, so their sums carry
        // no rounding.
        QCOMPARE(row.value(QStringLiteral("litres")).toDouble(), want.Litres);
        QCOMPARE(row.value(QStringLiteral("dispensings")).toInt(), want.Dispensings);
    }
    // The chart's axes: every period of the range, empty ones included, and
    // every key.
    const QJsonArray periods = answer.Json.value(QStringLiteral("periods")).toArray();
    const QList<QDate> expectedPeriods = expected.Periods();
    QCOMPARE(periods.size(), expectedPeriods.size());
    for (int i = 0; i < periods.size(); ++i) {
        QCOMPARE(periods.at(i).toObject().value(QStringLiteral("start")).toString(), DateText(expectedPeriods.at(i)));
        QCOMPARE(periods.at(i).toObject().value(QStringLiteral("label")).toString(),
            PeriodLabel(expectedPeriods.at(i), request.Grouping));
    }
    const QJsonArray keys = answer.Json.value(QStringLiteral("keys")).toArray();
    const QStringList expectedKeys = expected.Keys();
    QCOMPARE(keys.size(), expectedKeys.size());
    for (int i = 0; i < keys.size(); ++i) {
        QCOMPARE(keys.at(i).toObject().value(QStringLiteral("key")).toString(), expectedKeys.at(i));
        QCOMPARE(keys.at(i).toObject().value(QStringLiteral("label")).toString(), expected.LabelOf(expectedKeys.at(i)));
    }
    // In range for the seed: 1.5 + 2.25 + 0.75 + 3.0 + 0.5 + 4.0 + 1.125 = 13.125.
    QCOMPARE(answer.Json.value(QStringLiteral("totalLitres")).toDouble(), expected.TotalLitres());
    QCOMPARE(answer.Json.value(QStringLiteral("totalDispensings")).toInt(), expected.TotalDispensings());
    // The records outside the range (9 l before, 7 l after) stay out.
    QCOMPARE(expected.TotalLitres(), 13.125);
}

void TestWebReports::csvEqualsTheReportProgram_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("grouping");
    QTest::addColumn<QString>("dimension");
    QTest::newRow("days by product") << FROM << TO << "day"
                                     << "product";
    QTest::newRow("weeks by point") << FROM << TO << "week"
                                    << "point";
    QTest::newRow("months by operator") << FROM << TO << "month"
                                        << "operator";
    // A one-day range still yields one row per order.
    QTest::newRow("days by order, one day") << "2026-03-02"
                                            << "2026-03-02"
                                            << "day"
                                            << "order";
    // A range without records; both sides must still agree, starting with the header line.
    QTest::newRow("nothing in the range") << "2025-01-01"
                                          << "2025-01-31"
                                          << "day"
                                          << "product";
    // CSV takes a range the chart would not.
    QTest::newRow("decades by day") << "2000-01-01"
                                    << "2049-12-31"
                                    << "day"
                                    << "product";
}

void TestWebReports::csvEqualsTheReportProgram()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, grouping);
    QFETCH(QString, dimension);
    const TWebClient::TAnswer answer =
        FViewer->Send("GET", ReportUrl(from, to, grouping, dimension, QStringLiteral("csv")));
    QCOMPARE(answer.Status, 200);
    QVERIFY(answer.Header("Content-Type").startsWith("text/csv"));
    // The file name is built from the four request values exactly as they were given.
    QCOMPARE(answer.Header("Content-Disposition"),
        QByteArray("attachment; filename=\"report-") + from.toLatin1() + '-' + to.toLatin1() + '-' + grouping.toLatin1()
            + '-' + dimension.toLatin1() + ".csv\"");

    QProcess program;
    // The report program reads the same database file the hub serves, with the same range,
    // grouping and dimension.
    program.start(TestProcess::BinDir() + QStringLiteral("/tarvex-report"),
        { QStringLiteral("--database"), FRig->Folder().DatabaseFile(), QStringLiteral("--from"), from,
            QStringLiteral("--to"), to, QStringLiteral("--group"), grouping, QStringLiteral("--by"), dimension,
            QStringLiteral("--format"), QStringLiteral("csv") });
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    const QByteArray expected = program.readAllStandardOutput();
    // Guards against an empty or failed program output comparing equal to an empty body.
    QVERIFY(expected.startsWith("period,"));
    QCOMPARE(answer.Body, expected);
}

void TestWebReports::pdfIsAnAttachment()
{
    const TWebClient::TAnswer answer = FViewer->Send("GET",
        ReportUrl(FROM, TO, QStringLiteral("week"), QStringLiteral("product"), QStringLiteral("pdf"))
            + QStringLiteral("&chart=stacked"));
    QCOMPARE(answer.Status, 200);
    QCOMPARE(answer.Header("Content-Type"), QByteArray("application/pdf"));
    QCOMPARE(answer.Header("Content-Disposition"),
        QByteArray("attachment; filename=\"report-2026-03-01-2026-04-30-week-product.pdf\""));
    // Only the PDF's start marker and, after trimming trailing whitespace, its end marker are
    // checked; the content is not compared.
    QVERIFY(answer.Body.startsWith("%PDF"));
    QVERIFY(answer.Body.trimmed().endsWith("%%EOF"));
}

// Answers far beyond one part of the writer (64 KB): thousands of orders.
void TestWebReports::longAnswersArriveWhole()
{
    constexpr int ORDERS = 6000;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("many"));
        db.setDatabaseName(FRig->Folder().DatabaseFile());
        QVERIFY(db.open());
        // One transaction for the 6000 inserts.
        QVERIFY(db.transaction());
        for (int i = 0; i < ORDERS; ++i) {
            // The dates alternate between two days by the parity of i, and the litres of 0.5 + i
            // differ on every row.
            TFixtureRecord r = Rec(i % 2 ? "2026-06-01" : "2026-06-02", "10:00:00", "011", "Motor oil 1", 0.5 + i);
            // "9" plus i padded to six digits, for example i = 42 gives 9000042, so each record
            // has its own order and its own report row.
            r.Order = QStringLiteral("9%1").arg(i, 6, 10, QLatin1Char('0'));
            QVERIFY(AddRecord(db, r));
        }
        QVERIFY(db.commit());
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("many"));

    const QString from = QStringLiteral("2026-06-01");
    const QString to = QStringLiteral("2026-06-30");
    const TWebClient::TAnswer json = FViewer->Send(
        "GET", ReportUrl(from, to, QStringLiteral("day"), QStringLiteral("order"), QStringLiteral("json")));
    QCOMPARE(json.Status, 200);
    // More than ten of the writer's 64 KB parts.
    QVERIFY(json.Body.size() > 10 * 64 * 1024);
    QCOMPARE(json.Json.value(QStringLiteral("rows")).toArray().size(), ORDERS);

    const TWebClient::TAnswer csv = FViewer->Send(
        "GET", ReportUrl(from, to, QStringLiteral("day"), QStringLiteral("order"), QStringLiteral("csv")));
    QCOMPARE(csv.Status, 200);
    QProcess program;
    // The program runs without --group and --format, so its defaults must produce the same bytes
    // as day and csv.
    program.start(TestProcess::BinDir() + QStringLiteral("/tarvex-report"),
        { QStringLiteral("--database"), FRig->Folder().DatabaseFile(), QStringLiteral("--from"), from,
            QStringLiteral("--to"), to, QStringLiteral("--by"), QStringLiteral("order") });
    QVERIFY(program.waitForFinished(60000));
    QCOMPARE(program.exitCode(), 0);
    const QByteArray expected = program.readAllStandardOutput();
    QVERIFY(expected.size() > 2 * 64 * 1024);
    // The sizes are compared first, so a truncated answer shows up as two lengths; then the full
    // bytes are compared.
    QCOMPARE(csv.Body.size(), expected.size());
    QVERIFY(csv.Body == expected);
}

void TestWebReports::badReportRequestsAre400_data()
{
    QTest::addColumn<QString>("query");
    QTest::newRow("no range") << "grouping=day";
    QTest::newRow("no end") << "from=2026-03-01";
    QTest::newRow("not a day") << "from=2026-02-30&to=2026-03-31";
    QTest::newRow("other date form") << "from=01.03.2026&to=31.03.2026";
    QTest::newRow("end before start") << "from=2026-03-31&to=2026-03-01";
    QTest::newRow("unknown grouping") << "from=2026-03-01&to=2026-03-31&grouping=year";
    // Grouping names are matched case-sensitively.
    QTest::newRow("grouping in capitals") << "from=2026-03-01&to=2026-03-31&grouping=DAY";
    QTest::newRow("unknown dimension") << "from=2026-03-01&to=2026-03-31&dimension=customer";
    QTest::newRow("unknown format") << "from=2026-03-01&to=2026-03-31&format=xlsx";
    QTest::newRow("unknown chart") << "from=2026-03-01&to=2026-03-31&format=pdf&chart=pie";
    // These three requests name no format. Each goes beyond the longest range the chart accepts
    // for its grouping, while the CSV rows above accept a longer day range.
    QTest::newRow("chart too long by day") << "from=2020-01-01&to=2026-12-31&grouping=day";
    QTest::newRow("chart too long by week") << "from=1990-01-01&to=2026-12-31&grouping=week";
    QTest::newRow("chart too long by month") << "from=1900-01-01&to=2026-12-31&grouping=month";
}

void TestWebReports::badReportRequestsAre400()
{
    QFETCH(QString, query);
    const TWebClient::TAnswer answer = FViewer->Send("GET", QStringLiteral("/api/reports?") + query);
    QCOMPARE(answer.Status, 400);
    QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
}

void TestWebReports::chartLibraryFromTheSystemPackageOnly_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    // Only this exact path is served, and only from the system file.
    QTest::newRow("the library") << TWebPages::CHART_LIBRARY_PATH << 200;
    QTest::newRow("beside it") << "/lib/chart.min.js" << 404;
    // A path that climbs out of the folder gets 404, not the file it names.
    QTest::newRow("below it") << "/lib/chart.js/../../etc/passwd" << 404;
    QTest::newRow("the folder") << "/lib/" << 404;
}

void TestWebReports::chartLibraryFromTheSystemPackageOnly()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    const bool installed = QFile::exists(QString::fromLatin1(TWebPages::CHART_LIBRARY_FILE));
    const TWebClient::TAnswer answer = FViewer->Send("GET", path);
    // Without the system file, the exact path is 404 too, and the remaining checks are skipped.
    if (status == 200 && !installed) {
        QCOMPARE(answer.Status, 404);
        return;
    }
    QCOMPARE(answer.Status, status);
    if (status == 200) {
        QFile file(QString::fromLatin1(TWebPages::CHART_LIBRARY_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(answer.Body, file.readAll());
        QVERIFY(answer.Header("Content-Type").startsWith("text/javascript"));
        // Only for a session.
        TWebClient stranger(FWeb->Port());
        // Only the path that was served is tried without a session: it gets 401.
        QCOMPARE(stranger.Send("GET", path).Status, 401);
    }
}

void TestWebReports::stockChangesGoThroughTheEngineWithAuditRows()
{
    QSignalSpy stockReady(&FRig->Hub().Reports(), &TReports::StockReady);
    // Counted before the changes; exactly four entries must be added below.
    const int auditBefore = static_cast<int>(Audit().size());

    // The product is sent as "11", and the engine's signal reports it as "011".
    TWebClient::TAnswer answer = FManager->Change("POST", QStringLiteral("/api/stock/deliveries"),
        JsonBody({ { QStringLiteral("product"), QStringLiteral("11") },
            { QStringLiteral("date"), QStringLiteral("2026-03-01") }, { QStringLiteral("litres"), 200.5 },
            { QStringLiteral("note"), QStringLiteral("drum 4") } }));
    // 201, with the id of the new delivery in the body.
    QCOMPARE(answer.Status, 201);
    const qint64 id = answer.Json.value(QStringLiteral("id")).toInteger();
    QVERIFY(id > 0);

    // The window hears of it from the engine as from its own form.
    QTRY_VERIFY_WITH_TIMEOUT(
        !stockReady.isEmpty() && !stockReady.last().at(0).value<TStockResult>().Deliveries.isEmpty(), 10000);
    // Read from the last emission, which the wait above made sure already holds the delivery.
    const TStockResult seen = stockReady.last().at(0).value<TStockResult>();
    QCOMPARE(seen.Deliveries.first().Id, id);
    QCOMPARE(seen.Deliveries.first().Productnumber, QStringLiteral("011"));

    QJsonObject stock = Stock();
    QJsonArray deliveries = stock.value(QStringLiteral("deliveries")).toArray();
    QCOMPARE(deliveries.size(), 1);
    QCOMPARE(deliveries.at(0).toObject().value(QStringLiteral("id")).toInteger(), id);
    QCOMPARE(deliveries.at(0).toObject().value(QStringLiteral("litres")).toDouble(), 200.5);
    QCOMPARE(deliveries.at(0).toObject().value(QStringLiteral("note")).toString(), QStringLiteral("drum 4"));
    QJsonObject level = stock.value(QStringLiteral("levels")).toArray().at(0).toObject();
    QCOMPARE(level.value(QStringLiteral("product")).toString(), QStringLiteral("011"));
    // Dispensed since the first delivery: 1.5 + 0.75 + 3.0 + 1.125 + 7.0.
    QCOMPARE(level.value(QStringLiteral("dispensed")).toDouble(), 13.375);
    // 200.5 − 13.375 leaves 187.125 litres.
    QCOMPARE(level.value(QStringLiteral("remaining")).toDouble(), 200.5 - 13.375);

    answer = FManager->Change(
        "PUT", QStringLiteral("/api/stock/reorder-levels/011"), JsonBody({ { QStringLiteral("litres"), 250 } }));
    QCOMPARE(answer.Status, 200);
    level = Stock().value(QStringLiteral("levels")).toArray().at(0).toObject();
    QCOMPARE(level.value(QStringLiteral("reorderLevel")).toDouble(), 250.0);
    // 187.125 remaining is below the level of 250.
    QCOMPARE(level.value(QStringLiteral("belowReorderLevel")).toBool(), true);
    // The same level again changes nothing and writes no row.
    QCOMPARE(FManager
                 ->Change("PUT", QStringLiteral("/api/stock/reorder-levels/11"),
                     JsonBody({ { QStringLiteral("litres"), 250 } }))
                 .Status,
        200);

    // 0 removes the level; the row names the level it had.
    QCOMPARE(FManager
                 ->Change("PUT", QStringLiteral("/api/stock/reorder-levels/011"),
                     JsonBody({ { QStringLiteral("litres"), 0 } }))
                 .Status,
        200);
    // Level 0 reads back as 0 and is not reported as below.
    level = Stock().value(QStringLiteral("levels")).toArray().at(0).toObject();
    QCOMPARE(level.value(QStringLiteral("reorderLevel")).toDouble(), 0.0);
    QCOMPARE(level.value(QStringLiteral("belowReorderLevel")).toBool(), false);

    answer = FManager->Change("DELETE", QStringLiteral("/api/stock/deliveries/%1").arg(id));
    QCOMPARE(answer.Status, 200);
    QCOMPARE(Stock().value(QStringLiteral("deliveries")).toArray().size(), 0);

    const QJsonArray audit = Audit();
    // The delivery, the level set, the level removed and the deletion. The repeated 250 sent as
    // "11" added no entry.
    QCOMPARE(audit.size(), auditBefore + 4);
    // Newest first: the deletion, the level removed, the level set, the delivery.
    const QString deliveryText = QStringLiteral("011 2026-03-01 200.500 l drum 4");
    const QJsonObject removed = audit.at(0).toObject();
    QCOMPARE(removed.value(QStringLiteral("user")).toString(), QStringLiteral("manager"));
    QCOMPARE(removed.value(QStringLiteral("what")).toString(), QStringLiteral("stock delivery %1").arg(id));
    // The delivery's audit text is product, date, litres with three decimals and "l", then the
    // note.
    QCOMPARE(removed.value(QStringLiteral("old")).toString(), deliveryText);
    QCOMPARE(removed.value(QStringLiteral("new")).toString(), QString());
    const QJsonObject levelRemoved = audit.at(1).toObject();
    QCOMPARE(levelRemoved.value(QStringLiteral("what")).toString(), QStringLiteral("reorder level 011"));
    QCOMPARE(levelRemoved.value(QStringLiteral("old")).toString(), QStringLiteral("250.000"));
    QCOMPARE(levelRemoved.value(QStringLiteral("new")).toString(), QStringLiteral("0.000"));
    const QJsonObject levelRow = audit.at(2).toObject();
    QCOMPARE(levelRow.value(QStringLiteral("what")).toString(), QStringLiteral("reorder level 011"));
    QCOMPARE(levelRow.value(QStringLiteral("old")).toString(), QStringLiteral("0.000"));
    QCOMPARE(levelRow.value(QStringLiteral("new")).toString(), QStringLiteral("250.000"));
    const QJsonObject added = audit.at(3).toObject();
    QCOMPARE(added.value(QStringLiteral("what")).toString(), QStringLiteral("stock delivery %1").arg(id));
    QCOMPARE(added.value(QStringLiteral("old")).toString(), QString());
    QCOMPARE(added.value(QStringLiteral("new")).toString(), deliveryText);
    // The address recorded is the one the server saw for the client.
    QCOMPARE(added.value(QStringLiteral("address")).toString(), QStringLiteral("127.0.0.1"));
}

void TestWebReports::deletingAGoneDeliveryIs404()
{
    const int auditBefore = static_cast<int>(Audit().size());
    // No delivery with id 987 was ever created; the refusal must add no audit entry.
    QCOMPARE(FManager->Change("DELETE", QStringLiteral("/api/stock/deliveries/987")).Status, 404);
    QCOMPARE(Audit().size(), auditBefore);
}

void TestWebReports::viewerReadsStockButMayNotChangeIt_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    // One change of each kind: add a delivery, delete a delivery, set a reorder level.
    QTest::newRow("add delivery") << QByteArray("POST") << "/api/stock/deliveries"
                                  << QByteArray(R"({"product":"011","date":"2026-03-01","litres":10})");
    QTest::newRow("delete delivery") << QByteArray("DELETE") << "/api/stock/deliveries/1" << QByteArray();
    QTest::newRow("reorder level") << QByteArray("PUT") << "/api/stock/reorder-levels/011"
                                   << QByteArray(R"({"litres":10})");
}

void TestWebReports::viewerReadsStockButMayNotChangeIt()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // One delivery the viewer might delete.
    QCOMPARE(FManager
                 ->Change("POST", QStringLiteral("/api/stock/deliveries"),
                     R"({"product":"012","date":"2026-03-01","litres":50})")
                 .Status,
        201);
    const QJsonObject before = Stock();
    QCOMPARE(before.value(QStringLiteral("deliveries")).toArray().size(), 1);
    const int auditBefore = static_cast<int>(Audit().size());
    const TWebClient::TAnswer answer = FViewer->Change(method, path, body);
    // A known session without the right is answered 403, not 401.
    QCOMPARE(answer.Status, 403);
    // The whole stock object is compared, so nothing at all may have changed.
    QCOMPARE(Stock(), before);
    QCOMPARE(Audit().size(), auditBefore);
}

void TestWebReports::invalidStockInputStoresNothing_data()
{
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    const QString deliveries = QStringLiteral("/api/stock/deliveries");
    const auto delivery = [](const char *fields) { return QByteArray("{") + fields + "}"; };
    QTest::newRow("not an object") << QByteArray("POST") << deliveries << QByteArray("[1]");
    QTest::newRow("not JSON") << QByteArray("POST") << deliveries << QByteArray("product=011");
    // A product must be JSON text of at most three digits, not zero and without a sign.
    QTest::newRow("four digits") << QByteArray("POST") << deliveries
                                 << delivery(R"("product":"1011","date":"2026-03-01","litres":10)");
    QTest::newRow("product zero") << QByteArray("POST") << deliveries
                                  << delivery(R"("product":"000","date":"2026-03-01","litres":10)");
    QTest::newRow("product with sign") << QByteArray("POST") << deliveries
                                       << delivery(R"("product":"+11","date":"2026-03-01","litres":10)");
    QTest::newRow("product as number") << QByteArray("POST") << deliveries
                                       << delivery(R"("product":11,"date":"2026-03-01","litres":10)");
    QTest::newRow("no product") << QByteArray("POST") << deliveries << delivery(R"("date":"2026-03-01","litres":10)");
    // A date the calendar does not have, and a date in a form other than ISO, are both refused.
    QTest::newRow("no such day") << QByteArray("POST") << deliveries
                                 << delivery(R"("product":"011","date":"2026-02-29","litres":10)");
    QTest::newRow("german date") << QByteArray("POST") << deliveries
                                 << delivery(R"("product":"011","date":"01.03.2026","litres":10)");
    QTest::newRow("no litres") << QByteArray("POST") << deliveries
                               << delivery(R"("product":"011","date":"2026-03-01")");
    QTest::newRow("zero litres") << QByteArray("POST") << deliveries
                                 << delivery(R"("product":"011","date":"2026-03-01","litres":0)");
    QTest::newRow("negative litres") << QByteArray("POST") << deliveries
                                     << delivery(R"("product":"011","date":"2026-03-01","litres":-5)");
    QTest::newRow("litres as text") << QByteArray("POST") << deliveries
                                    << delivery(R"("product":"011","date":"2026-03-01","litres":"10")");
    // A litre count of 1e8 is refused as too large.
    QTest::newRow("too many litres") << QByteArray("POST") << deliveries
                                     << delivery(R"("product":"011","date":"2026-03-01","litres":1e8)");
    // A note of 101 characters is refused.
    QTest::newRow("note too long") << QByteArray("POST") << deliveries
                                   << delivery(QByteArray(R"("product":"011","date":"2026-03-01","litres":1,"note":")")
                                                   .append(QByteArray(101, 'n'))
                                                   .append('"')
                                                   .constData());
    // Unknown fields are refused, not ignored.
    QTest::newRow("unknown field") << QByteArray("POST") << deliveries
                                   << delivery(R"("product":"011","date":"2026-03-01","litres":1,"price":3)");
    // The product in the reorder-level path must be a number, and 1000 is refused as well.
    QTest::newRow("level of no product") << QByteArray("PUT") << "/api/stock/reorder-levels/abc"
                                         << QByteArray(R"({"litres":10})");
    QTest::newRow("level of product 1000")
        << QByteArray("PUT") << "/api/stock/reorder-levels/1000" << QByteArray(R"({"litres":10})");
    QTest::newRow("negative level") << QByteArray("PUT") << "/api/stock/reorder-levels/011"
                                    << QByteArray(R"({"litres":-1})");
    QTest::newRow("level as text") << QByteArray("PUT") << "/api/stock/reorder-levels/011"
                                   << QByteArray(R"({"litres":"10"})");
    QTest::newRow("level with more") << QByteArray("PUT") << "/api/stock/reorder-levels/011"
                                     << QByteArray(R"({"litres":10,"product":"012"})");
    // A delivery id must be a positive number without a leading zero and with no further path
    // segments.
    QTest::newRow("delete no number") << QByteArray("DELETE") << "/api/stock/deliveries/abc" << QByteArray();
    QTest::newRow("delete zero") << QByteArray("DELETE") << "/api/stock/deliveries/0" << QByteArray();
    QTest::newRow("delete leading zero") << QByteArray("DELETE") << "/api/stock/deliveries/01" << QByteArray();
    QTest::newRow("delete below") << QByteArray("DELETE") << "/api/stock/deliveries/1/2" << QByteArray();
}

void TestWebReports::invalidStockInputStoresNothing()
{
    QFETCH(QByteArray, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    // A delivery and a level of 20 exist first, so each wrong request has something it could
    // change.
    QCOMPARE(FManager
                 ->Change("POST", QStringLiteral("/api/stock/deliveries"),
                     R"({"product":"011","date":"2026-03-01","litres":50})")
                 .Status,
        201);
    QCOMPARE(FManager->Change("PUT", QStringLiteral("/api/stock/reorder-levels/011"), R"({"litres":20})").Status, 200);
    const QJsonObject before = Stock();
    const int auditBefore = static_cast<int>(Audit().size());
    const TWebClient::TAnswer answer = FManager->Change(method, path, body);
    // Always 400 with an error text, and both stock and audit exactly as before.
    QCOMPARE(answer.Status, 400);
    QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
    QCOMPARE(Stock(), before);
    QCOMPARE(Audit().size(), auditBefore);
}

QTEST_GUILESS_MAIN(TestWebReports)
#include "tst_WebReports.moc"
