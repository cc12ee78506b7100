#include <QSignalSpy>
#include <QTest>

#include "ExchangeFixture.h"
#include "ExclusiveFile.h"
#include "OrderFileImport.h"
#include "OrderList.h"

class TestOrderFileImport : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FFixture = std::make_unique<TExchangeFixture>();
        FOrders = std::make_unique<TOrderList>();
        FImport = std::make_unique<TOrderFileImport>(FFixture->Context(), *FOrders);
        FFixture->Ini().WriteString(
            QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0042"));
    }
    void cleanup()
    {
        FImport.reset();
        FOrders.reset();
        FFixture.reset();
    }

    void plainFile_data();
    void plainFile();
    void vismaNumbersReplaceList();
    void jobDetails();
    void jobDetailsListSurvivesRestart();
    void csvImport_data();
    void csvImport();
    void fileStillBeingWrittenIsRetried();
    void noExchangeFolderNoImport();

private:
    void Drop(const QByteArray &content) { TExchangeFixture::WriteAll(FImport->ImportFilePath(), content); }

    std::unique_ptr<TExchangeFixture> FFixture;
    std::unique_ptr<TOrderList> FOrders;
    std::unique_ptr<TOrderFileImport> FImport;
};

void TestOrderFileImport::plainFile_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("entries");
    const QString entry = QStringLiteral("010000000100909880001410005000");
    QTest::newRow("add") << int(pFile) << QByteArray("010000   100909880001410005000\r\n") << QStringList { entry };
    QTest::newRow("add twice") << int(pFile)
                               << QByteArray("010000   100909880001410005000\r\n010000   100909880001410005000\r\n")
                               << QStringList { entry };
    QTest::newRow("add then delete") << int(pFile)
                                     << QByteArray("010000   100909880001410005000\r\n020000   100909880001\r\n")
                                     << QStringList {};
    QTest::newRow("delete all") << int(pFile) << QByteArray("010000   100909880001410005000\r\n030000\r\n")
                                << QStringList {};
    QTest::newRow("other workshop ignored")
        << int(pFile) << QByteArray("010043   100909880001410005000\r\n") << QStringList {};
    QTest::newRow("own workshop") << int(pFile) << QByteArray("010042   100909880001410005000\r\n")
                                  << QStringList { entry };
    QTest::newRow("too long line dropped")
        << int(pFile) << QByteArray("010000   1009098800014100050000000\r\n") << QStringList {};
    QTest::newRow("blank quality and quantity") << int(pFile) << QByteArray("010000   100909880001         \n")
                                                << QStringList { QStringLiteral("010000000100909880001000000000") };
    QTest::newRow("autoline") << int(pAutoline) << QByteArray("010000FIELD-ABCDEF    100909880001410005000       \r\n")
                              << QStringList { QStringLiteral("010000FIELD-ABCDEF"
                                                              "000010090988"
                                                              "0001"
                                                              "41"
                                                              "0005000"
                                                              "0000000") };
}

void TestOrderFileImport::plainFile()
{
    QFETCH(int, software);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    FOrders->SetFormat(OrderFormatFor(TSoftware(software)));
    FImport->SetSoftware(TSoftware(software));
    Drop(content);
    QCOMPARE(FImport->TimerFileImportTimer(), irImported);
    QCOMPARE(FOrders->Entries(), entries);
    QVERIFY(!QFile::exists(FImport->ImportFilePath()));
    QVERIFY(
        FOrders->CountText().startsWith(QStringLiteral("count:") + QString::number(entries.size()) + QLatin1Char('/')));
    QVERIFY(FOrders->CountText().endsWith(QStringLiteral("ms")));
    QByteArray saved;
    for (const QString &e : entries)
        saved += e.toLatin1() + "\r\n";
    QCOMPARE(TExchangeFixture::ReadAll(FFixture->Paths().DirUserData + QStringLiteral("Ordernumber.txt")), saved);
}

void TestOrderFileImport::vismaNumbersReplaceList()
{
    FImport->SetSoftware(pVisma);
    FFixture->Ini().WriteFlag(QStringLiteral("Visma"), QStringLiteral("Order"), true);
    Drop("4711\r\n123456789012\r\n");
    FImport->TimerFileImportTimer();
    QCOMPARE(FOrders->Entries(), QStringList { QStringLiteral("010000000000047110000000000000") });
    Drop("4712\r\n");
    FImport->TimerFileImportTimer();
    QCOMPARE(FOrders->Entries(), QStringList { QStringLiteral("010000000000047120000000000000") });
}

void TestOrderFileImport::jobDetails()
{
    FImport->SetSoftware(pADP);
    FFixture->Ini().WriteFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml"), true);
    FOrders->MergeLine(QStringLiteral("010000   999999990001410005000"), QStringLiteral("0000"));
    Drop("<?xml version=\"1.0\"?><Jobs>"
         "<JobDetails WipNumber=\"4711\"><RequiredProduct Quantity=\"5.5\" LineNo=\"3\"/></JobDetails>"
         "<JobDetails><RequiredProduct Quantity=\"1\"/></JobDetails>"
         "<JobDetails WipNumber=\"4712\"><RequiredProduct Quantity=\"12\"/></JobDetails>"
         "</Jobs>");
    QCOMPARE(FImport->TimerFileImportTimer(), irImported);
    QCOMPARE(FOrders->Entries(),
        (QStringList {
            QStringLiteral("010000000000047110000000005500"), QStringLiteral("010000000000047120000000000012") }));
    QCOMPARE(ReadIniString(FImport->LineNoFile(), QStringLiteral("VALUES"), QStringLiteral("4711"), {}),
        QStringLiteral("3"));
    QCOMPARE(ReadIniString(FImport->LineNoFile(), QStringLiteral("VALUES"), QStringLiteral("4712"), {}),
        QStringLiteral("0"));
    // Half a document is not taken: the list stays until the whole file can be read.
    Drop("<?xml version=\"1.0\"?><Jobs><JobDetails WipNumber=\"4713\">");
    QCOMPARE(FImport->TimerFileImportTimer(), irRetryLater);
    QCOMPARE(FOrders->Count(), 2);
    QVERIFY(QFile::exists(FImport->ImportFilePath()));
}

