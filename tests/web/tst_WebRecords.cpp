/*
 * Drives the hub's records, download, live-event and order endpoints over HTTP against a real
 * SQLite database, and checks each answer against what the stored rows must yield. init writes a
 * viewer account and six fixture records into the database file through a private connection. It
 * then creates and starts the hub, attaches the web server and logs one client in; cleanup tears
 * these down in reverse order. Fill swaps the fixture for thousands of generated rows through the
 * hub's own connection, for the paging and streaming checks. Downloads are compared byte for byte
 * with the desktop export, and streaming is observed through the counters and signals of the
 * records handler.
 */
#include <QJsonArray>
#include <QNetworkCookieJar>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "DataExport.h"
#include "DataPaths.h"
#include "DataView.h"
#include "DataViewModel.h"
#include "Database.h"
#include "HubRig.h"
#include "IniFile.h"
#include "LanguageText.h"
#include "OrderList.h"
#include "RecordDelivery.h"
#include "SanitizerBuild.h"
#include "SettingsFacade.h"
#include "SoftwareProfile.h"
#include "WebApi.h"
#include "WebClient.h"
#include "WebRecords.h"
#include "WebRig.h"
#include "WebServer.h"
#include "WebUserTable.h"

namespace {

// The fixture's records, IDs 1 to 6 in the order of the list.
struct TRow
{
    // init binds every field as text except Volume. Date goes to DispensingDate, and Kmx and Point
    // go to KMX and POINT, which the point filter addresses together as KMX/POINT.
    const char *Date;
    const char *Order;
    const char *Product;
    const char *Kmx;
    const char *Point;
    // Only IDs 2 and 5 carry a mark here, and they are the only rows the expectations list as
    // pending; every other row counts as written.
    const char *Xml; // nullptr: NULL
    double Volume;
};
// The days are 1, 2, 2, 3, 5 and 5 of one month, so the newest-first order is 6, 5, 4, 3, 2, 1,
// with the ID deciding between rows of the same day. Order 4711 recurs on IDs 1, 3 and 5, and
// point A/1 on IDs 1 and 5. ID 6 sits on point 10, so an exact match can be told apart from a
// prefix match.
const TRow FIXTURE[] = {
    { "2026-03-01", "4711", "011", "A", "1", nullptr, 1.5 },
    { "2026-03-02", "4712", "012", "A", "2", "p", 2.25 },
    { "2026-03-02", "4711", "011", "B", "1", nullptr, 10.0 },
    { "2026-03-03", "4713", "011", "L3", "1", nullptr, 0.75 },
    { "2026-03-05", "4711", "012", "A", "1", "p", 3.0 },
    { "2026-03-05", "4714", "011", "A", "10", nullptr, 123.5 },
};

// An order number of digits 5 to 9 only, so that no search for the
// fixture's orders finds it: i in base 5.
QString FillerOrder(int i)
{
    QString text;
    // Takes the base-5 digits from the low end and shifts each into 5..9. Once n reaches 0, the
    // loop keeps prepending '5' until the text is 11 characters long. For example, i = 7 yields
    // digits 2 then 1, giving "55555555567". Every i below 5^11 gets its own text.
    for (int n = i; text.size() < 11; n /= 5)
        text.prepend(QChar(u'5' + n % 5));
    return text;
}

// Collects each row's "id" in answer order. A row without one becomes 0, so it cannot silently
// equal an expected list.
QList<qint64> Ids(const QJsonArray &rows)
{
    QList<qint64> ids;
    for (const QJsonValue &row : rows)
        ids << row.toObject().value(QStringLiteral("id")).toInteger();
    return ids;
}

} // namespace

// Records and orders over HTTP on a composed hub with a real database: each
// filter narrows the rows, pages follow each other without gap or repeat,
// bad input is refused with 400 alone, the download equals the window's
// export and streams a large table while the event loop keeps turning.
class TestWebRecords : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void eachFilterNarrowsTheRows_data();
    void eachFilterNarrowsTheRows();
    void statesOfAWebServiceSystem_data();
    void statesOfAWebServiceSystem();
    void pagesHaveNoGapsOrRepeats_data();
    void pagesHaveNoGapsOrRepeats();
    void badInputIsRefusedAlone_data();
    void badInputIsRefusedAlone();
    void viewerReadsWithoutSessionNothing_data();
    void viewerReadsWithoutSessionNothing();
    void downloadEqualsTheWindowsExport_data();
    void downloadEqualsTheWindowsExport();
    void largeDownloadArrivesWhileTheLoopTurns();
    void slowReaderHoldsTheDownloadBack();
    void storedRecordIsAnnouncedOnTheLiveStream();
    void ordersAreSearched_data();
    void ordersAreSearched();

private:
    bool Prepare(const std::function<bool(QSqlDatabase &)> &fill);
    bool Exec(const QString &sql);
    void Fill(int rows);
    // Every request goes through the client that init logged in, so it carries the viewer's
    // session.
    TWebClient::TAnswer Get(const QString &path) { return FClient->Send("GET", path); }

    // cleanup resets these three in the reverse order: the client first, then the server built on
    // the rig's hub, then the rig.
    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TWebServer> FWeb;
    std::unique_ptr<TWebClient> FClient;
};

