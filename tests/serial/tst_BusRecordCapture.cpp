/*
 * Checks how a controller's end report is captured. It covers date and time parsing, one row per
 * dispensing in T_DISPENSING_DATA with repeats still acknowledged, the Dracar marks and export
 * kick, and the record given to the reporting spy. It also covers position removal, cost centres
 * from the qnt file, failed inserts, and storing after a reconnect. init builds a fresh
 * environment, store and capture for each test, with a fixed clock and quality 41 "OIL" at address
 * 1, point 2. Save sends one fixed end report and returns what its completion callback received.
 */
#include <QSignalSpy>
#include <QTest>

#include "BusRecordCapture.h"
#include "DispensingStore.h"
#include "RecordDelivery.h"
#include "ReportingSpy.h"
#include "SerialTestEnv.h"

// Takes what the delivery hands to the data file and the export timers.
class TestResultCapture : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void ParseDateTime_data();
    void ParseDateTime();
    void StoresOneRowAndDropsRepetition();
    void RepeatWithUnreadableDateIsStillARepeat();
    void DracarRowWaitsForTransfer();
    void ReportsOnlyWhenTransmitting();
    void ExportRecordCarriesTheEndReport();
    void RemovesPositionUnlessBelowHalfLitre_data();
    void RemovesPositionUnlessBelowHalfLitre();
    void TakesCostCentreFromQntFile();
    void FailedInsertIsReportedAndNotAcknowledged();
    void StoresAgainAfterReconnect();

private:
    bool Save(int status = 1, double liter = 4.5, const QString &date = "311220");
    QStringList Errors() const;

    // FEnv, FStore and FCapture are rebuilt for every test; FReports and FList live as long as the
    // test object.
    std::unique_ptr<TSerialTestEnv> FEnv;
    std::unique_ptr<TDispensingStore> FStore;
    std::unique_ptr<TBusRecordCapture> FCapture;
    TReportingSpy FReports;
    TTestOrderList FList;
};

void TestResultCapture::init()
{
    // The store works on the environment's connection name, and the capture uses the same context
    // and store.
    FEnv = std::make_unique<TSerialTestEnv>();
    FStore = std::make_unique<TDispensingStore>(FEnv->Connection());
    FCapture = std::make_unique<TBusRecordCapture>(FEnv->Context(), *FStore);
    FCapture->SetOrderLookup(&FList);
    FCapture->Delivery().SetReporting(&FReports);
    // The fixed clock supplies any date or time the controller sends unreadably.
    FCapture->SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); });
    // FList outlives each test, so the deletions made by the previous test are cleared here; its
    // index and lookup count are not.
    FList.Deleted.clear();
    // Matches Save's address 1 and point 2, so stored rows get product "041" named "OIL".
    FEnv->AddQuality(1, 2, 41, "OIL");
}

void TestResultCapture::cleanup()
{
    FCapture.reset();
    FStore.reset();
    FEnv.reset();
}

bool TestResultCapture::Save(int status, double liter, const QString &date)
{
    // Without a record writer the capture answers at once.
    bool stored = false;
    // Arguments, as the export test maps them: KMX, status, address, point, litres, quantity text,
    // padded order, order number, date DDMMYY, time HHMM, user number, sequence. stored stays
    // false unless the callback runs with true before this returns.
    FCapture->CaptureEnd('0', status, 1, 2, liter, "04500", "00000012345", "12345", date, "1130", "007", "0003",
        [&stored](bool ok) { stored = ok; });
    return stored;
}

QStringList TestResultCapture::Errors() const
{
    QStringList values;
    // Collects every value in the EXCEPTION section of the error ini file.
    const TIniFile errors(FEnv->Context().Paths().ErrorIniFile());
    for (const QString &key : errors.SectionKeys("EXCEPTION"))
        values.append(errors.ReadString("EXCEPTION", key));
    return values;
}