// The order list file is 8-bit: what the list holds after an XML import must
// be what it holds after the next start.
void TestOrderFileImport::jobDetailsListSurvivesRestart()
{
    FImport->SetSoftware(pADP);
    Drop("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Jobs>"
         "<JobDetails WipNumber=\"4711\xe2\x82\xac\"><RequiredProduct Quantity=\"1\"/></JobDetails>"
         "<JobDetails WipNumber=\"47\xc3\xa4\"><RequiredProduct Quantity=\"2\"/></JobDetails>"
         "</Jobs>");
    QCOMPARE(FImport->TimerFileImportTimer(), irImported);
    QCOMPARE(FOrders->Entries(),
        (QStringList {
            QStringLiteral("0100000000004711?0000000000001"), QStringLiteral("0100000000000047\u00e40000000000002") }));
    TOrderList loaded;
    QVERIFY(loaded.LoadFromFile(FFixture->Paths().DirUserData + QStringLiteral("Ordernumber.txt"), "0000"));
    QCOMPARE(loaded.Entries(), FOrders->Entries());
}

void TestOrderFileImport::csvImport_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("entries");
    const QByteArray header = "Company;WipNumber;LineNo;ProductNo;Quantity;RegistrationNo;ChassisNo\r\n";
    QTest::newRow("quality from table and German separator")
        << header + "0042;4711;1;5W30;5.5;M AB 123;WDB123\r\n"
        << QStringList { QStringLiteral("4711;4711;1;7;5,50;M AB 123;WDB123") };
    QTest::newRow("unknown short product is its number") << header + "0042;4711;2;41;2;;\r\n"
                                                         << QStringList { QStringLiteral("4711;4711;2;41;2,00;;") };
    QTest::newRow("unknown long product is 0") << header + "0042;4711;2;ABCD;2;;\r\n"
                                               << QStringList { QStringLiteral("4711;4711;2;0;2,00;;") };
    QTest::newRow("zero quantity skipped") << header + "0042;4711;2;41;0;;\r\n0042;4711;3;41;abc;;\r\n"
                                           << QStringList {};
    QTest::newRow("four fields are too few") << header + "0042;4711;2;41\r\n" << QStringList {};
    QTest::newRow("separator quoted inside fields")
        << header + "0042;\"47;11\";1;41;2;\"M;AB 123\";WDB\r\n"
        << QStringList { QStringLiteral("47 11;47 11;1;41;2,00;M AB 123;WDB") };
}

void TestOrderFileImport::csvImport()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    FFixture->Ini().WriteString(
        QStringLiteral("FILE"), QStringLiteral("Order"), QStringLiteral("<company>_ValidJobs.csv"));
    FOrders->SetFormat(ofAutolineCsv);
    FOrders->SetDecimalSeparator(QLatin1Char(','));
    FImport->SetSoftware(pAutolineCSV);
    FImport->SetQualityLookup([](const QString &product) -> std::optional<int> {
        if (product == QStringLiteral("5W30"))
            return 7;
        return std::nullopt;
    });
    QVERIFY(FImport->ImportFilePath().endsWith(QStringLiteral("/0042_ValidJobs.csv")));
    Drop(content);
    QCOMPARE(FImport->TimerFileImportTimer(), irImported);
    QCOMPARE(FOrders->Entries(), entries);
    QVERIFY(!QFile::exists(FImport->ImportFilePath()));
    // A file without the header line is deleted and the list stays as it is.
    Drop("Company;WipNumber\r\n0042;4712;1;41;2;;\r\n");
    QCOMPARE(FImport->TimerFileImportTimer(), irRejected);
    QCOMPARE(FOrders->Entries(), entries);
    QVERIFY(!QFile::exists(FImport->ImportFilePath()));
}

void TestOrderFileImport::fileStillBeingWrittenIsRetried()
{
    FOrders->SetFormat(ofStandard);
    FImport->SetSoftware(pFile);
    const QString path = FImport->ImportFilePath();
    QSignalSpy finished(FImport.get(), &TOrderFileImport::ImportFinished);
    {
        TExclusiveFileLock writer(path);
        QVERIFY(writer.Locked());
        TExchangeFixture::WriteAll(path, "010000   100909880001410005000\r\n");
        QCOMPARE(FImport->TimerFileImportTimer(), irRetryLater);
        QVERIFY(QFile::exists(path));
        QCOMPARE(FOrders->Count(), 0);
        QVERIFY(FImport->Running());
    }
    // The writer is done: the next try (about five seconds later) takes the file.
    QTRY_COMPARE_WITH_TIMEOUT(FOrders->Count(), 1, 10000);
    QVERIFY(!QFile::exists(path));
    QCOMPARE(finished.first().at(0).toInt(), int(irRetryLater));
}

void TestOrderFileImport::noExchangeFolderNoImport()
{
    FFixture->Ini().WriteString(
        QStringLiteral("Administration"), QStringLiteral("Network"), QStringLiteral("/nonexistent/x/"));
    QVERIFY(FImport->ImportFilePath().isEmpty());
    QCOMPARE(FImport->TimerFileImportTimer(), irNoFile);
}

QTEST_GUILESS_MAIN(TestOrderFileImport)
#include "tst_orderfileimport.moc"
