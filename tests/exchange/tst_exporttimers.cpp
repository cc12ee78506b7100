/*
 * Tests the timer-driven exporters for Autoline CSV, Cosware and QNT, and the transfer timer,
 * against a database opened by the fixture and an export folder given by TExportDirectory. Each
 * Tick takes one waiting dispensing row, writes it as one file into the export folder and sets
 * that row's marker. Once the last row of an order has gone out, it also deletes the order's
 * section from the side ini file (automaster.ini or qnt.dat). A failed tick leaves the marker
 * empty, raises the directory's export error, emits Failed and falls back to a 30 s interval. Kick
 * starts a run that moves through several waiting rows at a short pace.
 */
#include <QSignalSpy>
#include <QTest>

#include "AutolineCsvExport.h"
#include "CoswareExport.h"
#include "ExchangeFixture.h"
#include "ExportDirectory.h"
#include "FileFaults.h"
#include "QntExport.h"
#include "TransferTimer.h"

class TestExportTimers : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FFixture = std::make_unique<TExchangeFixture>();
        FConnection = FFixture->OpenDatabase();
        FDirectory = std::make_unique<TExportDirectory>(FFixture->Context());
        FFixture->Ini().WriteString(
            QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("4711"));
    }
    void cleanup()
    {
        FDirectory.reset();
        FFixture.reset();
    }

    void autolineCsvFileName();
    void coswareNameWithBlanks();
    void qntFile();
    void secondRecordOfAnOrderKeepsItsValues_data();
    void secondRecordOfAnOrderKeepsItsValues();
    void failedTickKeepsTheRecord_data();
    void failedTickKeepsTheRecord();
    void pendingRecordsPaced();
    void transferSelectsWaitingRows();

private:
    std::unique_ptr<TExchangeFixture> FFixture;
    std::unique_ptr<TExportDirectory> FDirectory;
    QString FConnection;
};

// The records keep their own time of 11:30:00 in the file contents. This clock's 11:31:05 shows up
// only where the export time is used: the Cosware file name and the QNT file name and last line.
const auto FIXED_CLOCK = [] { return QDateTime(QDate(2020, 12, 1), QTime(11, 31, 5)); };

void TestExportTimers::autolineCsvFileName()
{
    // Maps quality 41 to the name "Motoroel 5W30", which the CSV writes as ProductNo instead of
    // the short name.
    QSqlQuery(QSqlDatabase::database(FConnection))
        .exec(QStringLiteral("INSERT INTO T_QUALITYNAME VALUES (41, '5W30', 'Motoroel 5W30')"));
    // Fourteen filler rows push the id of the real record to 15, which is the number the "##" in
    // the file name pattern becomes.
    for (int i = 0; i < 14; ++i)
        FFixture->InsertRecord(QStringLiteral("1"), QStringLiteral("041"), QStringLiteral("x"), 1.0,
            QStringLiteral("7"), QStringLiteral("e"));
    const qint64 id =
        FFixture->InsertRecord(QStringLiteral("4711"), QStringLiteral("041"), QStringLiteral("5W30"), 5.5);
    QCOMPARE(id, 15);
    // The per-order section in automaster.ini supplies RegistrationNo. After the export has used
    // it, the section is gone.
    WriteIniString(FFixture->Paths().DirUserData + QStringLiteral("automaster.ini"), QStringLiteral("4711"),
        QStringLiteral("Registration"), QStringLiteral("M-AB 12"));
    FFixture->Ini().WriteString(
        QStringLiteral("FILE"), QStringLiteral("Data"), QStringLiteral("<company>_FluidTransaction_##.csv"));
    TAutolineCsvExport exporter(FFixture->Context(), *FDirectory, FConnection);
    exporter.Tick();
    QCOMPARE(TExchangeFixture::ReadAll(FFixture->Export() + QStringLiteral("4711_FluidTransaction_15.csv")),
        QByteArray("TransactionNo;WipNo;LineNo;ProductNo;Quantity;TransactionDate;TransactionTime;RegistrationNo;"
                   "TechnicianNo;Company\r\n"
                   "15;4711;1;Motoroel 5W30;5.50;01/12/2020;11:30:00;M-AB 12;7;4711\r\n"));
    QCOMPARE(FFixture->Marker(id), QStringLiteral("e"));
    QVERIFY(
        !IniSectionExists(FFixture->Paths().DirUserData + QStringLiteral("automaster.ini"), QStringLiteral("4711")));
    // With nothing left to send, the exporter returns to its 30 s interval.
    QCOMPARE(exporter.Interval(), 30000);
}

