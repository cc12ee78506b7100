/*
 * Exercises the dispensing-record view, its export and the unit data file import against the
 * database of a serial test environment. init builds a fresh environment and a TDataView on its
 * connection and pins the view's today to TODAY, so the seven-day automatic range and day changes
 * are predictable. Insert writes rows straight into T_DISPENSING_DATA, and Orders, OrderLine and
 * Model read back what the view's model and query text show. The import tests feed files from
 * WriteFile through TUnitDataImport and watch the packets handed to the callback, the status lines
 * and the error files.
 */
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

#include "../serial/SerialTestEnv.h"
#include "DataExport.h"
#include "DataView.h"
#include "DataViewModel.h"
#include "KmxCodec.h"
#include "LineListModel.h"
#include "MonitorOutput.h"
#include "NetworkUnits.h"
#include "UnitDataImport.h"
#include "UnitPacket.h"
#include "UnitRegistry.h"

namespace {

// Fixed date that init sets as the view's today, so arithmetic such as TODAY.addDays(-7) gives the
// same dates on every run.
const QDate TODAY(2024, 6, 14);

// A line of a unit data file with its check digits.
QString UnitLine(const QString &fields) { return fields + TelegramCrc(fields); }

} // namespace

class TestDataView : public QObject
{
    Q_OBJECT

private slots:
    // The default locale is set to C before any test, so locale-dependent formatting gives the
    // same text on every machine.
    void initTestCase() { QLocale::setDefault(QLocale::c()); }

    void init()
    {
        FEnv = std::make_unique<TSerialTestEnv>();
        FView = std::make_unique<TDataView>(FEnv->Connection());
        FView->SetToday(TODAY);
    }

    void cleanup()
    {
        FView.reset();
        FEnv.reset();
    }

    void QueryTextPerMode_data()
    {
        QTest::addColumn<QString>("closing");
        QTest::addColumn<QStringList>("lines");
        // Automatic mode ends in a LIMIT/OFFSET closing and has no WHERE. Range mode binds :START
        // and :ENDE and ends in a plain semicolon.
        QTest::newRow("automatic") << QStringLiteral("Limit 100 OFFSET 0;")
                                   << QStringList { "SELECT *", "FROM T_DISPENSING_DATA",
                                          "ORDER BY T_DISPENSING_DATA.ID DESC", "Limit 100 OFFSET 0;" };
        QTest::newRow("range") << QStringLiteral(";")
                               << QStringList { "SELECT *", "FROM T_DISPENSING_DATA", "WHERE DispensingDate >= :START",
                                      "AND DispensingDate <= :ENDE", "ORDER BY T_DISPENSING_DATA.ID DESC", ";" };
    }

    void QueryTextPerMode()
    {
        QFETCH(QString, closing);
        QFETCH(QStringList, lines);
        QVERIFY(FView->OpenDataQuery(closing));
        QCOMPARE(FView->Query().Lines(), lines);
        // The closing alone decides the mode: anything other than ";" counts as automatic.
        QCOMPARE(FView->Automatic(), closing != QLatin1String(";"));
    }

    void AutomaticShowsNewestHundred()
    {
        // 150 rows, all 40 days old, lie outside any seven-day range. Automatic mode still shows
        // them because its query has no date condition.
        for (int i = 0; i < 150; ++i)
            Insert(QString::number(1000 + i), TODAY.addDays(-40), QTime(8, 0), 1.0);
        QVERIFY(FView->OpenDataQuery(QLatin1String(TDataQuery::CLOSING_AUTOMATIC)));
        // fetchMore asks for rows beyond the first batch, but the LIMIT keeps the total at 100,
        // newest ID (order 1149) first.
        Model().fetchMore();
        QCOMPARE(Model().rowCount(), 100);
        QCOMPARE(Model().Value(0, TDataViewModel::colOrdernumber).toString(), QStringLiteral("1149"));
        QCOMPARE(FView->TotalRows(), 100);
    }