// Opens a named connection of its own to the hub's database file, runs fill on it and closes it.
// The handle lives in an inner block, so it is destroyed before removeDatabase drops the
// connection, as Qt requires. Returns false if open or fill fails.
bool TestWebRecords::Prepare(const std::function<bool(QSqlDatabase &)> &fill)
{
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("web-records"));
        // init calls this before Create, so the rows are already in the file when the hub opens
        // it.
        db.setDatabaseName(FRig->Folder().DatabaseFile());
        ok = db.open() && fill(db);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("web-records"));
    return ok;
}

// Runs the SQL on the hub's own connection, so the running hub sees the change at once. On failure
// it prints the driver's error text and returns false for QVERIFY.
bool TestWebRecords::Exec(const QString &sql)
{
    QSqlQuery query(FRig->Hub().DataModule().Database());
    if (query.exec(sql))
        return true;
    qWarning() << query.lastError().text();
    return false;
}

void TestWebRecords::Fill(int rows)
{
    // Many records quickly, in SQL, a thousand a day, IDs growing with the day.
    QVERIFY(Exec(QStringLiteral("DELETE FROM T_DISPENSING_DATA")));
    // Fixture rows are deleted first. The recursive CTE counts i up from 0, and LIMIT stops it at
    // rows. i / 1000 picks the day, so 3500 rows span four days. KMX cycles through A..D with i %
    // 4 and POINT through 1..8 with i % 8, so B/2 holds exactly the i with i % 8 = 1. i = 0 lands
    // at 00:00:00 on the first day.
    QVERIFY(Exec(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n LIMIT %1) "
        "INSERT INTO T_DISPENSING_DATA (Ordernumber, CostCentre, Productnumber, Productname, KMX, POINT, "
        "Usernumber, Username, Volume, Status, DispensingDate, DispensingTime) "
        "SELECT 5000 + i, 'CC' || (i % 3), printf('%03d', 11 + i % 7), 'Oil ' || (i % 7), char(65 + i % 4), "
        "1 + i % 8, '001', 'Meier', (i % 400) / 8.0, 1, date('2025-01-01', '+' || (i / 1000) || ' days'), "
        "printf('%02d:%02d:00', (i / 60) % 24, i % 60) FROM n")
                     .arg(rows)));
}

void TestWebRecords::init()
{
    FRig = std::make_unique<THubRig>();
    // The rig is set up and its web part enabled before anything is written to the database file.
    QVERIFY(FRig->Setup(QString(), 0));
    QVERIFY(WebRig::Enable(*FRig));
    // The viewer account and the fixture go in before the hub exists, through Prepare's private
    // connection.
    QVERIFY(Prepare([](QSqlDatabase &db) {
        QString error;
        TWebUserTable users(db);
        if (!users.StoreUser(QStringLiteral("viewer"), wrViewer, QStringLiteral("viewer secret"), &error))
            return false;
        QSqlQuery insert(db);
        insert.prepare(QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, CostCentre, Productnumber, "
                                      "Productname, KMX, POINT, Usernumber, Username, Volume, Status, "
                                      "DispensingDate, DispensingTime, Xml) VALUES (?, 'K1', ?, 'Motor oil', ?, ?, "
                                      "'007', 'Bond', ?, 1, ?, '10:15:00', ?)"));
        for (const TRow &row : FIXTURE) {
            // Values are bound in the placeholder order: order, product, KMX, point, volume, date
            // and Xml.
            for (const QVariant &value :
                { QVariant(QString::fromLatin1(row.Order)), QVariant(QString::fromLatin1(row.Product)),
                    QVariant(QString::fromLatin1(row.Kmx)), QVariant(QString::fromLatin1(row.Point)),
                    QVariant(row.Volume), QVariant(QString::fromLatin1(row.Date)),
                    row.Xml ? QVariant(QString::fromLatin1(row.Xml)) : QVariant(QMetaType(QMetaType::QString)) })
                insert.addBindValue(value);
            // One failed insert makes the lambda return false, which fails Prepare and therefore
            // init.
            if (!insert.exec())
                return false;
        }
        return true;
    }));
    // The server is attached before Start and checked after it, by which time it must be
    // listening.
    THub &hub = FRig->Create();
    FWeb = WebRig::ServeWhenReady(hub);
    QVERIFY(FRig->Start());
    QVERIFY(FWeb->Serving());
    FClient = std::make_unique<TWebClient>(FWeb->Port());
    // A 200 here means every later Get carries a valid viewer session.
    QCOMPARE(FClient->Login(QStringLiteral("viewer"), QStringLiteral("viewer secret")).Status, 200);
}

void TestWebRecords::cleanup()
{
    // Each object is reset before the one it was built on.
    FClient.reset();
    FWeb.reset();
    FRig.reset();
}

