/*
 * Tests TOrderFileImport, which takes an order file dropped into the exchange folder and merges it
 * into a TOrderList that is saved as Ordernumber.txt, for the plain, Autoline, Visma, ADP
 * JobDetails and CSV formats. TimerFileImportTimer makes one attempt and returns a TImportResult.
 * irSettling means the file is still changing or has not stayed the same long enough. irBusy means
 * a large file is being merged in slices on the event loop, with ImportFinished reporting the
 * final result. Time comes from an injected clock that reads FNow, so most tests move time forward
 * by adding the import's own duration constants. Files that stay locked or broken are retried, and
 * after MAX_FAILURES tries, or when too large, they are moved to a rejected folder next to the
 * import file.
 */
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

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
        FNow = 0;
        // The import reads time only through this clock. Adding one of its duration constants to
        // FNow is enough to make a wait run out.
        FImport->SetClock([this] { return FNow; });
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
    void garbledQuantityLineIsRefusedRestImported_data();
    void garbledQuantityLineIsRefusedRestImported();
    void vismaNumbersReplaceList();
    void jobDetails();
    void jobDetailsListSurvivesRestart();
    void csvImport_data();
    void csvImport();
    void fileStillBeingWrittenIsRetried();
    void noExchangeFolderNoImport();
    void fileWrittenInPiecesWaitsUntilUnchanged_data();
    void fileWrittenInPiecesWaitsUntilUnchanged();
    void lastLineWithoutLineEndWaits();
    void writerWithoutLockLosesNoOrder();
    void oversizedFileIsMovedAside();
    void fileThatKeepsFailingIsMovedAside_data();
    void fileThatKeepsFailingIsMovedAside();
    void largeFileIsMergedInPiecesWhileTheLoopRuns();

private:
    // Writes to the path the import itself computes, so the file name follows the chosen software
    // and the FILE settings.
    void Drop(const QByteArray &content) { TExchangeFixture::WriteAll(FImport->ImportFilePath(), content); }
    // The file has to look the same for the settle time: one tick sees it,
    // the next one, later by more than every settle time, takes it.
    // A file that takes more than one slice (a slow disk is enough) is
    // waited for.
    TImportResult ImportNow()
    {
        // Any result other than irSettling, such as irNoFile or irRetryLater, is returned after
        // the first tick without moving the clock.
        const TImportResult result = Tick();
        if (result != irSettling)
            return result;
        // UNTERMINATED_SETTLE_TIME is used because it is the longer wait. It covers both a file
        // that ends with a line end and one whose last line is still open.
        FNow += TOrderFileImport::UNTERMINATED_SETTLE_TIME.count();
        return Tick();
    }
    // One tick, and the slices that follow it.
    TImportResult Tick()
    {
        // The spy is created before the tick so that it catches the ImportFinished sent when the
        // last slice is done.
        QSignalSpy finished(FImport.get(), &TOrderFileImport::ImportFinished);
        const TImportResult result = FImport->TimerFileImportTimer();
        if (result != irBusy)
            return result;
        // If the slices do not finish within 30 s, the result is reported as irBusy.
        if (!QTest::qWaitFor([this] { return !FImport->Busy(); }, 30000))
            return irBusy;
        // The last signal carries the result of the slices as an int, which is converted back
        // here.
        return TImportResult(finished.last().at(0).toInt());
    }
    QString RejectedFolder() const
    {
        return QFileInfo(FImport->ImportFilePath()).absolutePath() + QStringLiteral("/rejected/");
    }
    static QByteArray Orders(int count);

    // FNow is the time the injected clock reports, in the units of the import's duration
    // constants.
    qint64 FNow = 0;

    std::unique_ptr<TExchangeFixture> FFixture;
    std::unique_ptr<TOrderList> FOrders;
    std::unique_ptr<TOrderFileImport> FImport;
};