    void RangeIncludesBothDays()
    {
        // The rows one second before and after the range show that both days count whole: 2 June
        // 00:00 and 5 June 23:59:59 are inside.
        Insert(QStringLiteral("before"), QDate(2024, 6, 1), QTime(23, 59, 59), 1.0);
        Insert(QStringLiteral("first"), QDate(2024, 6, 2), QTime(0, 0), 1.0);
        Insert(QStringLiteral("last"), QDate(2024, 6, 5), QTime(23, 59, 59), 1.0);
        Insert(QStringLiteral("after"), QDate(2024, 6, 6), QTime(0, 0), 1.0);
        QSignalSpy range(FView.get(), &TDataView::RangeChanged);
        FView->DateTimePickerDataStartChange(QDate(2024, 6, 2), QDate(2024, 6, 5));
        QVERIFY(!FView->Automatic());
        QCOMPARE(range.size(), 1);
        // The third argument of RangeChanged is false for a range chosen with the pickers.
        QCOMPARE(range.at(0).at(2).toBool(), false);
        // Newest ID first: "last" was inserted after "first".
        QCOMPARE(Orders(), (QStringList { "last", "first" }));
        QCOMPARE(FView->TotalRows(), 2);
    }

    // Back in automatic mode the range is the last seven days again.
    void ModeSwitchResetsRange()
    {
        // A range years back is dropped when switching to automatic. The range becomes TODAY-7 to
        // TODAY and stays so after switching back.
        FView->DateTimePickerDataStartChange(QDate(2020, 1, 1), QDate(2020, 2, 1));
        FView->SetAutoRefresh(true);
        QVERIFY(FView->Automatic());
        QCOMPARE(FView->Start(), TODAY.addDays(-7));
        QCOMPARE(FView->Ende(), TODAY);
        FView->SetAutoRefresh(false);
        QVERIFY(!FView->Automatic());
        QCOMPARE(FView->Start(), TODAY.addDays(-7));
    }

    void DayChangeFollowsInAutomaticModeOnly()
    {
        FView->SetAutoRefresh(true);
        // In automatic mode the end date follows the new day. After a user range is picked, a
        // later day change leaves the end at 31 January and the view stays in range mode.
        FView->DayChanged(TODAY.addDays(1));
        QCOMPARE(FView->Ende(), TODAY.addDays(1));
        FView->DateTimePickerDataStartChange(QDate(2024, 1, 1), QDate(2024, 1, 31));
        FView->DayChanged(TODAY.addDays(2));
        QCOMPARE(FView->Ende(), QDate(2024, 1, 31));
        QVERIFY(!FView->Automatic());
    }

    // A count on the overview opens the records of one delivery state: the
    // condition narrows the range; the next range the user picks shows all.
    void FilteredRangeShowsMatchingRecordsUntilTheRangeChanges()
    {
        Insert(QStringLiteral("written"), TODAY, QTime(8, 0), 1.0);
        // The sixth argument fills Xml, the column the filter condition reads.
        Insert(QStringLiteral("pending"), TODAY, QTime(9, 0), 1.0, QStringLiteral("p"));
        Insert(QStringLiteral("old-pending"), TODAY.addDays(-30), QTime(9, 0), 1.0, QStringLiteral("p"));
        QSignalSpy filtered(FView.get(), &TDataView::FilterChanged);
        // Filter plus TODAY to TODAY: the old pending row is outside the dates, and the written
        // row fails the condition.
        FView->ShowFiltered(QStringLiteral("Xml = 'p'"), TODAY, TODAY);
        QCOMPARE(Orders(), (QStringList { "pending" }));
        QCOMPARE(FView->TotalRows(), 1);
        // Moving the start back to 1900 brings in the 30-day-old pending row, still newest ID
        // first.
        FView->ShowFiltered(QStringLiteral("Xml = 'p'"), QDate(1900, 1, 1), TODAY);
        QCOMPARE(Orders(), (QStringList { "old-pending", "pending" }));
        // Sorting keeps the filter.
        QVERIFY(FView->DBGridDataTitleClick(TDataViewModel::colOrdernumber));
        // The first click on Ordernumber sorts descending, and "pending" sorts after "old-pending"
        // as text, so it comes first.
        QCOMPARE(Orders(), (QStringList { "pending", "old-pending" }));
        // FilterChanged fired once per ShowFiltered call and carried true; the sort click emitted
        // none.
        QCOMPARE(filtered.size(), 2);
        QCOMPARE(filtered.last().at(0).toBool(), true);

        // A picker change drops the filter and emits FilterChanged(false), so both of today's rows
        // return.
        FView->DateTimePickerDataStartChange(TODAY, TODAY);
        QCOMPARE(filtered.last().at(0).toBool(), false);
        QCOMPARE(Orders(), (QStringList { "pending", "written" }));
        FView->ShowFiltered(QStringLiteral("Xml = 'p'"), TODAY, TODAY);
        // Switching to automatic also drops the filter. With no date condition the 30-day-old row
        // reappears, and ID descending puts it first.
        FView->SetAutoRefresh(true);
        QCOMPARE(Orders(), (QStringList { "old-pending", "pending", "written" }));
    }

