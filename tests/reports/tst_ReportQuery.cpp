/*
 * Tests the report query layer directly: the aggregated rows of RunReport, the periods a request
 * spans, name round-trips, the query plan of the generated SQL and refusal of a reversed range.
 * initTestCase builds one database for the whole class on the connection "report". main sets TZ
 * before the application exists, so the daylight-saving days in the fixture are those of that
 * zone. Table turns each result row into "period|key|litres|count", so the data rows can state
 * whole expected tables as string lists.
 */
#include <QCoreApplication>
#include <QSqlQuery>
#include <QTest>

#include "DbTestFolder.h"
#include "ReportFixture.h"
#include "ReportQuery.h"

// Hand-computed report tables over a fixture that holds a week across a year
// boundary and the two daylight-saving changes of 2024 (Europe/Berlin, set in
// main): 31 March has 23 hours, 27 October 25, and the stored times of the
// controllers are local times that may even fall into the skipped hour.
class TestReportQuery : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void reportTable_data();
    void reportTable();
    void periodsCoverTheRange_data();
    void periodsCoverTheRange();
    void namesAreParsed();
    void aggregationUsesTheDateIndex_data();
    void aggregationUsesTheDateIndex();
    void invalidRangeIsRefused();

private:
    QStringList Table(const TReportResult &result) const;

    // Shared by all test functions and created once in initTestCase.
    std::unique_ptr<TDbTestFolder> FFolder;
    QSqlDatabase FDb;
};

void TestReportQuery::initTestCase()
{
    FFolder = std::make_unique<TDbTestFolder>();
    QString error;
    QVERIFY2(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript(), &error),
        qPrintable(error));
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("report"));
    FDb.setDatabaseName(FFolder->DatabaseFile());
    QVERIFY(FDb.open());
    // Volumes double from record to record, so every expected sum shows which records were
    // counted. For example, week 1 of 2025 for product 011 is 2 + 8 + 16 = 26.
    const QList<TFixtureRecord> records {
        // Around the year boundary: Sunday 29 Dec 2024 is ISO week 52 of 2024;
        // Monday 30 Dec 2024 to Sunday 5 Jan 2025 is week 1 of 2025.
        Rec("2024-12-29", "23:59:59", "011", "Motor oil 1", 1.0),
        Rec("2024-12-30", "00:00:00", "011", "Motor oil 1", 2.0),
        Rec("2024-12-31", "12:00:00", "021", "Gear oil 1", 4.0),
        Rec("2025-01-01", "08:00:00", "011", "Motor oil 1", 8.0),
        Rec("2025-01-05", "23:59:59", "011", "Motor oil 1", 16.0),
        Rec("2025-01-06", "00:00:00", "011", "Motor oil 1", 32.0),
        // Spring change: 02:00-03:00 does not exist on 31 March 2024.
        Rec("2024-03-30", "23:59:59", "011", "Motor oil 1", 0.5),
        Rec("2024-03-31", "01:59:59", "011", "Motor oil 1", 1.25),
        Rec("2024-03-31", "02:30:00", "011", "Motor oil 1", 2.5),
        Rec("2024-03-31", "03:00:00", "021", "Gear oil 1", 5.0),
        Rec("2024-03-31", "23:59:59", "011", "Motor oil 1", 10.0),
        Rec("2024-04-01", "00:00:00", "011", "Motor oil 1", 20.0),
        // Autumn change: 02:30 happens twice on 27 October 2024.
        Rec("2024-10-27", "02:30:00", "011", "Motor oil 1", 3.0),
        Rec("2024-10-27", "02:30:00", "011", "Motor oil 1", 3.0),
        Rec("2024-10-28", "00:30:00", "011", "Motor oil 1", 1.0),
    };
    for (const TFixtureRecord &r : records)
        QVERIFY(AddRecord(FDb, r, &error));
    // Other dimensions, all on 15 May 2024.
    TFixtureRecord a = Rec("2024-05-15", "09:00:00", "031", "Servo oil 1", 1.5);
    a.Kmx = QStringLiteral("B");
    a.Point = 10;
    a.User = QStringLiteral("007");
    a.Username = QStringLiteral("Bond");
    a.Order = QStringLiteral("100");
    QVERIFY(AddRecord(FDb, a, &error));
    TFixtureRecord unit = a;
    unit.Kmx = QStringLiteral("L3");
    unit.Point = 1;
    unit.Order = QStringLiteral("200");
    // A second record under the same operator: 1.5 + 2.25 = 3.75 over 2 in the operator table.
    unit.Volume = 2.25;
    QVERIFY(AddRecord(FDb, unit, &error));
    TFixtureRecord same = unit;
    same.User = QStringLiteral("001");
    same.Username = QStringLiteral("Meier");
    // The other operator's 0.75 l still shares unit L3 and order 200, so those rows sum 2.25 +
    // 0.75 = 3.000 over 2.
    same.Volume = 0.75;
    QVERIFY(AddRecord(FDb, same, &error));
    // An older writer's date with a time part belongs to its day.
    TFixtureRecord old = Rec("2024-05-16 00:00:00", "07:00:00", "031", "Servo oil 1", 4.0);
    QVERIFY(AddRecord(FDb, old, &error));
}

