#include <QDate>
#include <QFile>
#include <QTest>

#include "IniFile.h"
#include "KmxBus.h"
#include "Software.h"
#include "TarvexInstance.h"

// The composed program started under each connected system, configured only
// through TarvexFile.ini, with one controller on the bus: in allow-all mode it
// releases the request, stores the end as one row and closes in order on
// SIGTERM. Under Autoline CSV it also outlives its programme-start timer,
// whose clean-up must run.
class TestSystemStart : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void releasesStoresAndCloses_data();
    void releasesStoresAndCloses();

private:
    std::unique_ptr<TTarvexInstance> FProgram;
    std::unique_ptr<TKmxBus> FBus;
};

namespace {

// Days since 30 December 1899, as automaster.ini keeps its Date values.
qint64 DayNumber(const QDate &date) { return QDate(1899, 12, 30).daysTo(date); }

} // namespace

void TestSystemStart::init()
{
    FProgram = std::make_unique<TTarvexInstance>();
    QVERIFY2(FProgram->Setup(), qPrintable(FProgram->ErrorText()));
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    QVERIFY(FProgram->Configure(FBus->SlavePath(), 0));
}

void TestSystemStart::cleanup()
{
    FProgram.reset();
    FBus.reset();
}

void TestSystemStart::releasesStoresAndCloses_data()
{
    QTest::addColumn<int>("software");
    for (int i = 0; i < SOFTWARE_COUNT; ++i)
        QTest::newRow(qPrintable(SoftwareCaption(static_cast<TSoftware>(i)))) << i;
}

void TestSystemStart::releasesStoresAndCloses()
{
    QFETCH(int, software);
    const TIniFile ini = FProgram->Ini();
    QVERIFY(ini.WriteString("Administration", "Software", QString::number(software)));
    // The clean-up waits 30 s after the start in the field; a test need not.
    QVERIFY(ini.WriteString("CleanUp", "StartDelay", "200"));
    const QString automaster = FProgram->ProgramData() + QStringLiteral("/settings/automaster.ini");
    const TIniFile orders(automaster);
    QVERIFY(orders.WriteString("4711", "Date", QString::number(DayNumber(QDate::currentDate().addDays(-60)))));
    QVERIFY(orders.WriteString("4712", "Date", QString::number(DayNumber(QDate::currentDate()))));

    QVERIFY2(FProgram->Start(), qPrintable(FProgram->ErrorText()));
    TKmxPoint point;
    point.State = 1;
    point.Order = QStringLiteral("00000012345");
    point.Quantity = 2500;
    FBus->SetPoint('0', 1, point);
    // The emulated controller starts dispensing on "F...1" only.
    QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('0')->Points[0].State, 2, 20000);
    QVERIFY(FBus->Received().contains(QStringLiteral("0F000000123451") + QStringLiteral("0000")));
    point.State = 3;
    point.Quantity = 2400;
    FBus->SetPoint('0', 1, point);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0L")) >= 1, 20000);
    QList<TStoredRow> rows;
    QTRY_COMPARE_WITH_TIMEOUT((rows = FProgram->Rows()).size(), 1, 10000);
    QCOMPARE(rows.first().Ordernumber, QStringLiteral("12345"));
    QCOMPARE(rows.first().Volume, 2.4);

    if (software == pAutolineCSV) {
        // The old order's section goes, today's stays, and the program lives on.
        QTRY_VERIFY_WITH_TIMEOUT(!orders.SectionExists("4711"), 10000);
        QVERIFY(orders.SectionExists("4712"));
    }
    QVERIFY(FProgram->IsRunning());
    QVERIFY(FProgram->Stop());
    QCOMPARE(FProgram->Rows().size(), 1);
}

QTEST_GUILESS_MAIN(TestSystemStart)
#include "tst_SystemStart.moc"
