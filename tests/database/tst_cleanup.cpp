#include <chrono>
#include <future>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "CleanUpThread.h"
#include "IniFile.h"

class TestCleanUp : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void dayNumbers();
    void oldSectionsAreErased();
    void sectionRefreshedMeanwhileIsKept();
    void threadOnlyCleansForAutolineCsv_data();
    void threadOnlyCleansForAutolineCsv();

private:
    std::unique_ptr<QTemporaryDir> FDir;
    QString FIni;
    // 45000 days after 30 December 1899.
    const QDate FToday = QDate(1899, 12, 30).addDays(45000);
};

void TestCleanUp::init()
{
    FDir = std::make_unique<QTemporaryDir>();
    FIni = FDir->filePath("automaster.ini");
    QVERIFY(WriteIniString(FIni, "ORDER1", "Date", "44000"));
    QVERIFY(WriteIniString(FIni, "ORDER2", "Other", "x"));
    QVERIFY(WriteIniString(FIni, "ORDER3", "Date", "yesterday"));
    QVERIFY(WriteIniString(FIni, "ORDER4", "Date", "44970"));
    QVERIFY(WriteIniString(FIni, "ORDER5", "Date", "44969"));
    QVERIFY(WriteIniString(FIni, "ORDER6", "Date", "45001"));
}

void TestCleanUp::dayNumbers()
{
    QCOMPARE(TCleanUp::DayNumber(QDate(1899, 12, 30)), 0);
    QCOMPARE(TCleanUp::DayNumber(QDate(1900, 1, 1)), 2);
    QCOMPARE(TCleanUp::DayNumber(QDate(2023, 3, 15)), 45000);
}

void TestCleanUp::oldSectionsAreErased()
{
    QCOMPARE(TCleanUp::CleanUpAutomasterIni(FIni, FToday), 4);
    QVERIFY(!IniSectionExists(FIni, "ORDER1")); // 44000: long ago
    QVERIFY(!IniSectionExists(FIni, "ORDER2")); // no Date
    QVERIFY(!IniSectionExists(FIni, "ORDER3")); // not a number
    QVERIFY(IniSectionExists(FIni, "ORDER4")); // exactly today - 30
    QVERIFY(!IniSectionExists(FIni, "ORDER5")); // one day older
    QVERIFY(IniSectionExists(FIni, "ORDER6"));
    QCOMPARE(ReadIniString(FIni, "ORDER6", "Date", ""), QStringLiteral("45001"));
}

// The export refreshes an order's Date while the clean-up runs. Once the
// clean-up has found a section old, the refresh must wait for the erase to be
// written and then bring the section back; it must never be written first and
// then erased.
void TestCleanUp::sectionRefreshedMeanwhileIsKept()
{
    const QString today = QString::number(TCleanUp::DayNumber(FToday));
    std::future<bool> refresh;
    int found = 0;
    TCleanUp::CleanUpAutomasterIni(FIni, FToday, [&](const QString &section) {
        ++found;
        if (section != QLatin1String("ORDER1"))
            return;
        refresh = std::async(std::launch::async, [&] { return WriteIniString(FIni, "ORDER1", "Date", today); });
        // While the file is held the refresh cannot finish; without the hold
        // it is written at once and the erase that follows removes it.
        refresh.wait_for(std::chrono::seconds(2));
    });
    QCOMPARE(found, 4);
    QVERIFY(refresh.valid());
    QVERIFY(refresh.get());
    QCOMPARE(ReadIniString(FIni, "ORDER1", "Date", ""), today);
    QVERIFY(!IniSectionExists(FIni, "ORDER5"));
    QVERIFY(IniSectionExists(FIni, "ORDER6"));
}

void TestCleanUp::threadOnlyCleansForAutolineCsv_data()
{
    QTest::addColumn<int>("software");
    QTest::addColumn<int>("erased");
    QTest::newRow("Autoline CSV") << int(pAutolineCSV) << 4;
    QTest::newRow("Automaster") << int(pAutomaster) << 0;
}

void TestCleanUp::threadOnlyCleansForAutolineCsv()
{
    QFETCH(int, software);
    QFETCH(int, erased);
    auto *thread = new TCleanUp;
    QSignalSpy cleaned(thread, &TCleanUp::CleanedUp);
    QSignalSpy destroyed(thread, &QObject::destroyed);
    thread->SetStartValues(static_cast<TSoftware>(software), FIni, FToday);
    QVERIFY(cleaned.wait(10000));
    QCOMPARE(cleaned.first().first().toInt(), erased);
    QCOMPARE(IniSectionExists(FIni, "ORDER1"), erased == 0);
    // The thread frees itself.
    QTRY_COMPARE_WITH_TIMEOUT(destroyed.count(), 1, 10000);
}

QTEST_GUILESS_MAIN(TestCleanUp)
#include "tst_cleanup.moc"