void TestResultCapture::ParseDateTime_data()
{
    QTest::addColumn<QString>("datum");
    QTest::addColumn<QString>("zeit");
    QTest::addColumn<QDateTime>("result");
    // Must equal the fallback passed in ParseDateTime below.
    const QDateTime now(QDate(2026, 3, 4), QTime(5, 6, 7));
    QTest::newRow("valid") << "311220"
                           << "1130" << QDateTime(QDate(2020, 12, 31), QTime(11, 30));
    // Only the part that cannot be read comes from the clock.
    QTest::newRow("invalid date") << "999999"
                                  << "1130" << QDateTime(now.date(), QTime(11, 30));
    // 30 February 2021 does not exist, so only the date falls back; "1130" still gives 11:30.
    QTest::newRow("30 February") << "300221"
                                 << "1130" << QDateTime(now.date(), QTime(11, 30));
    // Hour 25 cannot be read, so the whole time, 05:06:07, comes from the clock while 31 December
    // 2020 stays.
    QTest::newRow("invalid time") << "311220"
                                  << "2561" << QDateTime(QDate(2020, 12, 31), now.time());
    // Both parts unreadable: the result is the clock's full date and time.
    QTest::newRow("letters") << "31122x"
                             << "11 0" << now;
    QTest::newRow("short") << "3112"
                           << "11" << now;
}

void TestResultCapture::ParseDateTime()
{
    QFETCH(QString, datum);
    QFETCH(QString, zeit);
    QFETCH(QDateTime, result);
    QCOMPARE(TBusRecordCapture::ParseDateTime(datum, zeit, QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7))), result);
}

void TestResultCapture::StoresOneRowAndDropsRepetition()
{
    // RecordsChanged is counted to show that the repeated report causes no second refresh.
    QSignalSpy stored(FCapture.get(), &TBusRecordCapture::RecordStored);
    QSignalSpy refresh(&FCapture->Delivery(), &TRecordDelivery::RecordsChanged);
    QVERIFY(Save());
    QVERIFY(Save()); // the controller repeats the end report: acknowledged again, not stored again
    const QList<QSqlRecord> rows = FEnv->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(stored.count(), 1);
    QCOMPARE(refresh.count(), 1);
    const QSqlRecord &r = rows.first();
    // The stored order number is the short field "12345", not the padded "00000012345".
    QCOMPARE(r.value("Ordernumber").toString(), QString("12345"));
    // Quality 41 from T_QUALITY, padded to three digits.
    QCOMPARE(r.value("Productnumber").toString(), QString("041"));
    QCOMPARE(r.value("Productname").toString(), QString("OIL"));
    QCOMPARE(r.value("KMX").toString(), QString("0"));
    QCOMPARE(r.value("POINT").toInt(), 2);
    QCOMPARE(r.value("SequenceNumber").toString(), QString("0003"));
    QCOMPARE(r.value("Usernumber").toString(), QString("007"));
    QCOMPARE(r.value("Username").toString(), QString("007"));
    QCOMPARE(r.value("Volume").toDouble(), 4.5);
    QCOMPARE(r.value("Status").toInt(), 1);
    // The date "311220" and time "1130" are stored as 2020-12-31 and 11:30:00.
    QCOMPARE(r.value("DispensingDate").toString(), QString("2020-12-31"));
    QCOMPARE(r.value("DispensingTime").toString(), QString("11:30:00"));
    // Xml and Region stay NULL unless the Dracar software is set.
    QVERIFY(r.value("Xml").isNull());
    QVERIFY(r.value("Region").isNull());
    // Another quantity at the same minute is another dispensing.
    QVERIFY(Save(1, 4.6));
    QCOMPARE(FEnv->RowCount(), 2);
}

void TestResultCapture::RepeatWithUnreadableDateIsStillARepeat()
{
    // The controller's time survives a garbled date, so the same end report a
    // second later (the clock moved on) is the same dispensing.
    QVERIFY(Save(1, 4.5, "99xx99"));
    // One second later the date again falls back to 2026-03-04, and the controller's 11:30 is
    // kept, so both reports match.
    FCapture->SetClock([] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 8)); });
    QVERIFY(Save(1, 4.5, "99xx99"));
    const QList<QSqlRecord> rows = FEnv->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value("DispensingDate").toString(), QString("2026-03-04"));
    QCOMPARE(rows.first().value("DispensingTime").toString(), QString("11:30:00"));
}

void TestResultCapture::DracarRowWaitsForTransfer()
{
    // With Dracar and transmission on, the row is marked Xml "+" and Region "0", and one export
    // kick names pDracar.
    FCapture->SetSoftware(pDracar);
    FCapture->SetTransmitToEDP(true);
    QSignalSpy kick(&FReports, &TReportingSpy::ExportKick);
    QSignalSpy stored(FCapture.get(), &TBusRecordCapture::RecordStored);
    QVERIFY(Save());
    const QList<QSqlRecord> rows = FEnv->Rows();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().value("Xml").toString(), QString("+"));
    QCOMPARE(rows.first().value("Region").toString(), QString("0"));
    // The record handed on carries the marks the row got.
    const TDispensingRecord record = stored.first().first().value<TDispensingRecord>();
    QCOMPARE(record.Xml, QString("+"));
    QCOMPARE(record.Region, QString("0"));
    QCOMPARE(kick.count(), 1);
    QCOMPARE(kick.first().first().value<TSoftware>(), pDracar);
}