    void SortClickCycle()
    {
        Insert(QStringLiteral("a"), QDate(2024, 6, 3), QTime(8, 0), 1.0);
        Insert(QStringLiteral("b"), QDate(2024, 6, 1), QTime(8, 0), 1.0);
        Insert(QStringLiteral("c"), QDate(2024, 6, 2), QTime(8, 0), 1.0);
        // Column 8 of the model is confirmed to be the DispensingDate field before it is clicked.
        const int datum = 8;
        QCOMPARE(Model().Field(datum), QStringLiteral("DispensingDate"));

        // Automatic mode: a title click changes nothing.
        QVERIFY(FView->OpenDataQuery(QLatin1String(TDataQuery::CLOSING_AUTOMATIC)));
        // Automatic mode refuses title clicks and keeps ordering by ID.
        QVERIFY(!FView->DBGridDataTitleClick(datum));
        QCOMPARE(FView->Query().Lines().at(2), QStringLiteral("ORDER BY T_DISPENSING_DATA.ID DESC"));

        FView->DateTimePickerDataStartChange(QDate(2024, 6, 1), QDate(2024, 6, 3));
        // The first click sorts descending, the next ascending, then descending again; a, c, b are
        // dated 3, 2 and 1 June.
        QVERIFY(FView->DBGridDataTitleClick(datum));
        QCOMPARE(OrderLine(), QStringLiteral("ORDER BY T_DISPENSING_DATA.DispensingDate DESC"));
        QCOMPARE(Orders(), (QStringList { "a", "c", "b" }));
        QVERIFY(FView->DBGridDataTitleClick(datum));
        QCOMPARE(OrderLine(), QStringLiteral("ORDER BY T_DISPENSING_DATA.DispensingDate ASC"));
        QCOMPARE(Orders(), (QStringList { "b", "c", "a" }));
        QVERIFY(FView->DBGridDataTitleClick(datum));
        QCOMPARE(OrderLine(), QStringLiteral("ORDER BY T_DISPENSING_DATA.DispensingDate DESC"));
        // Another column starts at descending.
        QVERIFY(FView->DBGridDataTitleClick(TDataViewModel::colOrdernumber));
        QCOMPARE(OrderLine(), QStringLiteral("ORDER BY T_DISPENSING_DATA.Ordernumber DESC"));
        QCOMPARE(Orders(), (QStringList { "c", "b", "a" }));
        // A column without a field is refused.
        QVERIFY(!FView->DBGridDataTitleClick(99));
        // A rebuild returns to the newest first.
        FView->DateTimePickerDataStartChange(QDate(2024, 6, 1), QDate(2024, 6, 3));
        QCOMPARE(OrderLine(), QStringLiteral("ORDER BY T_DISPENSING_DATA.ID DESC"));
    }

    void SortNeedsRows()
    {
        FView->DateTimePickerDataStartChange(QDate(2024, 6, 1), QDate(2024, 6, 3));
        // With no rows in the range, a title click is refused and the ORDER BY line stays at ID
        // DESC.
        QVERIFY(!FView->DBGridDataTitleClick(8));
        QCOMPARE(OrderLine(), QStringLiteral("ORDER BY T_DISPENSING_DATA.ID DESC"));
    }

    void RefreshRequestsAreCoalesced()
    {
        QVERIFY(FView->OpenDataQuery(QLatin1String(TDataQuery::CLOSING_AUTOMATIC)));
        QSignalSpy reloads(FView.get(), &TDataView::Reloaded);
        // Five inserts, each followed by Refresh; the requests merge into one pending reload.
        for (int i = 0; i < 5; ++i) {
            Insert(QString::number(i), TODAY, QTime(9, i), 1.0);
            FView->Refresh();
        }
        QVERIFY(FView->RefreshPending());
        // wait runs the event loop until Reloaded fires. The single reload sees all five rows,
        // newest (order 4) first.
        QVERIFY(reloads.wait(5000));
        QVERIFY(!FView->RefreshPending());
        QCOMPARE(reloads.size(), 1);
        QCOMPARE(Model().rowCount(), 5);
        QCOMPARE(Model().Value(0, TDataViewModel::colOrdernumber).toString(), QStringLiteral("4"));
    }

