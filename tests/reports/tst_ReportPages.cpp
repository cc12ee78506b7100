/*
 * Drives the Overview and Reports tab widgets against a real SQLite database through TReports.
 * init creates a fresh database on the connection "pages" with three records and builds a TReports
 * bound to that connection name. The engine gets a clock fixed at noon on 5 March 2025, and a
 * fresh TOverviewState is created. Tests click buttons, wait for the engine's signals with
 * QSignalSpy, and then read tables, chart series, progress bars and exported files. The last test
 * records every text number the pages ask for and looks each one up in four language files.
 */
#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QSettings>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "DbTestFolder.h"
#include "LanguageTags.h"
#include "OverviewState.h"
#include "PageOverview.h"
#include "PageReports.h"
#include "ReportCsv.h"
#include "ReportFixture.h"
#include "ReportWorker.h"
#include "Reports.h"

// The Overview and Reports tabs over a real database through the report
// engine, without a user: the file dialogs are replaced.
class TestReportPages : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void reportShowsTableAndChart();
    void exportsCsvAndPdf();
    void stockEntryShowsRedBelowReorderLevel();
    void deliveryCountOpensFilteredRecords();
    void everyTextHasANumberInAllFourLanguageFiles();

private:
    std::unique_ptr<TDbTestFolder> FFolder;
    QSqlDatabase FDb;
    // Refers to the connection by name, so it is created after addDatabase and reset before
    // removeDatabase.
    std::unique_ptr<TReports> FReports;
    std::unique_ptr<TOverviewState> FState;
};

void TestReportPages::init()
{
    FFolder = std::make_unique<TDbTestFolder>();
    QVERIFY(TDbTestFolder::CreateDatabase(FFolder->DatabaseFile(), TDbTestFolder::TemplateScript()));
    FDb = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("pages"));
    FDb.setDatabaseName(FFolder->DatabaseFile());
    QVERIFY(FDb.open());
    const QList<TFixtureRecord> records {
        Rec("2025-03-03", "08:00:00", "011", "Motor oil 1", 2.5),
        Rec("2025-03-03", "09:00:00", "021", "Gear oil 1", 1.5),
        Rec("2025-03-05", "10:00:00", "011", "Motor oil 1", 4.0),
    };
    for (TFixtureRecord r : records) {
        r.Xml = QStringLiteral("T");
        QVERIFY(AddRecord(FDb, r));
    }
    FReports = std::make_unique<TReports>(QStringLiteral("pages"));
    // With "today" fixed to 5 March, only the 4.0-litre record counts as today's in the overview
    // tests, against three records in total.
    FReports->SetClock([] { return QDateTime(QDate(2025, 3, 5), QTime(12, 0)); });
    FState = std::make_unique<TOverviewState>();
}

void TestReportPages::cleanup()
{
    // The engine and the state are released before the connection they use is closed and removed.
    FReports.reset();
    FState.reset();
    FDb.close();
    FDb = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("pages"));
    FFolder.reset();
}

void TestReportPages::reportShowsTableAndChart()
{
    TPageReports page(*FReports);
    page.From()->setDate(QDate(2025, 3, 1));
    page.To()->setDate(QDate(2025, 3, 7));
    // Index 1 selects the chart type whose series are checked below.
    page.ChartType()->setCurrentIndex(1);
    QSignalSpy ready(FReports.get(), &TReports::ReportReady);
    page.ShowButton()->click();
    // Checked right after the click: the report runs asynchronously, and the button stays disabled
    // until ReportReady.
    QVERIFY(!page.ShowButton()->isEnabled());
    QVERIFY(ready.wait(10000));
    QVERIFY(page.ShowButton()->isEnabled());
    // Three rows and the total.
    QCOMPARE(page.Table()->rowCount(), 4);
    QCOMPARE(page.Table()->item(0, 1)->text(), QStringLiteral("011 Motor oil 1"));
    // The total row: 2.5 + 1.5 + 4.0 = 8.000 litres over 3 dispensings.
    QCOMPARE(page.Table()->item(3, 2)->text(), QStringLiteral("8.000"));
    QCOMPARE(page.Table()->item(3, 3)->text(), QStringLiteral("3"));
    // Stacked: one set per product, one bar per day of the range.
    const auto *series = qobject_cast<QAbstractBarSeries *>(page.Chart()->series().value(0));
    QVERIFY(series);
    QCOMPARE(series->count(), 2);
    // 1 to 7 March gives 7 bars per set, so index 4 is 5 March.
    QCOMPARE(series->barSets().at(0)->count(), 7);
    QCOMPARE(series->barSets().at(0)->at(4), 4.0); // 5 March, product 011
    QVERIFY(page.CsvButton()->isEnabled());
}