void TestExportTimers::coswareNameWithBlanks()
{
    // The order " 4711 " keeps its blanks in the database but is written as "$Z4711%". In the file
    // name, each "/" and "." of the product name becomes "_": "Oel 5W/30 ../x" turns into "Oel
    // 5W_30 ___x". The contents keep the name as it is.
    const qint64 id =
        FFixture->InsertRecord(QStringLiteral(" 4711 "), QStringLiteral("041"), QStringLiteral("Oel 5W/30 ../x"), 5.5);
    TCoswareExport exporter(FFixture->Context(), *FDirectory, FConnection);
    exporter.SetClock(FIXED_CLOCK);
    exporter.Tick();
    // The product name stays in the name, blanks included, but cannot leave the folder.
    QCOMPARE(
        TExchangeFixture::ReadAll(FFixture->Export() + QStringLiteral("2020_12_01_11_31_05_Oel 5W_30 ___x.korvane")),
        QByteArray("2020.12.01;11:30:00;007;$Z4711%;Oel 5W/30 ../x;5,50;\r\n"));
    QCOMPARE(FFixture->Marker(id), QStringLiteral("c"));
}

void TestExportTimers::qntFile()
{
    const qint64 id =
        FFixture->InsertRecord(QStringLiteral("4711"), QStringLiteral("041"), QStringLiteral("5W30"), 5.5);
    // The Receiver setting fills the Empfänger column.
    FFixture->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Receiver"), QStringLiteral("Lager1"));
    const QString qnt = FFixture->Paths().DirUserData + QStringLiteral("qnt.dat");
    // qnt.dat is keyed by the order padded with zeros to 11 digits: "4711" becomes "00000004711".
    WriteIniString(qnt, QStringLiteral("00000004711"), QStringLiteral("SAP_COSTOBJ"), QStringLiteral("KST9"));
    TQntExport exporter(FFixture->Context(), *FDirectory, FConnection);
    exporter.SetClock(FIXED_CLOCK);
    exporter.Tick();
    // The file name is made of the clock as yyyyMMdd_hhmm and the record id. The data line carries
    // the record's time and the quantity as "0005,50". The last line carries the clock time.
    QCOMPARE(TExchangeFixture::ReadAll(FFixture->Export() + QStringLiteral("SAP_20201201_1131_") + QString::number(id)
                 + QStringLiteral(".csv")),
        QByteArray(
            "DatumZeit;Kennzeichen;KM;Menge;Mengeneinheit;Empf\xe4nger;Kostenstelle;Material;Lager;MaximoFzgNr;ID;"
            "Exportkennzeichen;MaximoAuftragNr\r\n"
            "2020-12-01 11:30:00;;;0005,50;L;Lager1;KST9;5W30;4;;1;;4711\r\n"
            "2020-12-01 11:31:05;1;1\r\n"));
    QCOMPARE(FFixture->Marker(id), QStringLiteral("k"));
    QVERIFY(!IniSectionExists(qnt, QStringLiteral("00000004711")));
}

void TestExportTimers::secondRecordOfAnOrderKeepsItsValues_data()
{
    QTest::addColumn<QString>("system");
    QTest::newRow("Autoline CSV: WipNo and LineNo") << "csv";
    QTest::newRow("Maximo/SAP ERP: cost object") << "qnt";
}

// Both rows of order 4711 wait at the same time. Each tick sends one of them, so the side ini
// section must outlive the first export and disappear only after the second.
void TestExportTimers::secondRecordOfAnOrderKeepsItsValues()
{
    // Two dispensings of one order wait together: the first export must not
    // take the order's values away from the second.
    QFETCH(QString, system);
    QSqlQuery(QSqlDatabase::database(FConnection))
        .exec(QStringLiteral("INSERT INTO T_QUALITYNAME VALUES (41, '5W30', 'Motoroel 5W30')"));
    const QList<qint64> ids { FFixture->InsertRecord("4711", "041", "5W30", 5.5),
        FFixture->InsertRecord("4711", "041", "5W30", 2.0) };
    const QString automaster = FFixture->Paths().DirUserData + QStringLiteral("automaster.ini");
    const QString qnt = FFixture->Paths().DirUserData + QStringLiteral("qnt.dat");
    WriteIniString(automaster, "4711", "WipNo", "W-88");
    WriteIniString(automaster, "4711", "LineNo", "3");
    WriteIniString(qnt, "00000004711", "SAP_COSTOBJ", "KST9");
    std::unique_ptr<TExportTimer> exporter;
    if (system == QLatin1String("csv"))
        exporter = std::make_unique<TAutolineCsvExport>(FFixture->Context(), *FDirectory, FConnection);
    else
        exporter = std::make_unique<TQntExport>(FFixture->Context(), *FDirectory, FConnection);
    exporter->SetClock(FIXED_CLOCK);
    // Two ticks are needed because each one writes one file, as the two files counted below show.
    exporter->Tick();
    exporter->Tick();

    for (qint64 id : ids)
        QVERIFY(!FFixture->Marker(id).isEmpty());
    QStringList contents;
    for (const QFileInfo &file : QDir(FFixture->Export()).entryInfoList(QDir::Files))
        contents << QString::fromLatin1(TExchangeFixture::ReadAll(file.filePath()));
    QCOMPARE(contents.size(), 2);
    const QString expected = system == QLatin1String("csv") ? QStringLiteral(";W-88;3;") : QStringLiteral(";KST9;");
    for (const QString &content : contents)
        QVERIFY2(content.contains(expected), qPrintable(content));
    // Once the last record of the order is out, its section goes.
    QVERIFY(!IniSectionExists(system == QLatin1String("csv") ? automaster : qnt,
        system == QLatin1String("csv") ? QStringLiteral("4711") : QStringLiteral("00000004711")));
}