void TestOrderFileImport::plainFile_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("entries");
    // The stored form of "010000   100909880001410005000": the blanks of the 11-character order
    // field are written as zeros.
    const QString entry = QStringLiteral("010000000100909880001410005000");
    QTest::newRow("add") << int(pFile) << QByteArray("010000   100909880001410005000\r\n") << QStringList { entry };
    // The same order and position given twice stay a single entry.
    QTest::newRow("add twice") << int(pFile)
                               << QByteArray("010000   100909880001410005000\r\n010000   100909880001410005000\r\n")
                               << QStringList { entry };
    // A type-02 line removes the entry with that order and position, and a bare type-03 line
    // clears the whole list.
    QTest::newRow("add then delete") << int(pFile)
                                     << QByteArray("010000   100909880001410005000\r\n020000   100909880001\r\n")
                                     << QStringList {};
    QTest::newRow("delete all") << int(pFile) << QByteArray("010000   100909880001410005000\r\n030000\r\n")
                                << QStringList {};
    // Workshop 0043 is not the configured 0042, so the line is skipped. A line for 0042 is stored
    // with the workshop field as "0000", the same entry as the first row.
    QTest::newRow("other workshop ignored")
        << int(pFile) << QByteArray("010043   100909880001410005000\r\n") << QStringList {};
    QTest::newRow("own workshop") << int(pFile) << QByteArray("010042   100909880001410005000\r\n")
                                  << QStringList { entry };
    // Four characters too long, and dropped rather than cut.
    QTest::newRow("too long line dropped")
        << int(pFile) << QByteArray("010000   1009098800014100050000000\r\n") << QStringList {};
    // Blank quality and quantity become zeros, and a bare LF is accepted as a line end.
    QTest::newRow("blank quality and quantity") << int(pFile) << QByteArray("010000   100909880001         \n")
                                                << QStringList { QStringLiteral("010000000100909880001000000000") };
    // The Autoline layout adds a 12-character field and a 12-digit order field, and the seven
    // trailing blanks become the running total "0000000".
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
    QCOMPARE(ImportNow(), irImported);
    QCOMPARE(FOrders->Entries(), entries);
    // A successful import deletes the file, so the same orders are not merged again on the next
    // tick.
    QVERIFY(!QFile::exists(FImport->ImportFilePath()));
    // CountText has the form "count:<entries>/…ms".
    QVERIFY(
        FOrders->CountText().startsWith(QStringLiteral("count:") + QString::number(entries.size()) + QLatin1Char('/')));
    QVERIFY(FOrders->CountText().endsWith(QStringLiteral("ms")));
    QByteArray saved;
    for (const QString &e : entries)
        saved += e.toLatin1() + "\r\n";
    // Ordernumber.txt holds exactly the list, one entry per CRLF line, and is empty for an empty
    // list.
    QCOMPARE(TExchangeFixture::ReadAll(FFixture->Paths().DirUserData + QStringLiteral("Ordernumber.txt")), saved);
}

void TestOrderFileImport::garbledQuantityLineIsRefusedRestImported_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("entries");
    // The middle line has "0000-50" as its quantity and is refused. The lines before and after it
    // are still imported.
    QTest::newRow("negative, in a plain file")
        << int(pFile)
        << QByteArray("010000   100909880001410005000\r\n010000   100909890001410000-50\r\n"
                      "010000   100909900001410002000\r\n")
        << QStringList { QStringLiteral("010000000100909880001410005000"),
               QStringLiteral("010000000100909900001410002000") };
    // "5O00" has the letter O in place of a zero.
    QTest::newRow("not a number, in a plain file")
        << int(pFile) << QByteArray("010000   100909890001410005O00\r\n010000   100909900001410002000\r\n")
        << QStringList { QStringLiteral("010000000100909900001410002000") };
    // The refused JobDetails takes its order 4711 with it. The valid one appears with its order
    // padded to "00000004712" and position and quality as zeros.
    QTest::newRow("negative, in JobDetails")
        << int(pADP)
        << QByteArray("<?xml version=\"1.0\"?><Jobs>"
                      "<JobDetails WipNumber=\"4711\"><RequiredProduct Quantity=\"-5.5\"/></JobDetails>"
                      "<JobDetails WipNumber=\"4712\"><RequiredProduct Quantity=\"12\"/></JobDetails></Jobs>")
        << QStringList { QStringLiteral("010000000000047120000000000012") };
    QTest::newRow("not a number, in JobDetails")
        << int(pADP)
        << QByteArray("<?xml version=\"1.0\"?><Jobs>"
                      "<JobDetails WipNumber=\"4711\"><RequiredProduct Quantity=\"five\"/></JobDetails>"
                      "<JobDetails WipNumber=\"4712\"><RequiredProduct Quantity=\"12\"/></JobDetails></Jobs>")
        << QStringList { QStringLiteral("010000000000047120000000000012") };
}