void TestReportPages::exportsCsvAndPdf()
{
    TPageReports page(*FReports);
    page.From()->setDate(QDate(2025, 3, 1));
    page.To()->setDate(QDate(2025, 3, 31));
    QSignalSpy ready(FReports.get(), &TReports::ReportReady);
    page.ShowButton()->click();
    QVERIFY(ready.wait(10000));
    QString target = FFolder->Path(QStringLiteral("report.csv"));
    QString suggested;
    // The replacement dialog records the suggested name and returns target by reference, so
    // reassigning target redirects the next export.
    page.SetSaveDialog([&](const QString &name, const QString &) {
        suggested = name;
        return target;
    });
    QSignalSpy finished(&page, &TPageReports::ExportFinished);
    page.CsvButton()->click();
    // CSV export finishes before click returns, so exactly one ExportFinished has already arrived.
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QCOMPARE(suggested, QStringLiteral("Report-2025-03-01-2025-03-31.csv"));
    QFile csv(target);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    // The file must equal ReportCsv of the shown result byte for byte.
    QCOMPARE(csv.readAll(), ReportCsv(page.Result()));

    target = FFolder->Path(QStringLiteral("report.pdf"));
    page.PdfButton()->click();
    // Written on a thread of its own while the bar shows the progress.
    QVERIFY(!page.Progress()->isHidden() || finished.size() == 2);
    QVERIFY(!page.PdfButton()->isEnabled() || finished.size() == 2);
    QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 2, 30000);
    QVERIFY2(finished.at(1).at(0).toBool(), qPrintable(finished.at(1).at(1).toString()));
    QVERIFY(page.Progress()->isHidden());
    QFile pdf(target);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.read(5) == "%PDF-");

    // A folder that cannot be written: the export says so and no file appears.
    target = FFolder->Path(QStringLiteral("missing/report.csv"));
    page.CsvButton()->click();
    QCOMPARE(finished.size(), 3);
    QCOMPARE(finished.at(2).at(0).toBool(), false);
    QVERIFY(!QFileInfo::exists(target));
}