void TestWebRecords::eachFilterNarrowsTheRows_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QList<qint64>>("ids");
    // Newest day first, within a day the higher ID first.
    QTest::newRow("none") << "" << QList<qint64> { 6, 5, 4, 3, 2, 1 };
    // From the third day on: IDs 4, 5 and 6.
    QTest::newRow("from") << "from=2026-03-03" << QList<qint64> { 6, 5, 4 };
    QTest::newRow("to") << "to=2026-03-02" << QList<qint64> { 3, 2, 1 };
    QTest::newRow("range") << "from=2026-03-02&to=2026-03-03" << QList<qint64> { 4, 3, 2 };
    QTest::newRow("one day") << "from=2026-03-05&to=2026-03-05" << QList<qint64> { 6, 5 };
    QTest::newRow("order") << "order=4711" << QList<qint64> { 5, 3, 1 };
    QTest::newRow("product") << "product=012" << QList<qint64> { 5, 2 };
    QTest::newRow("point") << "point=A/1" << QList<qint64> { 5, 1 };
    // A/10 matches only ID 6, and A/1 above does not match it either, so points are compared as
    // whole values.
    QTest::newRow("point 10 is not 1") << "point=A/10" << QList<qint64> { 6 };
    QTest::newRow("unit") << "unit=L3" << QList<qint64> { 4 };
    // A unit alone takes every point of that KMX: here all four A rows.
    QTest::newRow("whole controller") << "unit=A" << QList<qint64> { 6, 5, 2, 1 };
    QTest::newRow("line pending") << "state=pending" << QList<qint64> { 5, 2 };
    QTest::newRow("line written") << "state=written" << QList<qint64> { 6, 4, 3, 1 };
    // Filters combine with AND. Of the 4711 rows on A/1 (IDs 1 and 5), only 5 is from the second
    // day on and pending.
    QTest::newRow("all together") << "order=4711&point=A/1&from=2026-03-02&state=pending" << QList<qint64> { 5 };
    QTest::newRow("nothing") << "order=999" << QList<qint64> {};
    // The encoded blanks around the value are trimmed before matching.
    QTest::newRow("blanks around") << "order=%204711%20" << QList<qint64> { 5, 3, 1 };
    // The quote and the OR clause remain part of the order text, so nothing matches and the query
    // is not widened.
    QTest::newRow("quote is a value") << "order=4711'%20OR%20'1'='1" << QList<qint64> {};
}

// Besides the IDs in order, total must equal the number of matches, and next must be null because
// every match fits on the first page.
void TestWebRecords::eachFilterNarrowsTheRows()
{
    QFETCH(QString, query);
    QFETCH(QList<qint64>, ids);
    const TWebClient::TAnswer answer = Get(QStringLiteral("/api/records?") + query);
    QCOMPARE(answer.Status, 200);
    const QJsonArray rows = answer.Json.value(QStringLiteral("rows")).toArray();
    QCOMPARE(Ids(rows), ids);
    QCOMPARE(answer.Json.value(QStringLiteral("total")).toInteger(), ids.size());
    QVERIFY(answer.Json.value(QStringLiteral("next")).isNull());
    // When ID 6 is present it is always the first row: it is on the newest day and has the higher
    // ID of that day.
    if (ids.contains(6)) {
        const QJsonObject six = rows.at(0).toObject();
        QCOMPARE(six.value(QStringLiteral("order")).toString(), QStringLiteral("4714"));
        QCOMPARE(six.value(QStringLiteral("kmx")).toString(), QStringLiteral("A"));
        QCOMPARE(six.value(QStringLiteral("point")).toString(), QStringLiteral("10"));
        QCOMPARE(six.value(QStringLiteral("litres")).toDouble(), 123.5);
        QCOMPARE(six.value(QStringLiteral("date")).toString(), QStringLiteral("2026-03-05"));
        // ID 6 has a NULL Xml, which reads as written.
        QCOMPARE(six.value(QStringLiteral("state")).toString(), QStringLiteral("written"));
        QCOMPARE(six.value(QStringLiteral("userName")).toString(), QStringLiteral("Bond"));
    }
}

void TestWebRecords::statesOfAWebServiceSystem_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<int>("status");
    QTest::addColumn<QList<qint64>>("ids");
    // Once this software is selected, only the four names that the states array lists are
    // accepted.
    QTest::newRow("not sent") << "notSent" << 200 << QList<qint64> { 6, 4 };
    QTest::newRow("waiting") << "waiting" << 200 << QList<qint64> { 3 };
    QTest::newRow("confirmed") << "confirmed" << 200 << QList<qint64> { 5, 1 };
    QTest::newRow("given up") << "givenUp" << 200 << QList<qint64> { 2 };
    // pending, valid under the default software, is refused with 400 here.
    QTest::newRow("a file system's state") << "pending" << 400 << QList<qint64> {};
}

