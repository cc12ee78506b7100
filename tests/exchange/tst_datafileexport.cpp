/*
 * Checks how TDataFileExport writes one dispensing record into the exchange folder for each
 * supported software: fixed-width or semicolon lines appended to Transact.txt, or one XML document
 * per record for ADP. Each test builds a fresh fixture, order list and exporter in init, with a
 * fixed clock and workshop 0042. It then chooses the software with SetSoftware, calls
 * WriteDataFileLine and compares the bytes on disk. The Autoline case also reads back the running
 * total in the shared TOrderList and the counter in the fixture's ini. The exporter holds
 * references to the fixture's context and the order list, so cleanup destroys it first.
 */
#include <QTest>

#include "DataFileExport.h"
#include "DispensingRecord.h"
#include "ExchangeFixture.h"
#include "OrderList.h"

class TestDataFileExport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FFixture = std::make_unique<TExchangeFixture>();
        FOrders = std::make_unique<TOrderList>();
        FExport = std::make_unique<TDataFileExport>(FFixture->Context(), *FOrders);
        // The clock is one minute and some milliseconds after the record's own time of 11:30. That
        // difference shows which fields take the export time: the Automaster line carries "11:31",
        // and the ADP file name ends in "113105123".
        FExport->SetClock([] { return QDateTime(QDate(2020, 12, 1), QTime(11, 31, 5, 123)); });
        // This workshop number appears as "0042" in the File and Autoline lines, in the ADP
        // Company element and at the start of the ADP file name.
        FFixture->Ini().WriteString(
            QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0042"));
    }
    void cleanup()
    {
        // The exporter holds a reference to *FOrders and to the fixture's context, so it is reset
        // before either of them.
        FExport.reset();
        FOrders.reset();
        FFixture.reset();
    }

    void lineFormats_data();
    void lineFormats();
    void autolineRunningTotal();
    void adpDocument();
    void backupCopyAndLog();
    void noExchangeFolderNothingWritten();

private:
    static TDispensingRecord Record();
    QString DataFile() const { return FFixture->Exchange() + QStringLiteral("Transact.txt"); }

    std::unique_ptr<TExchangeFixture> FFixture;
    std::unique_ptr<TOrderList> FOrders;
    std::unique_ptr<TDataFileExport> FExport;
};

// Every test uses this one record. The Auftrag is the 11-character order field with leading
// blanks, the quantity is given in thousandths ("005000" for 5.0 l), and Volume, DispensingDate
// and DispensingTime carry the same values as numbers for the formats that use them.
TDispensingRecord TestDataFileExport::Record()
{
    TDispensingRecord r;
    r.Status = 1;
    r.Auftrag = QStringLiteral("   10090988");
    r.Ordernumber = QStringLiteral("10090988");
    r.SequenceNumber = QStringLiteral("0001");
    r.Productnumber = QStringLiteral("041");
    r.Productname = QStringLiteral("5W30 Long");
    r.Abgabemenge = QStringLiteral("005000");
    r.ADR = 3;
    r.POINT = 2;
    r.Usernumber = QStringLiteral("7");
    r.Datum = QStringLiteral("011220");
    r.Uhrzeit = QStringLiteral("1130");
    r.Volume = 5.0;
    r.DispensingDate = QDate(2020, 12, 1);
    r.DispensingTime = QTime(11, 30);
    return r;
}

void TestDataFileExport::lineFormats_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QByteArray>("expected");
    // Traced from Record(): the type "01", workshop "0042", and the order field "   10090988" with
    // its blanks written as zeros, "00010090988". Then come the sequence "0001", product "041"
    // shortened to "41", quantity "005000" widened to "0005000", "006", user "7" as "007", date,
    // time, twelve blanks and CRLF.
    QTest::newRow("File workshop 0042") << int(pFile)
                                        << QByteArray("01"
                                                      "0042"
                                                      "00010090988"
                                                      "0001"
                                                      "41"
                                                      "0005000"
                                                      "006"
                                                      "007"
                                                      "011220"
                                                      "1130"
                                                      "            \r\n");
    // The Automaster line is one long literal split in two. It takes its date and time from the
    // clock and not from the record, writes the volume with a decimal comma as "5,00" and ends
    // with the product name.
    QTest::newRow("Automaster") << int(pAutomaster)
                                << QByteArray("FD1 +------- 01.12.20 11:31       5,00      7 100909"
                                              "88                                   5W30 Long   \r\n");
    // Visma writes two lines for each record: an H line with the order and the date as yyyyMMdd,
    // and an L line with the product name and the volume with a decimal point.
    QTest::newRow("Visma") << int(pVisma)
                           << QByteArray("H;10090988;1;;20201201;;;;;;\r\nL;;5W30 Long;;5.00;;1;7;1;\r\n");
}

void TestDataFileExport::lineFormats()
{
    QFETCH(int, software);
    QFETCH(QByteArray, expected);
    FExport->SetSoftware(TSoftware(software));
    QVERIFY(FExport->WriteDataFileLine(Record()));
    QCOMPARE(TExchangeFixture::ReadAll(DataFile()), expected);
    // The data file is appended to, never rewritten.
    QVERIFY(FExport->WriteDataFileLine(Record()));
    QCOMPARE(TExchangeFixture::ReadAll(DataFile()), expected + expected);
}

