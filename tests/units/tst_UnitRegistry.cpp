// The unit registry and its file "Mobidos.stm": damaged lines, a file that
// cannot be read, the bound on the number of units and a flood of new serial
// numbers.
#include <QDir>
#include <QTest>

#include "ExchangeFixture.h"
#include "FileFaults.h"
#include "NetworkUnits.h"
#include "UnitRegistry.h"

namespace {

QByteArray Line(const QString &serial, int number)
{
    return QStringLiteral("%1\tMobidos\t%2\t011\t8696\t10.0.0.%2\t17\t01.01.26 10:00:00\r\n")
        .arg(serial)
        .arg(number)
        .toLatin1();
}

} // namespace

class TestUnitRegistry : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FFixture = std::make_unique<TExchangeFixture>();
        FFile = FFixture->Paths().DirUserData + QStringLiteral("Mobidos.stm");
    }
    void cleanup() { FFixture.reset(); }

    void damagedLineIsKeptAsideAndItsNumberStaysTaken_data();
    void damagedLineIsKeptAsideAndItsNumberStaysTaken();
    void unreadableFileIsNeverSavedOver();
    void newUnitsTakeTheirSortedPlaceUpToTheBound();
    void floodOfNewSerialNumbersIsBoundedAndWrittenRarely();

private:
    std::unique_ptr<TExchangeFixture> FFixture;
    QString FFile;
};

void TestUnitRegistry::damagedLineIsKeptAsideAndItsNumberStaysTaken_data()
{
    QTest::addColumn<QByteArray>("damaged");
    QTest::addColumn<int>("nextNumber");
    // Units 1, 2 and 3 are whole; the damaged line sits between them.
    QTest::newRow("cut after four fields") << QByteArray("7009\tMobidos\t7\t011\r\n") << 8;
    QTest::newRow("second line of a serial number") << QByteArray(Line(QStringLiteral("7001"), 9)) << 10;
    QTest::newRow("zeroed by a power cut") << QByteArray(48, '\0') + "\r\n" << 4;
    QTest::newRow("number field garbled") << Line(QStringLiteral("7009"), 1).replace("\t1\t", "\t?\t") << 4;
}

void TestUnitRegistry::damagedLineIsKeptAsideAndItsNumberStaysTaken()
{
    QFETCH(QByteArray, damaged);
    QFETCH(int, nextNumber);
    TExchangeFixture::WriteAll(FFile,
        Line(QStringLiteral("7001"), 1) + Line(QStringLiteral("7002"), 2) + damaged + Line(QStringLiteral("7003"), 3));
    TRegistryLoad load;
    TUnitRegistry registry;
    QVERIFY(registry.LoadFromFile(FFile, &load));
    QCOMPARE(registry.rowCount(), 3);
    QCOMPARE(load.DamagedLines.size(), 1);
    const QByteArray kept = TExchangeFixture::ReadAll(FFile + QStringLiteral(".bad"));
    QCOMPARE(kept, damaged.trimmed() + "\r\n");
    QCOMPARE(registry.NextNumber(), nextNumber);

    // The file is written without the line; its number stays taken at the
    // next start through the line kept aside, which is not copied twice.
    QVERIFY(registry.SaveToFile(FFile));
    QVERIFY(!TExchangeFixture::ReadAll(FFile).contains(damaged.trimmed()));
    TUnitRegistry restarted;
    QVERIFY(restarted.LoadFromFile(FFile));
    QCOMPARE(restarted.rowCount(), 3);
    QCOMPARE(restarted.NextNumber(), nextNumber);
    TUnitRegistry again;
    QVERIFY(again.LoadFromFile(FFile));
    QCOMPARE(TExchangeFixture::ReadAll(FFile + QStringLiteral(".bad")), kept);
}

// The units start with the registry the user has: a file that is there but
// cannot be read must not be replaced by the next new unit alone.
void TestUnitRegistry::unreadableFileIsNeverSavedOver()
{
    QVERIFY(QDir().mkpath(FFile)); // a folder in its place: it exists, and cannot be read
    TRegistryLoad load;
    TUnitRegistry registry;
    QVERIFY(!registry.LoadFromFile(FFile, &load));
    QVERIFY(!load.Read);
    registry.Append(QStringLiteral("7001"), 3, {}, {}, {}, {});
    QVERIFY(!registry.SaveToFile(FFile));
    QVERIFY(QFileInfo(FFile).isDir());
}

void TestUnitRegistry::newUnitsTakeTheirSortedPlaceUpToTheBound()
{
    TUnitRegistry registry;
    QCOMPARE(registry.Append(QStringLiteral("b"), 3, {}, {}, {}, {}), 0);
    QCOMPARE(registry.Append(QStringLiteral("c"), 3, {}, {}, {}, {}), 1);
    QCOMPARE(registry.Append(QStringLiteral("a"), 4, {}, {}, {}, {}), 0);
    QCOMPARE(registry.Row(0).mid(0, 3), (QStringList { "a", "VTQ", "3" }));
    QCOMPARE(registry.Row(1).mid(0, 3), (QStringList { "b", "Mobidos", "1" }));
    QCOMPARE(registry.Find(QStringLiteral("c")), 2);
    QCOMPARE(registry.Find(QStringLiteral("bb")), -1);
    for (int i = registry.rowCount(); i < TUnitRegistry::MAX_UNITS; ++i)
        QVERIFY(registry.Append(QStringLiteral("u%1").arg(i, 4, 10, QLatin1Char('0')), 3, {}, {}, {}, {}) >= 0);
    QVERIFY(registry.Full());
    QCOMPARE(registry.Append(QStringLiteral("one more"), 3, {}, {}, {}, {}), -1);
    QCOMPARE(registry.rowCount(), TUnitRegistry::MAX_UNITS);
}

// Thousands of made-up serial numbers: the registry stops at its bound with
// one line in the log, and the file is written a few times, not per unit.
void TestUnitRegistry::floodOfNewSerialNumbersIsBoundedAndWrittenRarely()
{
    TFileFaults spy(QStringLiteral("Mobidos.stm"));
    TNetworkUnits units(FFixture->Context(), QStringLiteral("no-database"));
    units.ReadConfiguration();
    constexpr int FLOOD = 5000;
    for (int i = 0; i < FLOOD; ++i)
        units.AddMobidosData(QStringLiteral("S%1").arg(i), QStringLiteral("1.0"), QStringLiteral("10.0.0.1"),
            QStringLiteral("17"), TUnitRegistry::Stamp(QDateTime::currentDateTime()), 3);
    QCOMPARE(units.Registry().rowCount(), TUnitRegistry::MAX_UNITS);
    QVERIFY(units.RegistrySavePending());
    QTRY_VERIFY_WITH_TIMEOUT(!units.RegistrySavePending(), 10000);
    QVERIFY2(spy.Writes() <= 3, qPrintable(QString::number(spy.Writes())));
    TUnitRegistry stored;
    QVERIFY(stored.LoadFromFile(FFile));
    QCOMPARE(stored.rowCount(), TUnitRegistry::MAX_UNITS);
    const QString log = FFixture->LogText();
    QCOMPARE(log.count(QStringLiteral("Unit registry full")), 1);
    QVERIFY(log.contains(QStringLiteral("%1 new serial number(s) not registered").arg(1)));
}

QTEST_GUILESS_MAIN(TestUnitRegistry)
#include "tst_UnitRegistry.moc"