void TestWebRecords::statesOfAWebServiceSystem()
{
    QFETCH(QString, state);
    QFETCH(int, status);
    QFETCH(QList<qint64>, ids);
    // Switching software changes which state names and marks apply. srChanged proves the software
    // was not already selected.
    QCOMPARE(FRig->Hub().Settings().SetSoftware(pEcaros), TSoftwareSelection::srChanged);
    // The marks a web-service connector leaves; "+" with no failed attempt
    // yet counts as not sent.
    QVERIFY(Exec(QStringLiteral("UPDATE T_DISPENSING_DATA SET Region = '0', Xml = CASE ID WHEN 1 THEN 'T' "
                                "WHEN 2 THEN '?' WHEN 3 THEN '-' WHEN 4 THEN NULL WHEN 5 THEN 'd' ELSE '+' END")));
    // Per the expected lists, IDs 4 (NULL) and 6 (+) are not sent, 3 is waiting, 1 and 5 are
    // confirmed, and 2 is given up.
    const TWebClient::TAnswer answer = Get(QStringLiteral("/api/records?state=") + state);
    QCOMPARE(answer.Status, status);
    if (status != 200)
        return;
    QCOMPARE(Ids(answer.Json.value(QStringLiteral("rows")).toArray()), ids);
    // The answer also lists the valid state names for this software, in this fixed order.
    QCOMPARE(answer.Json.value(QStringLiteral("states")).toArray(),
        QJsonArray({ QStringLiteral("notSent"), QStringLiteral("waiting"), QStringLiteral("confirmed"),
            QStringLiteral("givenUp") }));
    // Each row returned reports exactly the state that was asked for.
    for (const QJsonValue &row : answer.Json.value(QStringLiteral("rows")).toArray())
        QCOMPARE(row.toObject().value(QStringLiteral("state")).toString(), state);
}

void TestWebRecords::pagesHaveNoGapsOrRepeats_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("expected");
    // 3500 records, a thousand a day from 2025-01-01: pages cross the days.
    QTest::newRow("all by 500") << "" << 500 << 3500;
    // 333 does not divide 3500, so the last page is partly filled.
    QTest::newRow("all by 333") << "" << 333 << 3500;
    // Days two and three of the generated data, 1000 rows each.
    QTest::newRow("a range by 7") << "from=2025-01-02&to=2025-01-03" << 7 << 2000;
    // The rows with i % 8 = 1 below 3500 are i = 1, 9, …, 3497, which makes 438.
    QTest::newRow("a point by 50") << "point=B/2" << 50 << 438;
    // Day four holds i = 3000 to 3499, and A/1 needs i % 8 = 0, giving 3000, 3008, …, 3496: 63
    // rows, each on its own page.
    QTest::newRow("one by one") << "from=2025-01-04&point=A/1" << 1 << 63;
}

void TestWebRecords::pagesHaveNoGapsOrRepeats()
{
    QFETCH(QString, filter);
    QFETCH(int, limit);
    QFETCH(int, expected);
    // Replaces the fixture, so IDs and dates are those of the generated rows.
    Fill(3500);
    // What the filter holds, read here in the order the pages promise.
    TRecordFilter wanted;
    // Only From and To go into the filter. The point is compared further down as the joined
    // KMX/POINT text.
    const QUrlQuery parsedFilter(filter);
    wanted.From = QDate::fromString(parsedFilter.queryItemValue(QStringLiteral("from")), Qt::ISODate);
    wanted.To = QDate::fromString(parsedFilter.queryItemValue(QStringLiteral("to")), Qt::ISODate);
    QList<qint64> all;
    {
        QSqlQuery query(FRig->Hub().DataModule().Database());
        // Reads every row in the order the pages must follow, then drops the rows outside the
        // dates or the point.
        QVERIFY(query.exec(QStringLiteral("SELECT ID, KMX || '/' || POINT, DispensingDate FROM T_DISPENSING_DATA "
                                          "ORDER BY DispensingDate DESC, ID DESC")));
        const QString point = parsedFilter.queryItemValue(QStringLiteral("point"));
        while (query.next()) {
            const QDate date = QDate::fromString(query.value(2).toString(), Qt::ISODate);
            if ((wanted.From.isValid() && date < wanted.From) || (wanted.To.isValid() && date > wanted.To))
                continue;
            if (!point.isEmpty() && query.value(1).toString() != point)
                continue;
            all << query.value(0).toLongLong();
        }
    }
    // Confirms the worked counts in the data rows before any page is fetched.
    QCOMPARE(all.size(), expected);

    QList<qint64> paged;
    QString after;
    qint64 newest = 0;
    // The bound allows one page more than expected / limit (nine pages for 3500 by 500), so a
    // cursor that never ends still stops, and the comparison below then fails.
    for (int page = 0; page <= expected / limit + 1; ++page) {
        QString path = QStringLiteral("/api/records?limit=%1").arg(limit);
        if (!filter.isEmpty())
            path += QLatin1Char('&') + filter;
        // Every request after the first passes back the previous next value, unchanged, as after.
        if (!after.isEmpty())
            path += QStringLiteral("&after=") + after;
        const TWebClient::TAnswer answer = Get(path);
        QCOMPARE(answer.Status, 200);
        const QList<qint64> ids = Ids(answer.Json.value(QStringLiteral("rows")).toArray());
        // A page may be shorter than limit but never longer.
        QVERIFY(ids.size() <= limit);
        paged += ids;
        if (page == 0) {
            // A record stored while the pages are read comes before the
            // first page: it neither repeats a row nor pushes one out.
            QSqlQuery insert(FRig->Hub().DataModule().Database());
            // The new row is on the last generated day and has an ID above all others, so it sorts
            // before every row already paged.
            QVERIFY(insert.exec(QStringLiteral(
                "INSERT INTO T_DISPENSING_DATA (Ordernumber, KMX, POINT, Volume, DispensingDate, DispensingTime) "
                "VALUES ('1', 'B', '2', 1.0, '2025-01-04', '23:59:59')")));
            // An ID above 3500 proves a new ID was assigned beyond the generated ones.
            newest = insert.lastInsertId().toLongLong();
            QVERIFY(newest > 3500);
        }
        const QJsonValue next = answer.Json.value(QStringLiteral("next"));
        // A null next is the only end marker; a short page alone does not end the loop.
        if (next.isNull())
            break;
        after = next.toString();
    }
    // all was read before the insert, so paged must equal it and leave the new row out.
    QVERIFY(!paged.contains(newest));
    QCOMPARE(paged, all);
}