    // Date-range mode keeps the rows the user chose.
    void RangeModeIgnoresRefreshRequests()
    {
        // A range ending today, then a new row today: Refresh still does not reload, so the model
        // keeps its earlier empty result.
        FView->DateTimePickerDataStartChange(TODAY.addDays(-1), TODAY);
        const int before = FView->Reloads();
        Insert(QStringLiteral("new"), TODAY, QTime(9, 0), 1.0);
        FView->Refresh();
        // Waits until the request has settled before comparing the reload counter.
        QTRY_VERIFY_WITH_TIMEOUT(!FView->RefreshPending(), 5000);
        QCOMPARE(FView->Reloads(), before);
        QCOMPARE(Model().rowCount(), 0);
    }

    void ResendByDms_data()
    {
        QTest::addColumn<int>("software");
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("resend");
        // Each row pairs a DMS with an Xml mark and whether that row may be sent again; pFile
        // resends none here.
        QTest::newRow("ecaros unconfirmed") << int(pEcaros) << "-" << true;
        QTest::newRow("ecaros confirmed") << int(pEcaros) << "T" << false;
        QTest::newRow("dracar sent") << int(pDracar) << "d" << false;
        QTest::newRow("dracar open") << int(pDracar) << "?" << true;
        QTest::newRow("dracar plus") << int(pDracar) << "+" << true;
        QTest::newRow("ramos open") << int(pRamos) << "" << true;
        QTest::newRow("ramos sent") << int(pRamos) << " d " << false;
        QTest::newRow("file") << int(pFile) << "-" << false;
    }

    void ResendByDms()
    {
        QFETCH(int, software);
        QFETCH(QString, xml);
        QFETCH(bool, resend);
        // Insert writes Region "7", which the emitted record must carry.
        Insert(QStringLiteral("777"), TODAY, QTime(9, 0), 2.5, xml);
        QVERIFY(FView->OpenDataQuery(QLatin1String(TDataQuery::CLOSING_AUTOMATIC)));
        FView->SetSoftware(static_cast<TSoftware>(software));
        QList<QSqlRecord> sent;
        connect(FView.get(), &TDataView::ResendRequested, this,
            [&sent](TSoftware, const QSqlRecord &record) { sent.append(record); });
        // ResendRow emits ResendRequested with the row's record when the DMS and Xml mark allow
        // it; row 5 does not exist and adds nothing.
        FView->ResendRow(0);
        FView->ResendRow(5); // no such row
        QCOMPARE(sent.size(), resend ? 1 : 0);
        if (resend) {
            QCOMPARE(sent.at(0).value(QStringLiteral("Ordernumber")).toString(), QStringLiteral("777"));
            QCOMPARE(sent.at(0).value(QStringLiteral("Region")).toString(), QStringLiteral("7"));
            QVERIFY(sent.at(0).value(QStringLiteral("ID")).toLongLong() > 0);
        }
        // Disconnects the lambda so it cannot touch the local list after this test returns.
        FView->disconnect(this);
    }

    void ExportFile_data()
    {
        QTest::addColumn<int>("separator");
        QTest::addColumn<bool>("headline");
        QTest::addColumn<bool>("costCentre");
        QTest::addColumn<QByteArray>("expected");
        // Headings are Latin-1 bytes (\xe4), followed by an empty line. Every field, the last
        // included, ends with the separator, and lines end in CRLF.
        const QByteArray titles =
            "Auftragsnummer\tQualit\xe4t Nr\tBezeichnung\tAdr.\tZapfpunkt\tBenutzer\tAbgabe\tDatum\t"
            "Uhrzeit\t\r\n\r\n";
        const QByteArray rows = "222\t012\tOil 5W30\tB\t2\t005\t2.25\t2024-06-14\t10:00:00\t\r\n"
                                "111\t012\tOil 5W30\tB\t2\t005\t12.5\t2024-06-13\t09:30:00\t\r\n";
        // Separator index 3 gives a tab, 4 a blank and 1 a semicolon.
        QTest::newRow("tab with headline") << 3 << true << false << titles + rows;
        QTest::newRow("tab without headline") << 3 << false << false << rows;
        QTest::newRow("space") << 4 << false << false << QByteArray(rows).replace('\t', ' ');
        // With the cost-centre flag a Kostenstelle column follows the order number.
        QTest::newRow("semicolon with cost centre")
            << 1 << true << true
            << QByteArray("Auftragsnummer;Kostenstelle;Qualit\xe4t Nr;Bezeichnung;Adr.;Zapfpunkt;Benutzer;Abgabe;Datum;"
                          "Uhrzeit;\r\n\r\n"
                          "222;KS-2;012;Oil 5W30;B;2;005;2.25;2024-06-14;10:00:00;\r\n"
                          "111;KS-1;012;Oil 5W30;B;2;005;12.5;2024-06-13;09:30:00;\r\n");
    }