// An order line whose ordered quantity cannot be read is not taken as "no
// limit": it is refused and named in the error file, and the rest of the file
// is imported.
void TestOrderFileImport::garbledQuantityLineIsRefusedRestImported()
{
    QFETCH(int, software);
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    FOrders->SetFormat(OrderFormatFor(TSoftware(software)));
    FImport->SetSoftware(TSoftware(software));
    Drop(content);
    QCOMPARE(ImportNow(), irImported);
    QCOMPARE(FOrders->Entries(), entries);
    // Each refusal is recorded as a new key in the EXCEPTION section of the error ini, so the
    // newest one is the last key.
    const QString errorFile = FFixture->Paths().ErrorIniFile();
    const QStringList keys = ReadIniSectionKeys(errorFile, QStringLiteral("EXCEPTION"));
    QVERIFY(!keys.isEmpty());
    QVERIFY(ReadIniString(errorFile, QStringLiteral("EXCEPTION"), keys.last(), {})
                .startsWith(QStringLiteral("Order line refused")));
}

void TestOrderFileImport::vismaNumbersReplaceList()
{
    FImport->SetSoftware(pVisma);
    FFixture->Ini().WriteFlag(QStringLiteral("Visma"), QStringLiteral("Order"), true);
    // Each line of a Visma file is one order number. "123456789012" has twelve digits, more than
    // the 11-character order field holds, and gives no entry.
    Drop("4711\r\n123456789012\r\n");
    ImportNow();
    QCOMPARE(FOrders->Entries(), QStringList { QStringLiteral("010000000000047110000000000000") });
    // The second file replaces the list instead of adding to it: 4711 is gone.
    Drop("4712\r\n");
    ImportNow();
    QCOMPARE(FOrders->Entries(), QStringList { QStringLiteral("010000000000047120000000000000") });
}

void TestOrderFileImport::jobDetails()
{
    FImport->SetSoftware(pADP);
    FFixture->Ini().WriteFlag(QStringLiteral("Administration"), QStringLiteral("ExtendedXml"), true);
    // This entry is gone after the import, so a JobDetails file also replaces the whole list.
    FOrders->MergeLine(QStringLiteral("010000   999999990001410005000"), QStringLiteral("0000"));
    // The JobDetails without a WipNumber gives no entry. The LineNo file then records "3" for 4711
    // and "0" for 4712, which gave no LineNo.
    Drop("<?xml version=\"1.0\"?><Jobs>"
         "<JobDetails WipNumber=\"4711\"><RequiredProduct Quantity=\"5.5\" LineNo=\"3\"/></JobDetails>"
         "<JobDetails><RequiredProduct Quantity=\"1\"/></JobDetails>"
         "<JobDetails WipNumber=\"4712\"><RequiredProduct Quantity=\"12\"/></JobDetails>"
         "</Jobs>");
    QCOMPARE(ImportNow(), irImported);
    QCOMPARE(FOrders->Entries(),
        (QStringList {
            QStringLiteral("010000000000047110000000005500"), QStringLiteral("010000000000047120000000000012") }));
    QCOMPARE(ReadIniString(FImport->LineNoFile(), QStringLiteral("VALUES"), QStringLiteral("4711"), {}),
        QStringLiteral("3"));
    QCOMPARE(ReadIniString(FImport->LineNoFile(), QStringLiteral("VALUES"), QStringLiteral("4712"), {}),
        QStringLiteral("0"));
    // Half a document is not taken: the list stays until the whole file can be read.
    Drop("<?xml version=\"1.0\"?><Jobs><JobDetails WipNumber=\"4713\">");
    QCOMPARE(ImportNow(), irRetryLater);
    QCOMPARE(FOrders->Count(), 2);
    QVERIFY(QFile::exists(FImport->ImportFilePath()));
}