void TestWebRecords::badInputIsRefusedAlone_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("not a date") << "/api/records?from=yesterday";
    QTest::newRow("month 13") << "/api/records?from=2026-13-01";
    QTest::newRow("february 30") << "/api/records?to=2026-02-30";
    QTest::newRow("short date") << "/api/records?from=2026-3-1";
    QTest::newRow("to before from") << "/api/records?from=2026-03-05&to=2026-03-04";
    QTest::newRow("limit 0") << "/api/records?limit=0";
    QTest::newRow("limit over") << "/api/records?limit=501";
    QTest::newRow("limit text") << "/api/records?limit=ten";
    QTest::newRow("unknown state") << "/api/records?state=lost";
    // confirmed belongs to the web-service states, so it is refused under the default software.
    QTest::newRow("state of another system") << "/api/records?state=confirmed";
    QTest::newRow("point without number") << "/api/records?point=A";
    QTest::newRow("point 0") << "/api/records?point=A/0";
    QTest::newRow("point 100") << "/api/records?point=A/100";
    // A point and a unit cannot be given together.
    QTest::newRow("point and unit") << "/api/records?point=A/1&unit=L3";
    QTest::newRow("unit with slash") << "/api/records?unit=L3/1";
    QTest::newRow("long order") << "/api/records?order=123456789012345678901";
    // A six-digit product is refused, while the fixture's three-digit products pass.
    QTest::newRow("long product") << "/api/records?product=123456";
    // A cursor that does not have the form next returns is refused and never reaches the query.
    QTest::newRow("bad cursor") << "/api/records?after=1%20OR%201=1";
    QTest::newRow("unknown parameter") << "/api/records?sort=ID";
    QTest::newRow("twice") << "/api/records?from=2026-03-01&from=2026-03-02";
    QTest::newRow("unknown format") << "/api/records?format=xml";
    // Downloads take no paging parameters, whether they are asked for by .csv or by format=csv.
    QTest::newRow("download with limit") << "/api/records.csv?limit=5";
    QTest::newRow("download with cursor") << "/api/records?format=csv&after=2026-03-02_3";
    QTest::newRow("download bad date") << "/api/records.csv?from=2026-02-30";
    QTest::newRow("download headline 2") << "/api/records.csv?headline=2";
    // lang must name a known language.
    QTest::newRow("download unknown language") << "/api/records.csv?lang=klingon";
    // A path given as lang is refused rather than opened.
    QTest::newRow("download language as path") << "/api/records.csv?lang=../../etc/passwd";
    // lang is accepted only on downloads, not on a page.
    QTest::newRow("language on a page") << "/api/records?lang=german";
    // A search of 41 characters is refused.
    QTest::newRow("orders long search") << "/api/orders?q=" + QString(41, QLatin1Char('x'));
    QTest::newRow("orders limit 0") << "/api/orders?limit=0";
    QTest::newRow("orders unknown parameter") << "/api/orders?order=1";
}

void TestWebRecords::badInputIsRefusedAlone()
{
    QFETCH(QString, path);
    const TWebClient::TAnswer answer = Get(path);
    // Refused alone means a 400 status, a JSON body whose only key is a non-empty error, and no
    // Content-Disposition, so no download began.
    QCOMPARE(answer.Status, 400);
    QCOMPARE(answer.Header("Content-Type"), QByteArray("application/json"));
    QCOMPARE(answer.Json.keys(), QStringList { QStringLiteral("error") });
    QVERIFY(!answer.Json.value(QStringLiteral("error")).toString().isEmpty());
    QVERIFY(answer.Header("Content-Disposition").isEmpty());
}

void TestWebRecords::viewerReadsWithoutSessionNothing_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("records") << "/api/records";
    QTest::newRow("download") << "/api/records.csv";
    QTest::newRow("download by format") << "/api/records?format=csv";
    QTest::newRow("orders") << "/api/orders?q=1";
}