void TestResultCapture::ExportRecordCarriesTheEndReport()
{
    // The data-file layouts copy the end report's own fields: they must
    // reach the export as the controller sent them, beside the stored columns.
    TCostCentreFile(FEnv->Context().Paths().DirUserData + "qnt.dat").SaveQnTKostenstelle("10090988", "CC1", nullptr);
    // Address 12, point 3 gets quality 42, so the export expects product "042".
    FEnv->AddQuality(12, 3, 42, "OIL 5W30");
    FCapture->SetTransmitToEDP(true);
    QSignalSpy export_(&FReports, &TReportingSpy::LineWritten);
    bool stored = false;
    FCapture->CaptureEnd('B', 2, 12, 3, 0.45, "00450", "   10090988", "10090988", "311220", "1130", "007", "4",
        [&stored](bool ok) { stored = ok; });
    QVERIFY(stored);
    QCOMPARE(export_.count(), 1);
    const TDispensingRecord r = export_.first().first().value<TDispensingRecord>();
    // The exported Id is the inserted row's ID, so the export follows the insert.
    QCOMPARE(r.Id, FEnv->Rows().first().value("ID").toLongLong());
    QCOMPARE(r.KMX, QStringLiteral("B"));
    QCOMPARE(r.Status, 2);
    QCOMPARE(r.ADR, 12);
    QCOMPARE(r.POINT, 3);
    QCOMPARE(r.Volume, 0.45);
    QCOMPARE(r.Abgabemenge, QStringLiteral("00450"));
    QCOMPARE(r.Auftrag, QStringLiteral("   10090988"));
    QCOMPARE(r.Ordernumber, QStringLiteral("10090988"));
    QCOMPARE(r.Datum, QStringLiteral("311220"));
    QCOMPARE(r.Uhrzeit, QStringLiteral("1130"));
    QCOMPARE(r.Usernumber, QStringLiteral("007"));
    QCOMPARE(r.Username, QStringLiteral("007"));
    // The sequence "4" arrives padded to "0004".
    QCOMPARE(r.SequenceNumber, QStringLiteral("0004"));
    QCOMPARE(r.DispensingDate, QDate(2020, 12, 31));
    QCOMPARE(r.DispensingTime, QTime(11, 30));
    QCOMPARE(r.Productnumber, QStringLiteral("042"));
    QCOMPARE(r.Productname, QStringLiteral("OIL 5W30"));
    QCOMPARE(r.Designation, QStringLiteral("OIL 5W30 long"));
    // The bus reports no quality of its own: the reports take the point's.
    QCOMPARE(r.Quality, QStringLiteral("042"));
    QCOMPARE(r.CostCentre, QStringLiteral("CC1"));
    QVERIFY(r.Xml.isNull());
    QVERIFY(r.Region.isNull());
    QVERIFY(!r.MobidosUnit);
}

void TestResultCapture::ReportsOnlyWhenTransmitting()
{
    QSignalSpy export_(&FReports, &TReportingSpy::LineWritten);
    // Transmission is off here, so the row is stored but nothing is exported.
    QVERIFY(Save(1, 1.0));
    QCOMPARE(export_.count(), 0);
    FCapture->SetTransmitToEDP(true);
    QVERIFY(Save(1, 2.0));
    // A repeat: acknowledged, with no second export and no second row, leaving two rows in all.
    QVERIFY(Save(1, 2.0));
    QCOMPARE(export_.count(), 1);
    QCOMPARE(export_.first().first().value<TDispensingRecord>().Productnumber, QString("041"));
    QCOMPARE(FEnv->RowCount(), 2);
}

void TestResultCapture::RemovesPositionUnlessBelowHalfLitre_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("deleteOption");
    QTest::addColumn<int>("software");
    QTest::addColumn<QStringList>("deleted");
    // Statuses 1 and 3 remove the position "12345/0003"; status 2, Delete "0" and COSware remove
    // nothing.
    QTest::newRow("normal end") << 1 << "1" << int(pFile) << QStringList { "12345/0003" };
    QTest::newRow("state 4 end") << 3 << "1" << int(pAutomaster) << QStringList { "12345/0003" };
    QTest::newRow("below half litre") << 2 << "1" << int(pFile) << QStringList {};
    QTest::newRow("option off") << 1 << "0" << int(pFile) << QStringList {};
    QTest::newRow("COSware keeps") << 1 << "1" << int(pCOSware) << QStringList {};
}

