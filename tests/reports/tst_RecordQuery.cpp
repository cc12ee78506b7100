/*
 * Checks the paged record reader against a generated table of a million dispensing rows. Each
 * filter's SELECT is run through EXPLAIN QUERY PLAN to prove that it uses the named index and
 * never scans the bare table. One day is read page by page through cursors and compared ID by ID,
 * and cursor texts are parsed and written back. The database is built once in initTestCase and
 * shared by every test function, so no test may change its rows.
 */
#include <QSqlQuery>
#include <QTest>

#include "DbTestFolder.h"
#include "RecordQuery.h"
#include "ReportFixture.h"

// The records read a page at a time: on a million rows, each filter reads
// along an index, never the whole table; pages follow each other in the
// order of the date index.
class TestRecordQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyFilterReadsAlongAnIndex_data();
    void everyFilterReadsAlongAnIndex();
    void aDayOfAMillionIsReadFromItsDay();
    void cursorTextRoundTrips_data();
    void cursorTextRoundTrips();

private:
    std::unique_ptr<TDbTestFolder> FFolder;
    QSqlDatabase FDb;
};

void TestRecordQuery::initTestCase()
{
    FFolder = std::make_unique<TDbTestFolder>();
    QString error;
    QVERIFY2(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript(), &error),
        qPrintable(error));
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("records"));
    FDb.setDatabaseName(FFolder->DatabaseFile());
    QVERIFY(FDb.open());
    // A million records, a thousand a day over a thousand days, made in SQL.
    QSqlQuery fill(FDb);
    // Row i gets the date 2023-01-01 plus i / 1000 days, KMX letter A to D from i % 4, product 011
    // to 017 and order 4000 + i % 5000. Xml is 'p' only when i % 10 is 0 and NULL otherwise.
    // Example: i = 429000 is day 429, 2024-03-05, and is marked 'p'.
    QVERIFY2(fill.exec(QStringLiteral(
                 "WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n LIMIT 1000000) "
                 "INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, Usernumber, "
                 "Username, Volume, Status, DispensingDate, DispensingTime, Xml) "
                 "SELECT 4000 + i % 5000, printf('%03d', 11 + i % 7), 'Oil', char(65 + i % 4), 1 + i % 8, '001', "
                 "'Meier', 1.5, 1, date('2023-01-01', '+' || (i / 1000) || ' days'), '10:00:00', "
                 "CASE WHEN i % 10 = 0 THEN 'p' END FROM n")),
        qPrintable(fill.lastError().text()));
}

// The connection is closed and its handle dropped before the name is removed, so no copy of the
// connection is still held under that name.
void TestRecordQuery::cleanupTestCase()
{
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("records"));
}

// Each row gives the filter fields, whether the next-page form of the statement is used, and the
// index name that must appear in the plan. Empty date texts become invalid QDates.
void TestRecordQuery::everyFilterReadsAlongAnIndex_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("order");
    QTest::addColumn<QString>("kmx");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("cursor");
    QTest::addColumn<QString>("index");
    QTest::newRow("a range") << "2024-03-01"
                             << "2024-03-07"
                             << ""
                             << "" << -1 << false << "IX_DISPENSING_DATE";
    QTest::newRow("a range, next page") << "2024-03-01"
                                        << "2024-03-07"
                                        << ""
                                        << "" << -1 << true << "IX_DISPENSING_DATE";
    QTest::newRow("from on") << "2025-06-01"
                             << ""
                             << ""
                             << "" << -1 << false << "IX_DISPENSING_DATE";
    // Date range, KMX letter and state 5 together with a cursor must still be read by the date
    // index.
    QTest::newRow("a range of a point, pending") << "2024-03-01"
                                                 << "2024-03-07"
                                                 << ""
                                                 << "A" << 5 << true << "IX_DISPENSING_DATE";
    QTest::newRow("an order") << ""
                              << ""
                              << "4711"
                              << "" << -1 << false << "IX_DISPENSING_ORDERNUMBER";
    // Even without any filter, the next-page statement must go along the date index.
    QTest::newRow("no filter, next page") << ""
                                          << ""
                                          << ""
                                          << "" << -1 << true << "IX_DISPENSING_DATE";
}