void TestWebRecords::viewerReadsWithoutSessionNothing()
{
    QFETCH(QString, path);
    // The same path answers 200 with the session and 401 from a fresh client without one. The
    // refusal carries only an error key and no order number from the fixture.
    QCOMPARE(Get(path).Status, 200);
    TWebClient stranger(FWeb->Port());
    const TWebClient::TAnswer refused = stranger.Send("GET", path);
    QCOMPARE(refused.Status, 401);
    QVERIFY(!refused.Body.contains("4711"));
    QCOMPARE(refused.Json.keys(), QStringList { QStringLiteral("error") });
}

void TestWebRecords::downloadEqualsTheWindowsExport_data()
{
    QTest::addColumn<int>("separator");
    QTest::addColumn<bool>("headline");
    QTest::addColumn<int>("software");
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("language");
    // The separator index goes into the ini file; the query in the URL carries none.
    QTest::newRow("tab, headline") << 3 << true << int(pFile) << "2026-03-01"
                                   << "2026-03-05"
                                   << "english";
    QTest::newRow("semicolon, no headline") << 1 << false << int(pFile) << "2026-03-02"
                                            << "2026-03-03"
                                            << "english";
    // Only this row switches software, and only it must produce the cost-centre column.
    QTest::newRow("comma, cost centre") << 0 << true << int(pQNT) << "2026-03-01"
                                        << "2026-03-05"
                                        << "german";
    // A range with no records, so both sides write only what an empty export holds.
    QTest::newRow("blank, empty range") << 4 << true << int(pFile) << "2027-01-01"
                                        << "2027-01-02"
                                        << "spanish";
}

void TestWebRecords::downloadEqualsTheWindowsExport()
{
    QFETCH(int, separator);
    QFETCH(bool, headline);
    QFETCH(int, software);
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, language);
    THub &hub = FRig->Hub();
    // The web request names no separator, so it must read this same ini setting the window's
    // export uses.
    QVERIFY(FRig->Ini().WriteString(QLatin1String(TDataExport::SEPARATOR_SECTION),
        QLatin1String(TDataExport::SEPARATOR_KEY), QString::number(separator)));
    if (software != int(pFile))
        QCOMPARE(hub.Settings().SetSoftware(static_cast<TSoftware>(software)), TSoftwareSelection::srChanged);

    // The window's export of the same range, as its Transact tab writes it.
    TDataView view(hub.DataModule().ConnectionName());
    view.DateTimePickerDataStartChange(QDate::fromString(from, Qt::ISODate), QDate::fromString(to, Qt::ISODate));
    // Its titles in the language the page asks for, as the window sets them.
    QStringList titles;
    for (int tag : TDataViewModel::TitleTags())
        titles << LanguageText(FRig->Context().Paths().DirUserSpeechFiles, language, tag);
    // Titles are looked up per tag in the requested language, in the order TitleTags gives.
    view.Model().SetTitles(titles);
    TDataExport windowExport(view.Model());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("export.csv"));
    // The export runs asynchronously and reports success as the first argument of Finished. The
    // spy waits up to ten seconds.
    QSignalSpy finished(&windowExport, &TDataExport::Finished);
    const bool costCentre = SoftwareProfile(hub.Software()).CostCentreColumn;
    QCOMPARE(costCentre, software == int(pQNT));
    // The cost-centre choice and the row count come from the same hub and view the web answer is
    // compared with.
    QVERIFY(windowExport.Start(path, separator, headline, costCentre, view.TotalRows()));
    QVERIFY(finished.wait(10000));
    QVERIFY(finished.at(0).at(0).toBool());
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray expected = file.readAll();

    const TWebClient::TAnswer answer =
        Get(QStringLiteral("/api/records.csv?from=%1&to=%2&headline=%3&lang=%4")
                .arg(from, to, headline ? QStringLiteral("1") : QStringLiteral("0"), language));
    QCOMPARE(answer.Status, 200);
    QVERIFY(answer.Header("Content-Disposition").startsWith("attachment; filename=\"Export-"));
    QVERIFY(answer.Header("Content-Type").startsWith("text/csv"));
    // X-Record-Count must equal the number of rows the window's view selected for the range.
    QCOMPARE(answer.Header("X-Record-Count").toInt(), view.TotalRows());
    // Bytes are compared, not parsed values, so separator, quoting, titles and line ends must all
    // agree.
    QCOMPARE(answer.Body, expected);
    // With a German headline, the body must open with the German title text.
    if (headline && language == QLatin1String("german"))
        QVERIFY(answer.Body.startsWith("Auftrags"));
}