// The order list file is 8-bit: what the list holds after an XML import must
// be what it holds after the next start.
void TestOrderFileImport::jobDetailsListSurvivesRestart()
{
    FImport->SetSoftware(pADP);
    // Entries are saved 8-bit. The euro sign has no Latin-1 form and is stored as "?", while "ä"
    // is kept, so reloading the file must give back exactly the list held in memory.
    Drop("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Jobs>"
         "<JobDetails WipNumber=\"4711\xe2\x82\xac\"><RequiredProduct Quantity=\"1\"/></JobDetails>"
         "<JobDetails WipNumber=\"47\xc3\xa4\"><RequiredProduct Quantity=\"2\"/></JobDetails>"
         "</Jobs>");
    QCOMPARE(ImportNow(), irImported);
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
    // The entry keeps the WipNumber in both of its first two fields, with LineNo, quality,
    // quantity and the last two columns after them.
    const QByteArray header = "Company;WipNumber;LineNo;ProductNo;Quantity;RegistrationNo;ChassisNo\r\n";
    // The lookup turns "5W30" into quality 7, and the comma separator turns 5.5 into "5,50".
    QTest::newRow("quality from table and German separator")
        << header + "0042;4711;1;5W30;5.5;M AB 123;WDB123\r\n"
        << QStringList { QStringLiteral("4711;4711;1;7;5,50;M AB 123;WDB123") };
    // A product the lookup does not know is kept as its number when short ("41") and becomes 0
    // otherwise ("ABCD").
    QTest::newRow("unknown short product is its number") << header + "0042;4711;2;41;2;;\r\n"
                                                         << QStringList { QStringLiteral("4711;4711;2;41;2,00;;") };
    QTest::newRow("unknown long product is 0") << header + "0042;4711;2;ABCD;2;;\r\n"
                                               << QStringList { QStringLiteral("4711;4711;2;0;2,00;;") };
    // A quantity of 0 and one that is not a number both drop their line.
    QTest::newRow("zero quantity skipped") << header + "0042;4711;2;41;0;;\r\n0042;4711;3;41;abc;;\r\n"
                                           << QStringList {};
    QTest::newRow("four fields are too few") << header + "0042;4711;2;41\r\n" << QStringList {};
    // A separator inside quotes does not split the field, and in the entry it is written as a
    // blank.
    QTest::newRow("separator quoted inside fields")
        << header + "0042;\"47;11\";1;41;2;\"M;AB 123\";WDB\r\n"
        << QStringList { QStringLiteral("47 11;47 11;1;41;2,00;M AB 123;WDB") };
}

void TestOrderFileImport::csvImport()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, entries);
    // The "<company>" in the pattern becomes the workshop, giving "0042_ValidJobs.csv".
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
    QCOMPARE(ImportNow(), irImported);
    QCOMPARE(FOrders->Entries(), entries);
    QVERIFY(!QFile::exists(FImport->ImportFilePath()));
    // A file without the header line is deleted and the list stays as it is.
    Drop("Company;WipNumber\r\n0042;4712;1;41;2;;\r\n");
    QCOMPARE(ImportNow(), irRejected);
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
        // While another holder keeps the exclusive lock, the import leaves the file and the list
        // alone and reports irRetryLater. Running() shows that its timer stays on so it can try
        // again.
        TExclusiveFileLock writer(path);
        QVERIFY(writer.Locked());
        TExchangeFixture::WriteAll(path, "010000   100909880001410005000\r\n");
        QCOMPARE(ImportNow(), irRetryLater);
        QVERIFY(QFile::exists(path));
        QCOMPARE(FOrders->Count(), 0);
        QVERIFY(FImport->Running());
    }
    // The writer is done: the next try (about five seconds later) takes the file.
    QTRY_COMPARE_WITH_TIMEOUT(FOrders->Count(), 1, 10000);
    QVERIFY(!QFile::exists(path));
    // The second ImportFinished the spy recorded carries irRetryLater.
    QCOMPARE(finished.at(1).at(0).toInt(), int(irRetryLater));
}