void TestReportQuery::cleanupTestCase()
{
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("report"));
}

QStringList TestReportQuery::Table(const TReportResult &result) const
{
    QStringList lines;
    for (const TReportRow &row : result.Rows)
        lines << QStringLiteral("%1|%2|%3|%4")
                     .arg(PeriodLabel(row.Period, result.Request.Grouping), row.KeyLabel,
                         QString::number(row.Litres, 'f', 3))
                     .arg(row.Dispensings);
    return lines;
}

void TestReportQuery::reportTable_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("dimension");
    QTest::addColumn<QStringList>("expected");

    // On 31 March, product 011 sums 1.25 + 2.5 + 10.0 = 13.750 over 3. This includes 02:30, a
    // local time that does not exist that day.
    QTest::newRow("day by product, 23-hour day of the spring change")
        << QDate(2024, 3, 30) << QDate(2024, 4, 1) << int(rgDay) << int(rdProduct)
        << QStringList { "2024-03-30|011 Motor oil 1|0.500|1", "2024-03-31|011 Motor oil 1|13.750|3",
               "2024-03-31|021 Gear oil 1|5.000|1", "2024-04-01|011 Motor oil 1|20.000|1" };
    // Both identical 02:30 records are kept: 6.000 over 2.
    QTest::newRow("day by product, 25-hour day of the autumn change")
        << QDate(2024, 10, 27) << QDate(2024, 10, 28) << int(rgDay) << int(rdProduct)
        << QStringList { "2024-10-27|011 Motor oil 1|6.000|2", "2024-10-28|011 Motor oil 1|1.000|1" };
    // 29 December falls in 2024-W52 with 1.0. From 30 December to 5 January, 2025-W01 has 2 + 8 +
    // 16 for product 011 and 4 for 021. 6 January opens W02 with 32.
    QTest::newRow("week by product across the year boundary")
        << QDate(2024, 12, 29) << QDate(2025, 1, 6) << int(rgWeek) << int(rdProduct)
        << QStringList { "2024-W52|011 Motor oil 1|1.000|1", "2025-W01|011 Motor oil 1|26.000|3",
               "2025-W01|021 Gear oil 1|4.000|1", "2025-W02|011 Motor oil 1|32.000|1" };
    // Starting on 1 January leaves out the 2.0 of 30 December although it is in the same week: 8 +
    // 16 = 24 over 2.
    QTest::newRow("week starting mid-week keeps the range")
        << QDate(2025, 1, 1) << QDate(2025, 1, 5) << int(rgWeek) << int(rdProduct)
        << QStringList { "2025-W01|011 Motor oil 1|24.000|2" };
    // December 2024 for 011: 1 + 2 = 3.000 over 2. January 2025: 8 + 16 + 32 = 56.000 over 3.
    QTest::newRow("month by product across the year boundary")
        << QDate(2024, 12, 1) << QDate(2025, 1, 31) << int(rgMonth) << int(rdProduct)
        << QStringList { "2024-12|011 Motor oil 1|3.000|2", "2024-12|021 Gear oil 1|4.000|1",
               "2025-01|011 Motor oil 1|56.000|3" };
    QTest::newRow("day by operator") << QDate(2024, 5, 15) << QDate(2024, 5, 15) << int(rgDay) << int(rdOperator)
                                     << QStringList { "2024-05-15|001 Meier|0.750|1", "2024-05-15|007 Bond|3.750|2" };
    QTest::newRow("day by controller point or unit")
        << QDate(2024, 5, 15) << QDate(2024, 5, 15) << int(rgDay) << int(rdPoint)
        << QStringList { "2024-05-15|B/10|1.500|1", "2024-05-15|L3|3.000|2" };
    QTest::newRow("day by order") << QDate(2024, 5, 15) << QDate(2024, 5, 15) << int(rgDay) << int(rdOrder)
                                  << QStringList { "2024-05-15|100|1.500|1", "2024-05-15|200|3.000|2" };
    QTest::newRow("a stored date with a time part counts on its day")
        << QDate(2024, 5, 16) << QDate(2024, 5, 16) << int(rgDay) << int(rdProduct)
        << QStringList { "2024-05-16|031 Servo oil 1|4.000|1" };
    // 14 to 15 May by month sums 1.5 + 2.25 + 0.75 = 4.500 over 3. The 4.0 of 16 May stays out.
    QTest::newRow("the last day of the range is included, the next one not")
        << QDate(2024, 5, 14) << QDate(2024, 5, 15) << int(rgMonth) << int(rdProduct)
        << QStringList { "2024-05|031 Servo oil 1|4.500|3" };
    // No records in 2023: the result is still Ok with no rows.
    QTest::newRow("empty range") << QDate(2023, 1, 1) << QDate(2023, 1, 31) << int(rgDay) << int(rdProduct)
                                 << QStringList {};
}

