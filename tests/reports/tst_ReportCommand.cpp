/*
 * Runs the built report program as a separate process against a throwaway database and checks its
 * exit codes, error messages and output. init builds a fresh database for each test function,
 * opens it on a connection named "program" in WAL mode and adds four fixture records. cleanup
 * releases that connection before the folder goes away. Every program run goes through Run, whose
 * environment points the data folder at a path that does not exist, so only an explicit --database
 * can reach a real file.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>

#include "DbTestFolder.h"
#include "ReportFixture.h"

// tarvex-report as cron runs it: a process on a data folder's file.db.
class TestReportCommand : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void badOptionsExitWithTwo_data();
    void badOptionsExitWithTwo();
    void missingDatabaseExitsWithTwo_data();
    void missingDatabaseExitsWithTwo();
    void csvReportToStandardOutputAndFile();
    void readsWhileTheProgramWrites();
    void pdfHasAPageWithTheChart();

private:
    // Outcome of one program run. Exit stays -1 when the run timed out or crashed, so a QCOMPARE
    // against 0 or 2 fails instead of reading a meaningless code.
    struct TRun
    {
        int Exit = -1;
        QByteArray Out;
        QByteArray Err;
    };
    TRun Run(const QStringList &arguments);

    // Absolute path of the program, set once for all test functions from the build directory
    // variable.
    QString FProgram;
    // Replaced in init and reset in cleanup, so each test function starts from the same four
    // records.
    std::unique_ptr<TDbTestFolder> FFolder;
    // Stays open while the program runs, so the test itself plays the writing program that the
    // report reads beside.
    QSqlDatabase FDb;
};

void TestReportCommand::initTestCase()
{
    FProgram = qEnvironmentVariable("TARVEX_TEST_BIN_DIR") + QStringLiteral("/tarvex-report");
    // Stops the whole test case early, with the path in the message, when the variable is unset or
    // the executable was not built.
    QVERIFY2(QFileInfo(FProgram).isExecutable(), qPrintable(FProgram));
}

void TestReportCommand::init()
{
    FFolder = std::make_unique<TDbTestFolder>();
    QVERIFY(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript()));
    // The connection name must match the removeDatabase call in cleanup.
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("program"));
    FDb.setDatabaseName(FFolder->DatabaseFile());
    QVERIFY(FDb.open());
    // WAL lets the report process read committed data while this connection holds a write
    // transaction, which readsWhileTheProgramWrites depends on.
    QSqlQuery(FDb).exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    // Three records fall on 3 March and one on 4 March. The quoted name with a comma exercises CSV
    // quoting.
    const QList<TFixtureRecord> records {
        Rec("2025-03-03", "08:00:00", "011", "Motor oil 1", 2.5),
        Rec("2025-03-03", "09:00:00", "011", "Motor oil 1", 1.5),
        Rec("2025-03-03", "10:00:00", "021", "Gear, \"special\"", 4.0),
        Rec("2025-03-04", "10:00:00", "011", "Motor oil 1", 3.0),
    };
    for (const TFixtureRecord &r : records)
        QVERIFY(AddRecord(FDb, r));
}

void TestReportCommand::cleanup()
{
    // Order matters: the handle is closed and dropped before removeDatabase, otherwise Qt reports
    // the connection as still in use. The folder goes last, once no connection holds its file.
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("program"));
    FFolder.reset();
}

TestReportCommand::TRun TestReportCommand::Run(const QStringList &arguments)
{
    QProcess process;
    // Without a data folder of its own the default database would be the
    // user's; every run names its database or must fail before reading one.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // "nowhere" is never created inside the folder, so a fallback to the default database always
    // finds nothing.
    env.insert(QStringLiteral("TARVEX_PROGRAMDATA"), FFolder->Path(QStringLiteral("nowhere")));
    process.setProcessEnvironment(env);
    process.start(FProgram, arguments);
    TRun run;
    // 60 s limit. On timeout the process is killed and the empty run is returned, so the test
    // fails on its comparisons instead of hanging.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    // After a crash exitCode carries no meaning, so it is mapped to -1.
    run.Exit = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.Out = process.readAllStandardOutput();
    run.Err = process.readAllStandardError();
    return run;
}

void TestReportCommand::badOptionsExitWithTwo_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    // Each row pairs bad arguments with a fragment expected on standard error. The test prepends a
    // valid --database, so the failure must come from option checking and not from a missing
    // database.
    QTest::newRow("unknown grouping") << QStringList { "--group", "year" } << "--group must be day, week or month";
    QTest::newRow("unknown dimension") << QStringList { "--by=vehicle" } << "--by must be product";
    QTest::newRow("unknown format") << QStringList { "--format", "xls" } << "--format must be csv or pdf";
    QTest::newRow("option without value") << QStringList { "--from" } << "option --from needs a value";
    // The pattern is well-formed but 30 February does not exist, so the check must validate the
    // calendar, not just the shape.
    QTest::newRow("no such date") << QStringList { "--from", "2025-02-30" } << "dates are written yyyy-MM-dd";
    QTest::newRow("German date") << QStringList { "--from", "01.02.2025" } << "dates are written yyyy-MM-dd";
    QTest::newRow("range backwards") << QStringList { "--from", "2025-02-01", "--to", "2025-01-01" }
                                     << "--from is after --to";
    // A named range plus an explicit bound is refused, although each alone would be accepted.
    QTest::newRow("named and explicit range")
        << QStringList { "--range", "yesterday", "--to", "2025-01-01" } << "--range cannot be combined";
    QTest::newRow("unknown named range") << QStringList { "--range", "fortnight" } << "unknown --range: fortnight";
    QTest::newRow("unknown option") << QStringList { "--verbose" } << "unknown option: --verbose";
    QTest::newRow("stray argument") << QStringList { "report.csv" } << "unexpected argument: report.csv";
}

void TestReportCommand::badOptionsExitWithTwo()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    // For every row the program must exit with 2, print the message, refer to --help, and write
    // nothing to standard output.
    const TRun run = Run(QStringList { "--database", FFolder->DatabaseFile() } + arguments);
    QCOMPARE(run.Exit, 2);
    QVERIFY2(run.Err.contains(message.toUtf8()), run.Err.constData());
    QVERIFY(run.Err.contains("--help"));
    QVERIFY(run.Out.isEmpty());
}

void TestReportCommand::missingDatabaseExitsWithTwo_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    // The rows are a path that does not exist, a directory, a file of plain text and a zero-byte
    // file. The first two are reported as absent; the last two fail only when records are read.
    QTest::newRow("no file") << "database/missing.db" << QByteArray() << "no database at";
    QTest::newRow("a folder") << "database" << QByteArray() << "no database at";
    QTest::newRow("not a database") << "database/text.db" << QByteArray("hello") << "cannot read dispensing records";
    QTest::newRow("an empty database") << "database/empty.db" << QByteArray("") << "cannot read dispensing records";
}

void TestReportCommand::missingDatabaseExitsWithTwo()
{
    QFETCH(QString, relative);
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    const QString path = FFolder->Path(relative);
    // Only the text and zero-byte rows write a file. missing.db stays absent, and the directory
    // row uses the path as it stands.
    if (relative.endsWith(QLatin1String(".db")) && relative != QLatin1String("database/missing.db")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const TRun run = Run({ "--database", path, "--from", "2025-03-01" });
    QCOMPARE(run.Exit, 2);
    QVERIFY2(run.Err.contains(message.toUtf8()), run.Err.constData());
    // Read-only: a missing file is never created.
    if (relative == QLatin1String("database/missing.db"))
        QVERIFY(!QFileInfo::exists(path));
    // The default is the data folder's database, missing here too.
    const TRun fallback = Run({ "--from", "2025-03-01" });
    // The run without --database falls back to the data folder that Run points at "nowhere", so it
    // must fail the same way for every row.
    QCOMPARE(fallback.Exit, 2);
    QVERIFY2(fallback.Err.contains("no database at"), fallback.Err.constData());
}

void TestReportCommand::csvReportToStandardOutputAndFile()
{
    // The range covers all of March, grouped by day and product.
    const QStringList arguments { "--database", FFolder->DatabaseFile(), "--from", "2025-03-01", "--to", "2025-03-31",
        "--group", "day", "--by", "product" };
    const TRun run = Run(arguments);
    QCOMPARE(run.Exit, 0);
    // Expected output has CRLF line ends, three decimals for litres and doubled inner quotes. For
    // example, product 011 on 3 March sums 2.5 + 1.5 = 4.000 over 2 dispensings.
    QCOMPARE(run.Out,
        QByteArray("period,product,name,litres,dispensings\r\n"
                   "2025-03-03,011,Motor oil 1,4.000,2\r\n"
                   "2025-03-03,021,\"Gear, \"\"special\"\"\",4.000,1\r\n"
                   "2025-03-04,011,Motor oil 1,3.000,1\r\n"));
    const QString file = FFolder->Path(QStringLiteral("month.csv"));
    // The appended --group month comes after --group day, and the later one is expected to win.
    // --output moves the CSV into the file and leaves standard output empty. Month total for 011:
    // 2.5 + 1.5 + 3.0 = 7.000 over 3.
    const TRun toFile = Run(arguments + QStringList { "--output", file, "--group", "month" });
    QCOMPARE(toFile.Exit, 0);
    QVERIFY(toFile.Out.isEmpty());
    QFile csv(file);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll(),
        QByteArray("period,product,name,litres,dispensings\r\n"
                   "2025-03,011,Motor oil 1,7.000,3\r\n"
                   "2025-03,021,\"Gear, \"\"special\"\"\",4.000,1\r\n"));
}

void TestReportCommand::readsWhileTheProgramWrites()
{
    // The program keeps its connection open in WAL mode: a committed record
    // still in the log is read, one in an open write transaction is not,
    // and the report neither waits for the writer nor writes itself.
    TFixtureRecord committed = Rec("2025-03-05", "10:00:00", "011", "Motor oil 1", 6.0);
    QVERIFY(AddRecord(FDb, committed));
    QSqlQuery q(FDb);
    // BEGIN IMMEDIATE takes the write lock before the 100-litre record is added, so that record
    // stays uncommitted for the whole report run.
    QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
    TFixtureRecord open = Rec("2025-03-05", "11:00:00", "011", "Motor oil 1", 100.0);
    QVERIFY(AddRecord(FDb, open));
    // Taken before the run and compared afterwards to show the report did not modify the database
    // file.
    const QDateTime modified = QFileInfo(FFolder->DatabaseFile()).lastModified();
    const TRun run = Run({ "--database", FFolder->DatabaseFile(), "--from", "2025-03-05", "--to", "2025-03-05" });
    // The commit comes only after Run returned. Had the report waited on the lock, Run would have
    // hit its timeout and the exit check would fail.
    QVERIFY(q.exec(QStringLiteral("COMMIT")));
    QCOMPARE(run.Exit, 0);
    // Only 6.000 litres and one dispensing: the open 100 litres are not counted.
    QVERIFY2(run.Out.contains("2025-03-05,011,Motor oil 1,6.000,1"), run.Out.constData());
    QCOMPARE(QFileInfo(FFolder->DatabaseFile()).lastModified(), modified);
}

void TestReportCommand::pdfHasAPageWithTheChart()
{
    const QString pdftoppm = QStandardPaths::findExecutable(QStringLiteral("pdftoppm"));
    QVERIFY2(!pdftoppm.isEmpty(), "pdftoppm (poppler-utils, installed by scripts/bootstrap.sh) is missing");
    const QString pdf = FFolder->Path(QStringLiteral("report.pdf"));
    const TRun run = Run({ "--database", FFolder->DatabaseFile(), "--from", "2025-03-01", "--to", "2025-03-07",
        "--format", "pdf", "--chart", "stacked", "--output", pdf });
    QCOMPARE(run.Exit, 0);
    QVERIFY(QFileInfo(pdf).size() > 0);
    QProcess render;
    const QString prefix = FFolder->Path(QStringLiteral("page"));
    // Renders each page at 40 dpi to a PNG file named from the prefix "page".
    render.start(pdftoppm, { "-r", "40", "-png", pdf, prefix });
    QVERIFY(render.waitForFinished(60000));
    QCOMPARE(render.exitCode(), 0);
    // Exactly one matching file means the PDF has exactly one page.
    const QStringList pages = QDir(FFolder->Path(QString())).entryList({ "page*.png" }, QDir::Files, QDir::Name);
    QCOMPARE(pages.size(), 1);
    const QImage page(FFolder->Path(pages.at(0)));
    QVERIFY(!page.isNull());
    // The bars of the first two series (products 011 and 021) are filled with
    // their colours in the upper half of the page, where the chart is.
    int first = 0, second = 0;
    // Scans only the top half of the image and counts pixels within 11 per channel of each of the
    // two series colours.
    for (int y = 0; y < page.height() / 2; ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            if (qAbs(qRed(c) - 0x1f) < 12 && qAbs(qGreen(c) - 0x77) < 12 && qAbs(qBlue(c) - 0xb4) < 12)
                ++first;
            if (qAbs(qRed(c) - 0xff) < 12 && qAbs(qGreen(c) - 0x7f) < 12 && qAbs(qBlue(c) - 0x0e) < 12)
                ++second;
        }
    // More than 50 pixels of each colour are required; the count is printed on failure.
    QVERIFY2(first > 50, qPrintable(QString::number(first)));
    QVERIFY2(second > 50, qPrintable(QString::number(second)));
}

QTEST_MAIN(TestReportCommand)
#include "tst_ReportCommand.moc"