void TestOrderFileImport::noExchangeFolderNoImport()
{
    // With a Network folder that does not exist, there is no import path, and a tick reports
    // irNoFile instead of failing.
    FFixture->Ini().WriteString(
        QStringLiteral("Administration"), QStringLiteral("Network"), QStringLiteral("/nonexistent/x/"));
    QVERIFY(FImport->ImportFilePath().isEmpty());
    QCOMPARE(FImport->TimerFileImportTimer(), irNoFile);
}

// Orders 4711000 and up, position 0001, quality 41, 5 l each.
QByteArray TestOrderFileImport::Orders(int count)
{
    QByteArray content;
    for (int i = 0; i < count; ++i)
        content += "010000" + QByteArray::number(4711000 + i).rightJustified(11, ' ') + "0001" + "41" + "0005000\r\n";
    return content;
}

void TestOrderFileImport::fileWrittenInPiecesWaitsUntilUnchanged_data()
{
    QTest::addColumn<int>("pieceSize");
    // Pieces that cut lines in the middle, at their ends, and whole blocks.
    QTest::newRow("7 bytes") << 7;
    QTest::newRow("one line") << 32;
    QTest::newRow("100 bytes") << 100;
}

// A DMS that writes without a lock: every look at the file while it grows
// sees it changed, and nothing is taken before it stays the same.
void TestOrderFileImport::fileWrittenInPiecesWaitsUntilUnchanged()
{
    QFETCH(int, pieceSize);
    FImport->SetSoftware(pFile);
    const QString path = FImport->ImportFilePath();
    const QByteArray content = Orders(60);
    QFile file(path);
    // Unbuffered, so each piece is on disk before the tick that follows it looks at the file.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    for (qsizetype written = 0; written < content.size(); written += pieceSize) {
        // A 7-byte piece cuts lines in the middle, 32 bytes matches one line, and 100 bytes spans
        // about three lines.
        QCOMPARE(file.write(content.mid(written, pieceSize)), std::min<qint64>(pieceSize, content.size() - written));
        // A tick later, still within the settle time of the last piece.
        QCOMPARE(FImport->TimerFileImportTimer(), irSettling);
        // The clock moves on by one timer interval only, less than the settle time, so the file
        // never counts as stable while pieces keep coming.
        FNow += TOrderFileImport::IMPORT_INTERVAL.count();
        QCOMPARE(FOrders->Count(), 0);
        QVERIFY(QFile::exists(path));
    }
    file.close();
    // This tick notes the final size. Only after SETTLE_TIME more, with no change in between, is
    // the file taken, all 60 orders at once.
    QCOMPARE(FImport->TimerFileImportTimer(), irSettling);
    FNow += TOrderFileImport::SETTLE_TIME.count();
    QCOMPARE(Tick(), irImported);
    QCOMPARE(FOrders->Count(), 60);
    for (const QString &entry : FOrders->Entries())
        QVERIFY2(entry.endsWith(QStringLiteral("0001410005000")), qPrintable(entry));
    QVERIFY(!QFile::exists(path));
}

void TestOrderFileImport::lastLineWithoutLineEndWaits()
{
    FImport->SetSoftware(pFile);
    QByteArray content = Orders(2);
    // Removes the CRLF of the second line, so the file ends in the middle of a line.
    content.chop(2);
    Drop(content);
    QCOMPARE(FImport->TimerFileImportTimer(), irSettling);
    FNow += TOrderFileImport::SETTLE_TIME.count();
    // Settled, but the writer may still owe the rest of its last line.
    QCOMPARE(FImport->TimerFileImportTimer(), irSettling);
    QCOMPARE(FOrders->Count(), 0);
    // The line end comes: the file changed and settles anew.
    TExchangeFixture::WriteAll(FImport->ImportFilePath(), content + "\r\n");
    QCOMPARE(FImport->TimerFileImportTimer(), irSettling);
    FNow += TOrderFileImport::SETTLE_TIME.count();
    QCOMPARE(Tick(), irImported);
    QCOMPARE(FOrders->Count(), 2);
    // A writer that never ends its last line is waited for longer, then taken.
    Drop(Orders(3).chopped(2));
    QCOMPARE(FImport->TimerFileImportTimer(), irSettling);
    FNow += TOrderFileImport::UNTERMINATED_SETTLE_TIME.count();
    QCOMPARE(Tick(), irImported);
    QCOMPARE(FOrders->Count(), 3);
}