void TestExportTimers::failedTickKeepsTheRecord_data()
{
    QTest::addColumn<bool>("folderMissing");
    QTest::addColumn<QString>("error");
    QTest::newRow("folder missing") << true << QStringLiteral("Export folder missing: ");
    QTest::newRow("file not writable") << false << QStringLiteral("Export file not writable: ");
}

// A tick that cannot export raises the flag, says why, leaves the record
// pending and comes back at the slow pace.
void TestExportTimers::failedTickKeepsTheRecord()
{
    QFETCH(bool, folderMissing);
    QFETCH(QString, error);
    const qint64 id =
        FFixture->InsertRecord(QStringLiteral("4711"), QStringLiteral("041"), QStringLiteral("5W30"), 5.5);
    // Pointing ExportDirectory at a path that does not exist makes the tick fail before any file
    // is opened.
    if (folderMissing)
        FFixture->Ini().WriteString(
            QStringLiteral("Administration"), QStringLiteral("ExportDirectory"), QStringLiteral("/nonexistent/y/"));
    // full stays in scope for the whole test. In the "file not writable" row, the failure comes
    // from this object for files ending in ".korvane", the extension the Cosware exporter writes.
    const TFileFaults full(QStringLiteral(".korvane"), fsWrite);
    TCoswareExport exporter(FFixture->Context(), *FDirectory, FConnection);
    QSignalSpy exported(&exporter, &TExportTimer::Exported);
    QSignalSpy failed(&exporter, &TExportTimer::Failed);
    exporter.Tick();
    QVERIFY(FDirectory->ExportError());
    QCOMPARE(failed.count(), 1);
    QVERIFY2(failed.first().first().toString().startsWith(error), qPrintable(failed.first().first().toString()));
    QCOMPARE(exported.count(), 0);
    // After a failure the exporter waits the full 30 s before trying again, and the row stays
    // unmarked, so it will be sent then.
    QCOMPARE(exporter.Interval(), 30000);
    QVERIFY(FFixture->Marker(id).isEmpty());
}

void TestExportTimers::pendingRecordsPaced()
{
    QList<qint64> ids;
    for (int i = 0; i < 3; ++i)
        ids << FFixture->InsertRecord(
            QString::number(100 + i), QStringLiteral("041"), QStringLiteral("P") + QString::number(i), 1.0);
    TCoswareExport exporter(FFixture->Context(), *FDirectory, FConnection);
    QSignalSpy exported(&exporter, &TExportTimer::Exported);
    // Kick starts the run without waiting for the 30 s timer. The three rows go out one after
    // another within the 10 s the test allows, and then the interval returns to 30 s.
    exporter.Kick();
    // Three records follow each other at the short pace, far below the 30 s fallback.
    QTRY_COMPARE_WITH_TIMEOUT(exported.count(), 3, 10000);
    QCOMPARE(exporter.Interval(), 30000);
    for (qint64 id : ids)
        QCOMPARE(FFixture->Marker(id), QStringLiteral("c"));
}

void TestExportTimers::transferSelectsWaitingRows()
{
    // This row has no marker and is not handed on. Only the row inserted with "+" reaches the
    // handler, with the counter value 4.
    FFixture->InsertRecord(QStringLiteral("1"), QStringLiteral("041"), QStringLiteral("a"), 1.0);
    const qint64 waiting = FFixture->InsertRecord(
        QStringLiteral("2"), QStringLiteral("041"), QStringLiteral("b"), 2.0, QStringLiteral("7"), QStringLiteral("+"));
    TTransferTimer timer(FConnection);
    QList<QPair<qint64, int>> handed;
    timer.SetHandler([&handed](const TDispensingRecord &r, int counter) { handed.append({ r.Id, counter }); });
    timer.Tick();
    QCOMPARE(handed, (QList<QPair<qint64, int>> { { waiting, 4 } }));
    QCOMPARE(timer.Interval(), 30000);
}

QTEST_GUILESS_MAIN(TestExportTimers)
#include "tst_exporttimers.moc"