void TestDataFileExport::autolineRunningTotal()
{
    // The order line must be in the Autoline layout before the export runs. Its last seven
    // characters, at offset 43, hold the running total that the export adds each volume to.
    FOrders->SetFormat(ofAutoline);
    FOrders->MergeLine(QStringLiteral("010000FIELD-ABCDEF    100909880001410005000"), QStringLiteral("0000"));
    FExport->SetSoftware(pAutoline);
    TDispensingRecord first = Record();
    first.Volume = 1.5;
    TDispensingRecord second = Record();
    second.Volume = 2.25;
    QVERIFY(FExport->WriteDataFileLine(first));
    QVERIFY(FExport->WriteDataFileLine(second));
    const QByteArray tail = "006"
                            "007"
                            "011220"
                            "1130"
                            "            \r\n";
    // Worked totals: the first write books 1.5 l as "0001500" and the second adds 2.25 l to reach
    // 3.75 l, "0003750". The ordered quantity "0005000" stays the same, and the seven-digit
    // counter at the front goes from 0000001 to 0000002.
    QCOMPARE(TExchangeFixture::ReadAll(DataFile()),
        QByteArray("0000001"
                   "01"
                   "0042"
                   "FIELD-ABCDEF"
                   "000010090988"
                   "0001"
                   "41"
                   "0005000"
                   "0001500")
            + tail
            + QByteArray("0000002"
                         "01"
                         "0042"
                         "FIELD-ABCDEF"
                         "000010090988"
                         "0001"
                         "41"
                         "0005000"
                         "0003750")
            + tail);
    QCOMPARE(FOrders->Entry(0).mid(43, 7), QStringLiteral("0003750"));
    // The counter lives in the ini file, so it carries on across exporter instances.
    QCOMPARE(FFixture->Ini().ReadString(QStringLiteral("AUTOLINE"), QStringLiteral("Counter")), QStringLiteral("2"));
    // The counter wraps to 1 after 9999999.
    FFixture->Ini().WriteString(QStringLiteral("AUTOLINE"), QStringLiteral("Counter"), QStringLiteral("9999999"));
    // AutolineLines builds the lines without writing them. With the stored counter at 9999999, the
    // next number starts over at 0000001 instead of growing to eight digits.
    QVERIFY(FExport->AutolineLines(first).first().startsWith(QStringLiteral("0000001")));
}

void TestDataFileExport::adpDocument()
{
    FExport->SetSoftware(pADP);
    FFixture->Ini().WriteFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml"), true);
    // lineno.ini, keyed by the order number without leading zeros, supplies the LineNo element:
    // "3" for this order.
    WriteIniString(FFixture->Paths().DirUserData + QStringLiteral("lineno.ini"), QStringLiteral("VALUES"),
        QStringLiteral("10090988"), QStringLiteral("3"));
    // The lookup receives the user number "7", and its result becomes the TechnicianNo text, while
    // the number stays in the attribute.
    FExport->SetOperatorNameLookup([](const QString &number) { return QStringLiteral("Hans ") + number; });
    TDispensingRecord record = Record();
    // Given with two leading zeros, the order still shows as "10090988" in WipNo.
    record.Ordernumber = QStringLiteral("0010090988");
    QVERIFY(FExport->WriteDataFileLine(record));
    // The file is named after the workshop and the clock down to the millisecond, so two records
    // written within the same millisecond would get the same name.
    QCOMPARE(TExchangeFixture::ReadAll(FFixture->Exchange() + QStringLiteral("0042_011220113105123.xml")),
        QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<FluidTransaction>\n"
                   "    <TransactionNo>011220113105123</TransactionNo>\n"
                   "    <Company>0042</Company>\n"
                   "    <WipNo>10090988</WipNo>\n"
                   "    <LineNo>3</LineNo>\n"
                   "    <ProductNo>5W30 Long</ProductNo>\n"
                   "    <Quantity>5.00</Quantity>\n"
                   "    <TransactionDate>01/12/2020</TransactionDate>\n"
                   "    <TransactionTime>11:30:00</TransactionTime>\n"
                   "    <TechnicianNo number=\"7\">Hans 7</TechnicianNo>\n"
                   "</FluidTransaction>\n"));
}

void TestDataFileExport::backupCopyAndLog()
{
    // With backup files switched on, the same content must also land in the backup folder, and
    // both writes are logged with their paths.
    FFixture->Context().AppManager().Settings().GetValue(KEY_BACKUPFILES_ACTIVE).SetAsBool(true);
    FExport->SetSoftware(pFile);
    QVERIFY(FExport->WriteDataFileLine(Record()));
    QCOMPARE(TExchangeFixture::ReadAll(FFixture->Backup() + QStringLiteral("Transact.txt")),
        TExchangeFixture::ReadAll(DataFile()));
    const QString log = FFixture->LogText();
    QVERIFY2(log.contains(QStringLiteral("File successfully written. File: ") + DataFile()), qPrintable(log));
    QVERIFY(log.contains(
        QStringLiteral("Written to backup folder. File: ") + FFixture->Backup() + QStringLiteral("Transact.txt")));
}

void TestDataFileExport::noExchangeFolderNothingWritten()
{
    // An empty Network entry leaves the exporter without an exchange folder. The write then
    // reports false and creates no file.
    FFixture->Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Network"), QString());
    FExport->SetSoftware(pFile);
    QVERIFY(!FExport->WriteDataFileLine(Record()));
    QVERIFY(!QFile::exists(DataFile()));
}

QTEST_GUILESS_MAIN(TestDataFileExport)
#include "tst_datafileexport.moc"