void TestReportQuery::reportTable()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, grouping);
    QFETCH(int, dimension);
    QFETCH(QStringList, expected);
    const TReportResult result =
        RunReport(FDb, { from, to, static_cast<TReportGrouping>(grouping), static_cast<TReportDimension>(dimension) });
    QVERIFY2(result.Ok, qPrintable(result.Error));
    QCOMPARE(Table(result), expected);
}

void TestReportQuery::periodsCoverTheRange_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("to");
    QTest::addColumn<int>("grouping");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("days over the spring change") << QDate(2024, 3, 30) << QDate(2024, 4, 1) << int(rgDay)
                                                 << QStringList { "2024-03-30", "2024-03-31", "2024-04-01" };
    QTest::newRow("days over the autumn change") << QDate(2024, 10, 26) << QDate(2024, 10, 28) << int(rgDay)
                                                 << QStringList { "2024-10-26", "2024-10-27", "2024-10-28" };
    QTest::newRow("weeks over the year boundary") << QDate(2024, 12, 29) << QDate(2025, 1, 6) << int(rgWeek)
                                                  << QStringList { "2024-W52", "2025-W01", "2025-W02" };
    // 2020 has an ISO week 53, which begins on 28 December 2020.
    QTest::newRow("ISO week 53") << QDate(2020, 12, 28) << QDate(2021, 1, 4) << int(rgWeek)
                                 << QStringList { "2020-W53", "2021-W01" };
    // Partial first and last months still count: 30 November to 1 February spans four months.
    QTest::newRow("months over the year boundary") << QDate(2024, 11, 30) << QDate(2025, 2, 1) << int(rgMonth)
                                                   << QStringList { "2024-11", "2024-12", "2025-01", "2025-02" };
}

void TestReportQuery::periodsCoverTheRange()
{
    QFETCH(QDate, from);
    QFETCH(QDate, to);
    QFETCH(int, grouping);
    QFETCH(QStringList, expected);
    TReportResult result;
    // Periods comes from the request alone, so no query is run and the rest of the result stays
    // default.
    result.Request = { from, to, static_cast<TReportGrouping>(grouping), rdProduct };
    QStringList labels;
    for (const QDate &period : result.Periods())
        labels << PeriodLabel(period, result.Request.Grouping);
    QCOMPARE(labels, expected);
}

void TestReportQuery::namesAreParsed()
{
    for (TReportGrouping g : { rgDay, rgWeek, rgMonth })
        QCOMPARE(GroupingFromName(GroupingName(g)), std::optional<TReportGrouping>(g));
    for (TReportDimension d : { rdProduct, rdOperator, rdPoint, rdOrder })
        QCOMPARE(DimensionFromName(DimensionName(d)), std::optional<TReportDimension>(d));
    // Unknown names are refused, and so is a name in another letter case.
    QVERIFY(!GroupingFromName(QStringLiteral("year")));
    QVERIFY(!DimensionFromName(QStringLiteral("Product")));
}

void TestReportQuery::aggregationUsesTheDateIndex_data()
{
    QTest::addColumn<int>("grouping");
    QTest::addColumn<int>("dimension");
    for (TReportGrouping g : { rgDay, rgWeek, rgMonth })
        for (TReportDimension d : { rdProduct, rdOperator, rdPoint, rdOrder })
            QTest::addRow("%s by %s", qPrintable(GroupingName(g)), qPrintable(DimensionName(d))) << int(g) << int(d);
}

void TestReportQuery::aggregationUsesTheDateIndex()
{
    QFETCH(int, grouping);
    QFETCH(int, dimension);
    // The installation's database has no statistics (no ANALYZE), as here.
    QSqlQuery plan(FDb);
    // The generated SQL has :FROM and :UNTIL placeholders; they are replaced by literals because
    // the plan query is run without binding.
    QString sql = ReportSql(static_cast<TReportGrouping>(grouping), static_cast<TReportDimension>(dimension));
    sql.replace(QStringLiteral(":FROM"), QStringLiteral("'2024-01-01'"));
    sql.replace(QStringLiteral(":UNTIL"), QStringLiteral("'2024-02-01'"));
    QVERIFY(plan.exec(QStringLiteral("EXPLAIN QUERY PLAN ") + sql));
    QStringList steps;
    while (plan.next())
        steps << plan.value(3).toString();
    // One of the plan steps must use the date index, for each of the twelve grouping and dimension
    // pairs.
    QVERIFY2(steps.join(QLatin1Char(';')).contains(QStringLiteral("IX_DISPENSING_DATE")), qPrintable(steps.join(';')));
}

void TestReportQuery::invalidRangeIsRefused()
{
    // From after to: the result must be not Ok and carry an error text.
    const TReportResult result = RunReport(FDb, { QDate(2024, 2, 1), QDate(2024, 1, 1), rgDay, rdProduct });
    QVERIFY(!result.Ok);
    QVERIFY(!result.Error.isEmpty());
}

int main(int argc, char *argv[])
{
    // The daylight-saving days of the fixture are those of this zone.
    qputenv("TZ", "Europe/Berlin");
    QCoreApplication app(argc, argv);
    TestReportQuery test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_ReportQuery.moc"