void TestWebRecords::largeDownloadArrivesWhileTheLoopTurns()
{
    // A hundred chunks; in a sanitizer build, where every row costs several
    // times as much, still twenty-five.
    constexpr int ROWS = 200000 / SANITIZER_SLOWDOWN;
    Fill(ROWS);
    // RowsStreamed and Streams on this handler are what the sampler and the checks below read.
    const TWebRecords &records = FWeb->Api()->Records();
    // Sampled by a timer of the hub's own event loop: a download made in one
    // go would never let it see a count between none and all.
    QSet<qint64> between;
    QTimer sampler;
    // An interval of 0 fires on every pass of the event loop, the same loop that serves the
    // download.
    sampler.setInterval(0);
    connect(&sampler, &QTimer::timeout, this, [&] {
        const qint64 rows = records.RowsStreamed();
        // Only counts strictly between none and all are kept.
        if (rows > 0 && rows < ROWS)
            between.insert(rows);
    });
    sampler.start();
    QNetworkRequest request(QUrl(FClient->Url(QStringLiteral("/api/records.csv"))));
    std::unique_ptr<QNetworkReply> reply(FClient->Manager().get(request));
    QByteArray body;
    // The reply is drained at each readyRead and appended to body.
    connect(reply.get(), &QNetworkReply::readyRead, this, [&] { body += reply->readAll(); });
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The timeout grows with SANITIZER_SLOWDOWN, just as ROWS shrinks by it.
    QVERIFY(finished.wait(120000 * SANITIZER_SLOWDOWN));
    sampler.stop();
    // Bytes still buffered when finished is emitted are collected here.
    body += reply->readAll();
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    QCOMPARE(reply->rawHeader("X-Record-Count").toInt(), ROWS);
    QCOMPARE(records.RowsStreamed(), ROWS);
    // At least two distinct partial counts show that the stream advanced over several turns of the
    // loop.
    QVERIFY2(between.size() >= 2, qPrintable(QString::number(between.size())));
    // Streams returns to 0 once the download has ended.
    QCOMPARE(records.Streams(), 0);

    const QList<QByteArray> lines = body.split('\n');
    // Headline, empty line, the records, and the empty rest after the last CR LF.
    QCOMPARE(lines.size(), ROWS + 3);
    QVERIFY(lines.last().isEmpty());
    // The newest first: record ROWS - 1 (order 5000 + i) of the last day,
    // and record 0 of the first at the end.
    QVERIFY2(lines.at(2).startsWith(QByteArray::number(5000 + ROWS - 1) + '\t'), lines.at(2).constData());
    QVERIFY2(lines.at(ROWS + 1).startsWith("5000\t"), lines.at(ROWS + 1).constData());
    // The oldest record, i = 0, falls on the first generated day at 00:00:00.
    QVERIFY(lines.at(ROWS + 1).contains("\t2025-01-01\t00:00:00\t"));
}

void TestWebRecords::slowReaderHoldsTheDownloadBack()
{
    // Not scaled by SANITIZER_SLOWDOWN: enough rows must remain for the buffers to fill well
    // before the end.
    constexpr int ROWS = 200000;
    Fill(ROWS);
    const TWebRecords &records = FWeb->Api()->Records();
    QByteArray cookie;
    // The session cookie is taken from the logged-in client's jar so the raw socket is let in. If
    // several cookies exist, the last one for the URL is kept.
    for (const QNetworkCookie &c : FClient->Manager().cookieJar()->cookiesForUrl(QUrl(FClient->Url("/"))))
        cookie = c.toRawForm(QNetworkCookie::NameAndValueOnly);
    QVERIFY(!cookie.isEmpty());
    // A client that takes nothing: Qt's buffer stays small, the kernel's
    // fill up, and the server must stop reading records.
    QTcpSocket slow;
    slow.setReadBufferSize(16 * 1024);
    slow.connectToHost(QHostAddress::LocalHost, FWeb->Port());
    QVERIFY(slow.waitForConnected(5000));
    // A hand-written HTTP/1.1 request, so the chunked reply can be taken apart byte by byte below.
    slow.write("GET /api/records.csv HTTP/1.1\r\nHost: 127.0.0.1\r\nCookie: " + cookie + "\r\n\r\n");
    // The handler emits StreamWaiting when it pauses because the peer is not taking data.
    QSignalSpy waiting(&records, &TWebRecords::StreamWaiting);
    QVERIFY(waiting.wait(60000));
    // A count below ROWS shows that reading stopped before the end, and Streams() = 1 shows the
    // stream is still open.
    const qint64 held = records.RowsStreamed();
    QVERIFY2(held < ROWS, qPrintable(QString::number(held)));
    QCOMPARE(records.Streams(), 1);

    // Reading on, the client gets all of it and the end of the chunks.
    slow.setReadBufferSize(0);
    QByteArray received;
    QVERIFY(QTest::qWaitFor(
        [&] {
            received += slow.readAll();
            // The reply is complete once the terminating zero-length chunk and its empty trailer
            // have arrived.
            return received.endsWith("\r\n0\r\n\r\n");
        },
        120000));
    QCOMPARE(records.RowsStreamed(), ROWS);
    // The chunks put together hold the headline, its empty line and every record.
    QByteArray body;
    // The chunks start after the blank line that ends the response headers.
    qsizetype at = received.indexOf("\r\n\r\n") + 4;
    // Each chunk is a hex length line, that many bytes, then CR LF. ROWS + 1 rounds bound the loop
    // if the zero chunk were never found.
    for (int chunks = 0; chunks <= ROWS; ++chunks) {
        const qsizetype lineEnd = received.indexOf("\r\n", at);
        // lineEnd > at rejects an empty length line, and ok below rejects text that is not hex.
        QVERIFY(lineEnd > at);
        bool ok = false;
        const qsizetype size = received.mid(at, lineEnd - at).toLongLong(&ok, 16);
        QVERIFY(ok);
        if (size == 0)
            break;
        body += received.mid(lineEnd + 2, size);
        // Skips the chunk data and its trailing CR LF to reach the next length line.
        at = lineEnd + 2 + size + 2;
    }
    // The headline, the empty line and ROWS records each end in CR LF.
    QCOMPARE(body.count("\r\n"), ROWS + 2);
}