void TestReportPages::stockEntryShowsRedBelowReorderLevel()
{
    TPageReports reports(*FReports);
    // Both pages share FReports, so a stock refresh started on the reports tab also rebuilds the
    // overview's bars.
    TPageOverview overview(*FState, *FReports);
    QSignalSpy stock(FReports.get(), &TReports::StockReady);
    reports.DeliveryProduct()->setText(QStringLiteral("11"));
    reports.DeliveryDate()->setDate(QDate(2025, 3, 1));
    reports.DeliveryLitres()->setValue(10.0);
    reports.DeliveryNote()->setText(QStringLiteral("can"));
    reports.AddDeliveryButton()->click();
    QVERIFY(stock.wait(10000));
    QCOMPARE(reports.Deliveries()->rowCount(), 1);
    // The product entered as "11" is listed as "011".
    QCOMPARE(reports.Deliveries()->item(0, 1)->text(), QStringLiteral("011"));
    QProgressBar *bar = overview.StockBar(QStringLiteral("011"));
    QVERIFY(bar);
    // 10 l delivered, 6.5 l dispensed since 1 March: 3.5 l left.
    QCOMPARE(bar->format(), QStringLiteral("3.5 l"));
    QCOMPARE(bar->property("belowReorderLevel").toBool(), false);
    reports.ReorderProduct()->setText(QStringLiteral("011"));
    // A reorder level of 5 l is above the 3.5 l left, so after saving the bar must turn to its
    // below-level state.
    reports.ReorderLitres()->setValue(5.0);
    stock.clear();
    reports.SaveReorderButton()->click();
    QVERIFY(stock.wait(10000));
    bar = overview.StockBar(QStringLiteral("011"));
    QCOMPARE(bar->property("belowReorderLevel").toBool(), true);
    QVERIFY(bar->styleSheet().contains(QStringLiteral("#d02020")));

    // A refused entry is shown on the tab.
    reports.DeliveryLitres()->setValue(0.0);
    // No StockReady is awaited for a refused entry. Instead the message is polled and the worker
    // is drained before the unchanged row count is checked.
    reports.AddDeliveryButton()->click();
    QTRY_VERIFY_WITH_TIMEOUT(!reports.StockMessage()->text().isEmpty(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(FReports->Worker().Pending(), 0, 10000);
    QCOMPARE(reports.Deliveries()->rowCount(), 1);

    reports.Deliveries()->selectRow(0);
    stock.clear();
    reports.DeleteDeliveryButton()->click();
    QVERIFY(stock.wait(10000));
    QCOMPARE(reports.Deliveries()->rowCount(), 0);
}

void TestReportPages::deliveryCountOpensFilteredRecords()
{
    // The confirmed counts, the hidden line-written count and the visible resend button checked
    // below are those under this software setting.
    FReports->SetSoftware(pEcaros);
    TPageOverview overview(*FState, *FReports);
    QSignalSpy counts(FReports.get(), &TReports::DeliveryCountsReady);
    FReports->RefreshOverview();
    QVERIFY(counts.wait(10000));
    QPushButton *confirmedToday = overview.CountButton(dsConfirmed, true);
    QCOMPARE(confirmedToday->text(), QStringLiteral("1"));
    // The today count is 1 (only 5 March under the fixed clock) and the overall count is 3.
    QCOMPARE(overview.CountButton(dsConfirmed, false)->text(), QStringLiteral("3"));
    QVERIFY(overview.CountButton(dsLineWritten, false)->isHidden());
    QVERIFY(!overview.ResendButton()->isHidden());
    QSignalSpy show(&overview, &TPageOverview::ShowRecordsRequested);
    confirmedToday->click();
    QCOMPARE(show.size(), 1);
    // The signal carries the state and the today flag, so the receiver can open the matching
    // filtered records.
    QCOMPARE(show.at(0).at(0).value<TDeliveryState>(), dsConfirmed);
    QCOMPARE(show.at(0).at(1).toBool(), true);
    // Today's summary of the same refresh.
    QCOMPARE(overview.Today()->rowCount(), 1);
    // Today's summary shows two decimals, unlike the report table's three.
    QCOMPARE(overview.Today()->item(0, 1)->text(), QStringLiteral("4.00"));
    QCOMPARE(overview.LastDispensings()->rowCount(), 3);
}

void TestReportPages::everyTextHasANumberInAllFourLanguageFiles()
{
    QSet<int> numbers;
    TPageOverview overview(*FState, *FReports);
    TPageReports reports(*FReports);
    // Every text lookup the pages make is recorded and answered with "#n", so the collected
    // numbers cover all texts actually requested.
    const auto record = [&numbers](int n) {
        numbers.insert(n);
        return QStringLiteral("#%1").arg(n);
    };
    overview.SetTextSource(record);
    reports.SetTextSource(record);
    // The state words appear once there is a tile and a unit to show.
    FState->ControllerOnlineChanged(1, 3, true);
    for (int state : { 0, 1, 2, 3 })
        FState->PointReported(1, state + 1, state, QStringLiteral("00000004711"), QStringLiteral("0001"), 1.0);
    FState->ReleaseAcknowledged(1, QStringLiteral("00000004711"), true);
    FState->ControllerOnlineChanged(2, 2, false);
    overview.SetDmsHealth(QStringLiteral("ec@ros 2"), QDateTime::currentDateTime(), QStringLiteral("timeout"),
        QDateTime::currentDateTime());
    // Numbers attached as tags to child widgets are added as well.
    for (QWidget *page : { static_cast<QWidget *>(&overview), static_cast<QWidget *>(&reports) })
        for (QWidget *w : page->findChildren<QWidget *>())
            if (TagOf(w) != 0)
                numbers.insert(TagOf(w));
    numbers.insert(2013); // the two tab captions
    numbers.insert(2014);
    // More than 60 numbers guards against the collection coming back nearly empty.
    QVERIFY(numbers.size() > 60);
    const QString folder = qEnvironmentVariable("TARVEX_SOURCE_DIR") + QStringLiteral("/data/speech/");
    for (const char *language : { "german", "english", "custom", "spanish" }) {
        // Each language's INI file must hold a non-empty INDEX/n for every collected number. A
        // failure names the language and the number.
        QSettings file(folder + QLatin1String(language) + QStringLiteral(".ini"), QSettings::IniFormat);
        for (int n : std::as_const(numbers))
            QVERIFY2(!file.value(QStringLiteral("INDEX/%1").arg(n)).toString().isEmpty(),
                qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(language)).arg(n)));
    }
}

QTEST_MAIN(TestReportPages)
#include "tst_ReportPages.moc"