    void ExportFile()
    {
        QFETCH(int, separator);
        QFETCH(bool, headline);
        QFETCH(bool, costCentre);
        QFETCH(QByteArray, expected);
        // Row 222 is exported first, because automatic mode orders by ID descending. Xml differs
        // between the rows but is not exported.
        Insert(QStringLiteral("111"), TODAY.addDays(-1), QTime(9, 30), 12.5, QString(), QStringLiteral("KS-1"));
        Insert(QStringLiteral("222"), TODAY, QTime(10, 0), 2.25, QStringLiteral("X"), QStringLiteral("KS-2"));
        QVERIFY(FView->OpenDataQuery(QLatin1String(TDataQuery::CLOSING_AUTOMATIC)));
        const QString path = FEnv->Path() + QStringLiteral("/Export.csv");
        QCOMPARE(RunExport(path, separator, headline, costCentre), true);
        QCOMPARE(ReadAll(path), expected);
    }

    // A range of thousands of rows goes out in chunks with progress, all rows.
    void LargeExportInChunks()
    {
        QSqlDatabase db = FEnv->Db();
        // A single transaction around the 1300 inserts commits them once instead of once per row.
        db.transaction();
        for (int i = 0; i < 1300; ++i)
            Insert(QString::number(100000 + i), TODAY, QTime(8, 0), 1.0);
        db.commit();
        FView->DateTimePickerDataStartChange(TODAY, TODAY);
        QVERIFY(Model().rowCount() < 1300); // fetched lazily
        TDataExport exporter(Model());
        QSignalSpy progress(&exporter, &TDataExport::Progress);
        QSignalSpy finished(&exporter, &TDataExport::Finished);
        const QString path = FEnv->Path() + QStringLiteral("/big.txt");
        // Separator 0 is a comma and there is no headline. TotalRows gives the full count although
        // the model has fetched fewer rows.
        QVERIFY(exporter.Start(path, 0, false, false, FView->TotalRows()));
        QVERIFY(!exporter.Start(path, 0, false, false, 0)); // one at a time
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.at(0).at(0).toBool(), true);
        // At least four progress signals: the last reports 1300 rows, and the second argument
        // carries the total of 1300.
        QVERIFY(progress.size() >= 4);
        QCOMPARE(progress.last().at(0).toInt(), 1300);
        QCOMPARE(progress.at(1).at(1).toInt(), 1300);
        // 1300 lines split on '\n' give 1301 parts, the last empty after the final line break; the
        // newest order, 101299, comes first.
        const QList<QByteArray> lines = ReadAll(path).split('\n');
        QCOMPARE(lines.size(), 1301);
        QVERIFY(lines.at(0).startsWith("101299,"));
        QVERIFY(lines.at(1299).startsWith("100000,"));
    }

    void ExportToUnwritablePathFails()
    {
        Insert(QStringLiteral("111"), TODAY, QTime(9, 30), 1.0);
        QVERIFY(FView->OpenDataQuery(QLatin1String(TDataQuery::CLOSING_AUTOMATIC)));
        // A missing folder makes either Start or the run fail, and RunExport reports false in both
        // cases.
        QCOMPARE(RunExport(FEnv->Path() + QStringLiteral("/missing/folder/x.csv"), 3, true, false), false);
    }

    void SeparatorAndName()
    {
        QCOMPARE(TDataExport::SeparatorText(0), QStringLiteral(","));
        QCOMPARE(TDataExport::SeparatorText(2), QStringLiteral("|"));
        QCOMPARE(TDataExport::SeparatorText(3), QStringLiteral("\t"));
        // Indices without a mapping, such as 7 or -1, fall back to a blank.
        QCOMPARE(TDataExport::SeparatorText(7), QStringLiteral(" "));
        QCOMPARE(TDataExport::SeparatorText(-1), QStringLiteral(" "));
        // The name is day-month-year-hour-minute in two-digit fields: 5 March 2024 07:08 gives
        // Export-05-03-2024-07-08.
        QCOMPARE(TDataExport::ProposedName(QDateTime(QDate(2024, 3, 5), QTime(7, 8))),
            QStringLiteral("Export-05-03-2024-07-08"));
    }

    void FieldSplitting_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("fields");
        QTest::newRow("plain") << "4;SN;123" << QStringList { "4", "SN", "123" };
        // Semicolons and blanks both split fields, quotes hold them together, and empty fields, a
        // trailing one included, are kept.
        QTest::newRow("blank separates") << "4;S N;1" << QStringList { "4", "S", "N", "1" };
        QTest::newRow("quoted") << "\"a;b c\";2" << QStringList { "a;b c", "2" };
        QTest::newRow("empty field") << "1;;3" << QStringList { "1", "", "3" };
        QTest::newRow("trailing separator") << "1;2;" << QStringList { "1", "2", "" };
    }

    void FieldSplitting()
    {
        QFETCH(QString, line);
        QFETCH(QStringList, fields);
        QCOMPARE(TUnitDataImport::SplitFields(line), fields);
    }

    void UnitFileImport()
    {
        PrepareUnitTables();
        TNetworkUnits units(FEnv->Context(), FEnv->Connection());
        TUnitDataImport import(FEnv->Context(),
            [&units](const TUnitPacket &packet, const QString &ip) { units.GetOrderDataFromThread(packet, ip); });
        // The fields end in a semicolon before UnitLine appends the check digits; the fifth field,
        // 1500, is stored as Volume 1.5.
        const QString good1 = UnitLine(QStringLiteral("4;VTQ0815;12345678901;1;1500;5;130624;103000;"));
        const QString good2 = UnitLine(QStringLiteral("4;VTQ0815;12345678902;2;2500;5;130624;113000;"));
        QString badCrc = good2;
        // Changing 2500 to 2600 leaves the old check digits, so this line fails its check.
        badCrc.replace(QStringLiteral("2500"), QStringLiteral("2600"));
        // Four lines follow the [RZV=1] marker: good, wrong check digits, malformed, good.
        const QString path = WriteFile(QStringLiteral("[RZV=1]\r\n") + good1 + QStringLiteral("\r\n") + badCrc
            + QStringLiteral("\r\nnot;a;line\r\n") + good2 + QStringLiteral("\r\n"));

        QSignalSpy counter(&import, &TUnitDataImport::Counter);
        QVERIFY(import.ImportFile(path));
        // Counter reports 0/4 before the lines and once per line up to 4/4, five signals in all.
        QCOMPARE(counter.first().at(0).toString(), QStringLiteral("0/4"));
        QCOMPARE(counter.last().at(0).toString(), QStringLiteral("4/4"));
        QCOMPARE(counter.size(), 5);

        const QList<QSqlRecord> rows = FEnv->Rows();
        // Only the two good lines become rows, and the unit they name is registered as VTQ0815.
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows.at(0).value(QStringLiteral("Ordernumber")).toString(), QStringLiteral("12345678901"));
        QCOMPARE(rows.at(0).value(QStringLiteral("Volume")).toDouble(), 1.5);
        QCOMPARE(rows.at(1).value(QStringLiteral("Ordernumber")).toString(), QStringLiteral("12345678902"));
        QVERIFY(units.Registry().Find(QStringLiteral("VTQ0815")) >= 0);

        // The same file again stores nothing new.
        QVERIFY(import.ImportFile(path));
        QCOMPARE(FEnv->RowCount(), 2);
    }

    void WrongCrcIsReportedInDebugModeOnly_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::newRow("debug") << true;
        QTest::newRow("quiet") << false;
    }

    void WrongCrcIsReportedInDebugModeOnly()
    {
        QFETCH(bool, debug);
        int handed = 0;
        // The callback only counts packets, which shows whether a line got past the check.
        TUnitDataImport import(FEnv->Context(), [&handed](const TUnitPacket &, const QString &) { ++handed; });
        TMonitorOutput &output = FEnv->Context().Output();
        output.SetDebugMode(debug);
        // Only status rows added after this point are inspected.
        const int before = output.StatusModel()->rowCount();
        const QString fields = QStringLiteral("4;VTQ1;1;1;1000;5;130624;103000;");
        const QString wrong = fields + QStringLiteral("0000");
        // Guards against 0000 being the correct check digits, which would make the line valid.
        QVERIFY(TelegramCrc(fields) != QLatin1String("0000"));
        // A line with wrong check digits still returns true but hands nothing on.
        QVERIFY(import.ImportUnitDataLine(wrong));
        QCOMPARE(handed, 0);
        QStringList memo;
        for (int row = before; row < output.StatusModel()->rowCount(); ++row)
            memo << output.StatusModel()->data(output.StatusModel()->index(row)).toString();
        if (debug) {
            // Debug mode adds three status lines: the expected check digits, the raw line and a
            // rule of 82 dashes.
            QCOMPARE(memo.size(), 3);
            QVERIFY(memo.at(0).endsWith(QStringLiteral("Wrong CRC, must be: ") + TelegramCrc(fields)));
            QVERIFY(memo.at(1).endsWith(QStringLiteral("Data: ") + wrong));
            QVERIFY(memo.at(2).endsWith(QString(82, QLatin1Char('-'))));
        } else {
            QVERIFY(memo.isEmpty());
        }
        // The same fields with their correct check digits are handed on in both modes.
        QVERIFY(import.ImportUnitDataLine(UnitLine(fields)));
        QCOMPARE(handed, 1);
    }

    // A numeric field that is not a number ends the import at that line.
    void NonIntegerFieldEndsImport_data()
    {
        QTest::addColumn<QString>("bad");
        // Each row breaks one integer field: a letter as kind, 1a as position, 1.5 as quantity, an
        // empty operator.
        QTest::newRow("kind") << "x;VTQ1;2;1;1000;5;130624;103000;";
        QTest::newRow("position") << "4;VTQ1;2;1a;1000;5;130624;103000;";
        QTest::newRow("quantity") << "4;VTQ1;2;1;1.5;5;130624;103000;";
        QTest::newRow("operator") << "4;VTQ1;2;1;1000;;130624;103000;";
    }

    void NonIntegerFieldEndsImport()
    {
        QFETCH(QString, bad);
        QList<TUnitPacket> handed;
        TUnitDataImport import(
            FEnv->Context(), [&handed](const TUnitPacket &packet, const QString &) { handed.append(packet); });
        const QString path = WriteFile(QStringLiteral("[RZV=1]\n")
            + UnitLine(QStringLiteral("3;MOB7;1;3;1000;5;130624;103000;")) + QLatin1Char('\n') + UnitLine(bad)
            + QLatin1Char('\n') + UnitLine(QStringLiteral("4;VTQ1;3;1;1000;5;130624;103000;")) + QLatin1Char('\n'));
        // The import returns false. The first line was already handed on, and the third is never
        // reached.
        QVERIFY(!import.ImportFile(path));
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed.at(0).Kind, 3);
        QCOMPARE(handed.at(0).Werknummer, QStringLiteral("MOB7"));
        QCOMPARE(handed.at(0).Position, 3);
        QCOMPARE(handed.at(0).Status, 1);
        QCOMPARE(handed.at(0).DispensingPoint, 1);
        QCOMPARE(handed.at(0).ProductNo, -1);
        QCOMPARE(handed.at(0).Date, QStringLiteral("130624"));
        // The error text lands in a file that ErrorLog collects from the environment folder or its
        // settings folder.
        QVERIFY(ErrorLog().contains(QStringLiteral("is not a valid integer value")));
    }

    void FileWithoutMarkerImportsNothing_data()
    {
        QTest::addColumn<QString>("content");
        // An empty file, a marker followed by a blank, or a different marker: none is accepted as
        // the marker line, so nothing is imported.
        QTest::newRow("empty") << "";
        QTest::newRow("marker and blank") << "[RZV=1] \n";
        QTest::newRow("other marker") << "[RZV=2]\n";
    }

    void FileWithoutMarkerImportsNothing()
    {
        QFETCH(QString, content);
        int handed = 0;
        TUnitDataImport import(FEnv->Context(), [&handed](const TUnitPacket &, const QString &) { ++handed; });
        QVERIFY(!import.ImportFile(
            WriteFile(content + UnitLine(QStringLiteral("4;VTQ1;3;1;1000;5;130624;103000;")) + QLatin1Char('\n'))));
        QCOMPARE(handed, 0);
    }