// The same with the real clock and the import's own timer: a writer in this
// process appends pieces of a few bytes every 50 ms without any lock, while
// the import looks every 500 ms.
void TestOrderFileImport::writerWithoutLockLosesNoOrder()
{
    QElapsedTimer clock;
    clock.start();
    // The lambda holds a copy of the started timer, and elapsed() on that copy still counts from
    // start().
    FImport->SetClock([clock] { return clock.elapsed(); });
    FImport->SetSoftware(pFile);
    const QString path = FImport->ImportFilePath();
    const QByteArray content = Orders(60);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    qsizetype written = 0;
    QTimer writer;
    writer.setInterval(50);
    connect(&writer, &QTimer::timeout, this, [&] {
        // 61-byte pieces cut the 32-byte lines at changing places. For 1920 bytes that makes 32
        // writes, about 1.6 s at one piece every 50 ms.
        file.write(content.mid(written, 61));
        written += 61;
        if (written >= content.size()) {
            writer.stop();
            file.close();
        }
    });
    QSignalSpy finished(FImport.get(), &TOrderFileImport::ImportFinished);
    writer.start();
    FImport->Start();
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(path), 20000);
    QVERIFY(!writer.isActive());
    QCOMPARE(FOrders->Count(), 60);
    const QStringList entries = FOrders->Entries();
    for (int i = 0; i < 60; ++i)
        QCOMPARE(entries.at(i),
            QStringLiteral("0100000000") + QString::number(4711000 + i) + QStringLiteral("0001410005000"));
    // Exactly one irImported: the import never took a partly written file and then a second part.
    int imports = 0;
    for (const QList<QVariant> &signal : finished)
        imports += signal.at(0).toInt() == irImported ? 1 : 0;
    QCOMPARE(imports, 1);
}

void TestOrderFileImport::oversizedFileIsMovedAside()
{
    FImport->SetSoftware(pFile);
    // A limit of 1 MB. 40000 lines of 32 bytes make 1,280,000 bytes, which is over it.
    FFixture->Ini().WriteString(QStringLiteral("FILE"), QStringLiteral("OrderFileLimitMB"), QStringLiteral("1"));
    FOrders->MergeLine(QStringLiteral("010000   999999990001410005000"), QStringLiteral("0000"));
    const QByteArray content = Orders(40000); // 1.3 MB
    Drop(content);
    QCOMPARE(ImportNow(), irRejected);
    QCOMPARE(FOrders->Count(), 1);
    const QString path = FImport->ImportFilePath();
    QVERIFY(!QFile::exists(path));
    // The refused file is moved with its bytes unchanged, it is logged with the setting's name,
    // and it adds exactly one EXCEPTION entry. The list keeps its single entry.
    QCOMPARE(TExchangeFixture::ReadAll(RejectedFolder() + QFileInfo(path).fileName()), content);
    const QString log = FFixture->LogText();
    QVERIFY2(log.contains(QStringLiteral("Order file refused and moved to")), qPrintable(log));
    QVERIFY(log.contains(QStringLiteral("OrderFileLimitMB")));
    QCOMPARE(ReadIniSectionKeys(FFixture->Paths().ErrorIniFile(), QStringLiteral("EXCEPTION")).size(), 1);
    // The next file of that name is imported again; a second refused one
    // does not overwrite the first in the folder.
    Drop(Orders(2));
    QCOMPARE(ImportNow(), irImported);
    Drop(content);
    QCOMPARE(ImportNow(), irRejected);
    QCOMPARE(QDir(RejectedFolder()).entryList(QDir::Files).size(), 2);
}