void TestResultCapture::RemovesPositionUnlessBelowHalfLitre()
{
    QFETCH(int, status);
    QFETCH(QString, deleteOption);
    QFETCH(int, software);
    QFETCH(QStringList, deleted);
    // The Delete option is written before the save, which reads it.
    FEnv->Ini().WriteString("Administration", "Delete", deleteOption);
    FCapture->SetSoftware(static_cast<TSoftware>(software));
    QVERIFY(Save(status));
    QCOMPARE(FList.Deleted, deleted);
    // The row is stored in every case; only the removal differs.
    QCOMPARE(FEnv->RowCount(), 1);
}

void TestResultCapture::TakesCostCentreFromQntFile()
{
    TCostCentreFile file(FEnv->Context().Paths().DirUserData + "qnt.dat");
    // The order with leading spaces ends up in section "00000012345", and the cost centre is
    // stored trimmed as "CC-4711". The save of "[evil]" must return false.
    QVERIFY(file.SaveQnTKostenstelle("   12345", " CC-4711 ", nullptr));
    QVERIFY(!file.SaveQnTKostenstelle("[evil]", "x", nullptr));
    QVERIFY(Save());
    QCOMPARE(FEnv->Rows().first().value("CostCentre").toString(), QString("CC-4711"));
    QCOMPARE(TIniFile(file.FileName()).ReadString("00000012345", "WONUM"), QString("00000012345"));
}

void TestResultCapture::FailedInsertIsReportedAndNotAcknowledged()
{
    QSqlQuery q(FEnv->Db());
    // The trigger aborts every insert with the message "disk full".
    QVERIFY(q.exec("CREATE TRIGGER fail BEFORE INSERT ON T_DISPENSING_DATA BEGIN SELECT RAISE(ABORT, 'disk full'); "
                   "END"));
    FCapture->SetTransmitToEDP(true);
    QSignalSpy stored(FCapture.get(), &TBusRecordCapture::RecordStored);
    QSignalSpy export_(&FReports, &TReportingSpy::LineWritten);
    // The callback gets false, so the controller is not acknowledged; neither RecordStored nor the
    // export fires, and one "SQL EXCEPTION: " entry is written.
    QVERIFY(!Save());
    QCOMPARE(stored.count(), 0);
    QCOMPARE(export_.count(), 0);
    const QStringList errors = Errors();
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().startsWith("SQL EXCEPTION: ") && errors.first().contains("disk full"),
        qPrintable(errors.first()));
    // The controller repeats the end report; once the database takes it, it is stored.
    QVERIFY(q.exec("DROP TRIGGER fail"));
    // The failed attempt does not count as a repeat, so the same report is stored once the trigger
    // is gone.
    QVERIFY(Save());
    QCOMPARE(FEnv->RowCount(), 1);
    QCOMPARE(export_.count(), 1);
}

void TestResultCapture::StoresAgainAfterReconnect()
{
    QVERIFY(Save());
    // Every statement of the store is prepared on the old connection.
    const QDate date(2020, 12, 31);
    const QTime time(11, 30);
    QString error;
    // These calls prepare their statements on the connection before it is reopened.
    QVERIFY(FStore->OrderAlreadySaved("12345", "0003", date, time, &error));
    QCOMPARE(FStore->StoredVolume("12345"), 4.5);
    // A restore closes the connection and opens it on the new file.
    QSqlDatabase db = FEnv->Db();
    // Closing and reopening the same named connection; ResetStatements must follow before the
    // store is used again.
    db.close();
    QVERIFY(db.open());
    FStore->ResetStatements();
    QVERIFY(Save(1, 4.6));
    QCOMPARE(FEnv->RowCount(), 2);
    QCOMPARE(FStore->Quality(1, 2), 41);
    QVERIFY(FStore->OrderAlreadySaved("12345", "0003", date, time, &error));
    QVERIFY2(error.isEmpty(), qPrintable(error));
    // 4.5 plus 4.6 from the two rows of order 12345.
    QCOMPARE(FStore->StoredVolume("12345"), 9.1);
    // No EXCEPTION entry was written anywhere in this test.
    QVERIFY(Errors().isEmpty());
}

QTEST_GUILESS_MAIN(TestResultCapture)
#include "tst_BusRecordCapture.moc"