private:
    TDataViewModel &Model() const { return FView->Model(); }

    // Fixed product 012 Oil 5W30, KMX B, point 2, user 005 and Region 7. A null xml is bound as
    // SQL NULL, while costCentre is bound as given.
    void Insert(const QString &order, const QDate &date, const QTime &time, double volume,
        const QString &xml = QString(), const QString &costCentre = QString())
    {
        QSqlQuery q(FEnv->Db());
        q.prepare(QStringLiteral("INSERT INTO T_DISPENSING_DATA (Ordernumber, Productnumber, Productname, KMX, POINT, "
                                 "Usernumber, Volume, Status, DispensingDate, DispensingTime, Xml, Region, CostCentre) "
                                 "VALUES (?, '012', 'Oil 5W30', 'B', '2', '005', ?, 1, ?, ?, ?, '7', ?)"));
        q.addBindValue(order);
        q.addBindValue(volume);
        // Dates and times are stored as zero-padded text, so the range comparisons on
        // DispensingDate compare them in order.
        q.addBindValue(date.toString(QStringLiteral("yyyy-MM-dd")));
        q.addBindValue(time.toString(QStringLiteral("hh:mm:ss")));
        q.addBindValue(xml.isNull() ? QVariant() : QVariant(xml));
        q.addBindValue(costCentre);
        QVERIFY2(q.exec(), qPrintable(q.lastQuery()));
    }

    QStringList Orders() const
    {
        QStringList orders;
        for (int row = 0; row < Model().rowCount(); ++row)
            orders << Model().Value(row, TDataViewModel::colOrdernumber).toString();
        return orders;
    }

    // The first ORDER BY line of the current query text, or an empty string when there is none.
    QString OrderLine() const
    {
        for (const QString &line : FView->Query().Lines())
            if (line.startsWith(QLatin1String("ORDER BY")))
                return line;
        return {};
    }

    // Starts an export and waits up to five seconds for Finished. Returns false if Start refuses,
    // the wait times out or Finished reports failure.
    bool RunExport(const QString &path, int separator, bool headline, bool costCentre)
    {
        TDataExport exporter(Model());
        QSignalSpy finished(&exporter, &TDataExport::Finished);
        if (!exporter.Start(path, separator, headline, costCentre, FView->TotalRows()))
            return false;
        if (!finished.wait(5000))
            return false;
        return finished.at(0).at(0).toBool();
    }

    static QByteArray ReadAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Each call writes a new file, units1.txt, units2.txt and so on, numbered by FFiles; the
    // content is stored as Latin-1.
    QString WriteFile(const QString &content)
    {
        const QString path = FEnv->Path() + QStringLiteral("/units%1.txt").arg(++FFiles);
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(content.toLatin1());
        return path;
    }

    // Concatenates every .ini file in the environment folder and every file in its settings
    // subfolder, read as Latin-1.
    QString ErrorLog() const
    {
        QString all;
        for (const QFileInfo &info : QDir(FEnv->Path()).entryInfoList({ QStringLiteral("*.ini") }, QDir::Files))
            all += QString::fromLatin1(ReadAll(info.filePath()));
        for (const QFileInfo &info :
            QDir(FEnv->Path() + QStringLiteral("/settings")).entryInfoList({ QStringLiteral("*") }, QDir::Files))
            all += QString::fromLatin1(ReadAll(info.filePath()));
        return all;
    }

    // Creates T_USER and T_KMX_XML, Brand included, on the environment's database before the
    // import runs.
    void PrepareUnitTables()
    {
        QSqlQuery q(FEnv->Db());
        q.exec(QStringLiteral("CREATE TABLE T_USER (Usernumber INTEGER, Username VARCHAR(30))"));
        q.exec(QStringLiteral("CREATE TABLE T_KMX_XML (ID INTEGER PRIMARY KEY AUTOINCREMENT, KMX INTEGER, "
                              "Country VARCHAR(10), Region VARCHAR(10), Dealer VARCHAR(10), Brand VARCHAR(10))"));
    }

    std::unique_ptr<TSerialTestEnv> FEnv;
    std::unique_ptr<TDataView> FView;
    // Counter behind the units file names, so files written within one test never overwrite each
    // other.
    int FFiles = 0;
};

QTEST_GUILESS_MAIN(TestDataView)
#include "tst_dataview.moc"