void TestOrderFileImport::fileThatKeepsFailingIsMovedAside_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<QByteArray>("content");
    // The line "x" has no type code. The XML row leaves JobDetails unclosed.
    QTest::newRow("plain, no type code") << int(pFile) << QByteArray("010000   100909880001410005000\r\nx\r\n");
    QTest::newRow("JobDetails, broken XML") << int(pADP) << QByteArray("<Jobs><JobDetails WipNumber=\"1\"></Jobs>");
}

void TestOrderFileImport::fileThatKeepsFailingIsMovedAside()
{
    QFETCH(int, software);
    QFETCH(QByteArray, content);
    FImport->SetSoftware(TSoftware(software));
    FOrders->MergeLine(QStringLiteral("010000   999999990001410005000"), QStringLiteral("0000"));
    Drop(content);
    // Each of the first MAX_FAILURES - 1 attempts keeps the file and logs "try i of MAX_FAILURES".
    // The last attempt moves the file aside without touching the list.
    for (int i = 1; i < TOrderFileImport::MAX_FAILURES; ++i) {
        QCOMPARE(ImportNow(), irRetryLater);
        QVERIFY(QFile::exists(FImport->ImportFilePath()));
        QVERIFY(
            FFixture->LogText().contains(QStringLiteral("try %1 of %2").arg(i).arg(TOrderFileImport::MAX_FAILURES)));
    }
    QCOMPARE(ImportNow(), irRejected);
    QCOMPARE(FOrders->Count(), 1);
    QVERIFY(!QFile::exists(FImport->ImportFilePath()));
    QCOMPARE(QDir(RejectedFolder()).entryList(QDir::Files).size(), 1);
    QVERIFY(FFixture->LogText().contains(QStringLiteral("Order file refused and moved to")));
    QCOMPARE(ReadIniSectionKeys(FFixture->Paths().ErrorIniFile(), QStringLiteral("EXCEPTION")).size(), 1);
}

// A file of some megabytes is read in pieces: the event loop keeps running
// (a timer of the test ticks on) until the last piece is merged.
void TestOrderFileImport::largeFileIsMergedInPiecesWhileTheLoopRuns()
{
    FImport->SetSoftware(pFile);
    // 150000 lines of 32 bytes make 4.8 MB, too much to merge in one step. The second tick returns
    // irBusy and the merge goes on in slices.
    constexpr int COUNT = 150000;
    Drop(Orders(COUNT));
    QSignalSpy finished(FImport.get(), &TOrderFileImport::ImportFinished);
    int ticks = 0;
    QTimer other;
    // The 1 ms timer only counts its timeouts. More than two show that the event loop ran between
    // the slices.
    other.setInterval(1);
    connect(&other, &QTimer::timeout, this, [&] { ++ticks; });
    other.start();
    QCOMPARE(FImport->TimerFileImportTimer(), irSettling);
    FNow += TOrderFileImport::SETTLE_TIME.count();
    QCOMPARE(FImport->TimerFileImportTimer(), irBusy);
    QVERIFY(FImport->Busy());
    QVERIFY(QTest::qWaitFor([this] { return !FImport->Busy(); }, 60000));
    QCOMPARE(finished.last().at(0).toInt(), int(irImported));
    QVERIFY2(ticks > 2, qPrintable(QString::number(ticks)));
    QCOMPARE(FOrders->Count(), COUNT);
    QVERIFY(!QFile::exists(FImport->ImportFilePath()));
    TOrderList reloaded;
    // The saved file, reloaded, holds all 150000 entries, so the list was written only after the
    // last slice.
    QVERIFY(reloaded.LoadFromFile(FFixture->Paths().DirUserData + QStringLiteral("Ordernumber.txt"), "0042"));
    QCOMPARE(reloaded.Count(), COUNT);
}

QTEST_GUILESS_MAIN(TestOrderFileImport)
#include "tst_orderfileimport.moc"