void TestRecordQuery::everyFilterReadsAlongAnIndex()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, order);
    QFETCH(QString, kmx);
    QFETCH(int, state);
    QFETCH(bool, cursor);
    QFETCH(QString, index);
    TRecordFilter filter;
    filter.From = QDate::fromString(from, Qt::ISODate);
    filter.To = QDate::fromString(to, Qt::ISODate);
    filter.Order = order;
    filter.Kmx = kmx;
    filter.State = state;
    const TRecordQuery query(filter, pFile);
    QVERIFY(query.StateApplies());
    // The installation's database has no statistics (no ANALYZE), as here.
    QSqlQuery plan(FDb);
    // Preparing compiles the plan statement without running the query. Its text then shows which
    // placeholders exist, so only those are bound: :LIMIT gets 51 and every other one the date
    // text, values that only have to let the plan run.
    QVERIFY(plan.prepare(QStringLiteral("EXPLAIN QUERY PLAN ") + query.SelectSql(cursor)));
    const QString text = plan.lastQuery();
    for (const QString &name :
        { QStringLiteral(":FROM"), QStringLiteral(":TO"), QStringLiteral(":ORDER"), QStringLiteral(":KMX"),
            QStringLiteral(":AFTER_DATE"), QStringLiteral(":AFTER_ID"), QStringLiteral(":LIMIT") })
        if (text.contains(name))
            plan.bindValue(
                name, name == QLatin1String(":LIMIT") ? QVariant(51) : QVariant(QStringLiteral("2024-03-05")));
    QVERIFY2(plan.exec(), qPrintable(plan.lastError().text()));
    QStringList steps;
    // Column 3 of an EXPLAIN QUERY PLAN row holds its detail text, such as a SCAN or SEARCH step
    // naming the index it uses.
    while (plan.next())
        steps << plan.value(3).toString();
    const QString all = steps.join(QLatin1Char(';'));
    QVERIFY2(all.contains(index), qPrintable(all));
    // A scan of the table itself, without an index, would read every record.
    for (const QString &step : std::as_const(steps))
        QVERIFY2(!(step.startsWith(QLatin1String("SCAN T_DISPENSING_DATA")) && !step.contains(QLatin1String("INDEX"))),
            qPrintable(all));
}

// 2024-03-05 is day 429 after 2023-01-01, so it holds records 429000 to 429999, and 100 of them
// are marked 'p'. With pages of 30 these come as 30, 30, 30 and 10. The loop ends when Next is
// empty, or at the latest after ten pages.
void TestRecordQuery::aDayOfAMillionIsReadFromItsDay()
{
    // Record i lies on 2023-01-01 + i / 1000 days with ID i + 1.
    TRecordFilter filter;
    filter.From = QDate(2024, 3, 5);
    filter.To = QDate(2024, 3, 5);
    filter.State = 5; // pending: every tenth
    const TRecordQuery query(filter, pFile);
    const int day = static_cast<int>(QDate(2023, 1, 1).daysTo(filter.From));
    std::optional<TRecordCursor> after;
    QList<qint64> ids;
    for (int page = 0; page < 10; ++page) {
        // The total is asked for only on the first page (last argument true), and only there is it
        // checked.
        const TRecordPage read = query.Read(FDb, after, 30, page == 0);
        QVERIFY2(read.Ok, qPrintable(read.Error));
        if (page == 0)
            QCOMPARE(read.Total, 100);
        for (const QSqlRecord &row : read.Rows) {
            QCOMPARE(row.value(QStringLiteral("DispensingDate")).toString(), QStringLiteral("2024-03-05"));
            QCOMPARE(row.value(QStringLiteral("DeliveryState")).toInt(), 5);
            ids << row.value(QStringLiteral("ID")).toLongLong();
        }
        after = read.Next;
        if (!after)
            break;
    }
    QCOMPARE(ids.size(), 100);
    QList<qint64> expected;
    // IDs are expected newest first: i runs from 429999 down and keeps multiples of ten, so the
    // list starts at ID 429991 and ends at 429001.
    for (int i = day * 1000 + 999; i >= day * 1000; --i)
        if (i % 10 == 0)
            expected << i + 1;
    QCOMPARE(ids, expected);
}

// A cursor text is a date, an underscore and an ID. Parse must accept exactly the rows marked
// valid, and each valid cursor must write back to the same text.
void TestRecordQuery::cursorTextRoundTrips_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "2026-03-02_4711" << true;
    QTest::newRow("no id") << "2026-03-02_" << false;
    QTest::newRow("no date") << "_4711" << false;
    QTest::newRow("impossible day") << "2026-02-30_1" << false;
    // Trailing text after the ID must make the whole cursor invalid.
    QTest::newRow("sql") << "2026-03-02_1 OR 1=1" << false;
    // A negative ID is rejected like any other malformed one.
    QTest::newRow("negative") << "2026-03-02_-1" << false;
}

void TestRecordQuery::cursorTextRoundTrips()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const std::optional<TRecordCursor> cursor = TRecordCursor::Parse(text);
    QCOMPARE(cursor.has_value(), valid);
    if (valid)
        QCOMPARE(cursor->Text(), text);
}

QTEST_GUILESS_MAIN(TestRecordQuery)
#include "tst_RecordQuery.moc"