void TestWebRecords::storedRecordIsAnnouncedOnTheLiveStream()
{
    QNetworkRequest request(QUrl(FClient->Url(QStringLiteral("/api/events"))));
    std::unique_ptr<QNetworkReply> stream(FClient->Manager().get(request));
    QByteArray received;
    connect(stream.get(), &QNetworkReply::readyRead, this, [&] { received += stream->readAll(); });
    // The stream opens with an overview event, and no records event is sent before something
    // changes.
    QVERIFY(QTest::qWaitFor([&] { return received.contains("event: overview\n"); }, 10000));
    QVERIFY(!received.contains("event: records\n"));
    // Emitting RecordsChanged directly on the delivery object must reach the open stream.
    emit FRig->Hub().Delivery().RecordsChanged();
    // The records event carries an empty JSON object as its data, followed by the blank line that
    // ends an event.
    QVERIFY(QTest::qWaitFor([&] { return received.contains("event: records\ndata: {}\n\n"); }, 10000));
}

void TestWebRecords::ordersAreSearched_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("orders");
    QTest::addColumn<bool>("more");
    // Orders come back as 11-digit zero-padded text, once for each merged line that carries them,
    // so 4711 appears twice.
    QTest::newRow("an order") << "q=4711" << QStringList { "00000004711", "00000004711" } << false;
    QTest::newRow("part of an order") << "q=471" << QStringList { "00000004711", "00000004711", "00000004712" }
                                      << false;
    // limit 2 cuts off the three matches of 471, so more is true.
    QTest::newRow("bounded") << "q=471&limit=2" << QStringList { "00000004711", "00000004711" } << true;
    QTest::newRow("a position") << "q=0002" << QStringList { "00000004711" } << false;
    QTest::newRow("not the quantity") << "q=333" << QStringList {} << false;
    QTest::newRow("nothing") << "q=ZZZ" << QStringList {} << false;
    // The last filler line must be found, so the search covers the whole list and not only its
    // first slice.
    QTest::newRow("far down the list") << "q=" + FillerOrder(49999) << QStringList { FillerOrder(49999) } << false;
    // Without q, the first lines in list order come back, and more reports that others follow.
    QTest::newRow("no search, first ones")
        << "limit=3" << QStringList { "00000004711", "00000004711", "00000004712" } << true;
}

void TestWebRecords::ordersAreSearched()
{
    QFETCH(QString, query);
    QFETCH(QStringList, orders);
    QFETCH(bool, more);
    TOrderList &list = FRig->Hub().Orders();
    // Clear inside the update drops whatever the hub's list already held before the lines below
    // are merged.
    list.BeginUpdate();
    list.Clear();
    QCOMPARE(
        list.MergeLine(QStringLiteral("01000000000004711000101") + QStringLiteral("0003333"), QStringLiteral("0042")),
        mrApplied);
    QCOMPARE(
        list.MergeLine(QStringLiteral("01000000000004711000211") + QStringLiteral("0002000"), QStringLiteral("0042")),
        mrApplied);
    QCOMPARE(
        list.MergeLine(QStringLiteral("01000000000004712000101") + QStringLiteral("0000000"), QStringLiteral("0042")),
        mrApplied);
    // Enough behind them that a search takes several slices.
    for (int i = 0; i < 50000; ++i)
        list.MergeLine(
            QStringLiteral("010000") + FillerOrder(i) + QStringLiteral("0001220001000"), QStringLiteral("0042"));
    // The filler merges go unchecked; the Count below proves that all 50000 went in beside the
    // first three.
    list.EndUpdate();
    QCOMPARE(list.Count(), 50003);

    const TWebClient::TAnswer answer = Get(QStringLiteral("/api/orders?") + query);
    QCOMPARE(answer.Status, 200);
    // count is the size of the whole list, not the number of matches.
    QCOMPARE(answer.Json.value(QStringLiteral("count")).toInt(), 50003);
    QCOMPARE(answer.Json.value(QStringLiteral("more")).toBool(), more);
    // Each row is an array whose first column, as columns names it, is the order.
    QCOMPARE(answer.Json.value(QStringLiteral("columns")).toArray().at(0).toString(), QStringLiteral("order"));
    QStringList found;
    for (const QJsonValue &row : answer.Json.value(QStringLiteral("rows")).toArray())
        found << row.toArray().at(0).toString();
    QCOMPARE(found, orders);
}

QTEST_GUILESS_MAIN(TestWebRecords)
#include "tst_WebRecords.moc"
