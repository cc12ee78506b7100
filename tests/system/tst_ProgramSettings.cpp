/*
 * Runs the real window on a hub with controller 0 on the bus. init stores quality 41 for KMX 1
 * point 1 directly in the database file and writes an order list holding ORDER with that quality.
 * StartWindow creates the hub and the window and waits for the start and for the first "0T" from
 * the bus. The data-driven tests write a key, start the window, then either compare a control's
 * state with the key or click the control and check both the stored value and the effect named by
 * TEffect. The last test makes every open of the ini fail: the start must write nothing and raise
 * no dialog, while a user click yields one fault and one dialog.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include "BusMaster.h"
#include "FileFaults.h"
#include "HubRig.h"
#include "IniFile.h"
#include "KmxBus.h"
#include "MainWindow.h"
#include "OrderList.h"
#include "TarvexInstance.h"

// The switches of the System page in the running window, on a real data
// folder with a controller on the bus: each shows its stored key at start, a
// click stores it as a check box writes it, and the bus engine follows at
// once, without a restart.
class TestProgramSettings : public QObject
{
    Q_OBJECT

public:
    // The check that each clickStoresAndApplies row makes after its click; efStoredOnly checks
    // only the stored key.
    enum TEffect
    {
        efReleased,
        efRefused,
        efTransfer,
        efDivisor100,
        efPositionDeleted,
        efStoredOnly
    };
    // Makes TEffect known to the meta-object system, so it can serve as a test data column.
    Q_ENUM(TEffect)

private slots:
    void init();
    void cleanup();
    void controlsShowStoredValues_data();
    void controlsShowStoredValues();
    void clickStoresAndApplies_data();
    void clickStoresAndApplies();
    void startWritesNothingOnReadOnlyIni();

private:
    void StartWindow();
    QAbstractButton *Control(const QString &objectName) const;
    // One request of point 1 with that order; true when it was released.
    bool Request(const QString &order, bool *released);
    void EndDispensing(int quantity);

    std::unique_ptr<THubRig> FRig;
    std::unique_ptr<TKmxBus> FBus;
    std::unique_ptr<TMainWindow> FForm;
};

namespace {

// Matches the order in the list written by init, and is requested in the release and delete rows.
const QString ORDER = QStringLiteral("00000012345");

} // namespace

void TestProgramSettings::init()
{
    FRig = std::make_unique<THubRig>();
    FBus = std::make_unique<TKmxBus>();
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FBus->AddController('0', kgKmx2);
    QVERIFY(FRig->Setup(FBus->SlavePath(), 0));
    // Point 1 of address 0 dispenses quality 41; the order list holds the
    // order with that quality at position 0000.
    {
        // A separate named connection edits the file before the hub exists. The block ends so that
        // q and db are destroyed before removeDatabase, which Qt expects of a connection being
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("settings-test"));
        db.setDatabaseName(FRig->Folder().DatabaseFile());
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY(q.exec(QStringLiteral("UPDATE T_QUALITY SET Quality = 41 WHERE KMX = 1 AND POINT = 1")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("settings-test"));
    QFile list(FRig->Folder().ProgramData() + QStringLiteral("/settings/Ordernumber.txt"));
    QVERIFY(list.open(QIODevice::WriteOnly));
    // Replaces the list file; the result of the write is not checked.
    list.write("010042" + ORDER.toLatin1() + "0000" + "41" + "0009000\r\n");
    list.close();
}

void TestProgramSettings::cleanup()
{
    // The window goes first, since it was built on the hub that the rig owns.
    FForm.reset();
    FRig.reset();
    FBus.reset();
}

void TestProgramSettings::StartWindow()
{
    THub &hub = FRig->Create();
    FForm = std::make_unique<TMainWindow>(FRig->Context(), hub);
    FForm->show();
    QTRY_VERIFY_WITH_TIMEOUT(hub.Started(), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 1, 20000);
}

QAbstractButton *TestProgramSettings::Control(const QString &objectName) const
{
    // findChild searches the whole window tree and gives nullptr for an unknown name; callers
    // report that with QVERIFY2.
    return FForm->findChild<QAbstractButton *>(objectName);
}

bool TestProgramSettings::Request(const QString &order, bool *released)
{
    // Only a "0F" received after this point counts as the answer. On a 20 s timeout the function
    // returns false and leaves *released untouched.
    const int before = FBus->CountReceived(QStringLiteral("0F"));
    TKmxPoint point;
    point.State = 1;
    point.Order = order;
    point.Quantity = 2000;
    FBus->SetPoint('0', 1, point);
    if (!QTest::qWaitFor([&] { return FBus->CountReceived(QStringLiteral("0F")) > before; }, 20000))
        return false;
    *released = FBus->Received().contains(QStringLiteral("0F") + order + QStringLiteral("10000"));
    return true;
}

void TestProgramSettings::EndDispensing(int quantity)
{
    const int acks = FBus->CountReceived(QStringLiteral("0L"));
    // Copies point 1 (zero-based index 0) as it stands, so the order of the request stays and only
    // the state and the quantity change; then a new "0L" is awaited.
    TKmxPoint point = FBus->Controller('0')->Points[0];
    point.State = 3;
    point.Quantity = quantity;
    FBus->SetPoint('0', 1, point);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0L")) > acks, 20000);
}

void TestProgramSettings::controlsShowStoredValues_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("checked");
    // The Ordercheck rows pair 2 with refuse and 0 with check dispensing data. The check boxes
    // read "-1" as checked, and the TVX1000 rows show that "0" leaves a box unchecked.
    QTest::newRow("refuse dispensing") << "RadioButtonRefuseAll"
                                       << "Administration"
                                       << "Ordercheck"
                                       << "2" << true;
    QTest::newRow("check dispensing data") << "RadioButtonCheckDispensingData"
                                           << "Administration"
                                           << "Ordercheck"
                                           << "0" << true;
    QTest::newRow("transfer yes") << "CheckBoxEdvJa"
                                  << "Administration"
                                  << "EDV"
                                  << "1" << true;
    QTest::newRow("Tarvex 1000 as the box writes it") << "CheckBoxTVX1000"
                                                      << "Administration"
                                                      << "TVX1000"
                                                      << "-1" << true;
    QTest::newRow("Tarvex 1000 off") << "CheckBoxTVX1000"
                                     << "Administration"
                                     << "TVX1000"
                                     << "0" << false;
    QTest::newRow("delete after dispensing") << "CheckBoxDeleteAfterDispensing"
                                             << "Administration"
                                             << "Delete"
                                             << "-1" << true;
    QTest::newRow("Watchdog") << "CheckBoxWatchdog"
                              << "WATCHDOG"
                              << "onStart"
                              << "1" << true;
    QTest::newRow("start minimised") << "CheckBoxMinimized"
                                     << "Administration"
                                     << "Minimized"
                                     << "-1" << true;
}

void TestProgramSettings::controlsShowStoredValues()
{
    QFETCH(QString, objectName);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, stored);
    QFETCH(bool, checked);
    // The key is written before the start, so the window reads it while it starts.
    QVERIFY(FRig->Ini().WriteString(section, key, stored));
    StartWindow();
    QAbstractButton *control = Control(objectName);
    QVERIFY2(control, qPrintable(objectName));
    QCOMPARE(control->isChecked(), checked);
    // Showing a value is no change: the key stays as it was written.
    QCOMPARE(FRig->Ini().ReadString(section, key), stored);
}

void TestProgramSettings::clickStoresAndApplies_data()
{
    QTest::addColumn<QString>("objectName");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addColumn<TEffect>("effect");
    // Each row's before differs from its after, so the click has to change the key. Radio buttons
    // store 2, 1 or 0, EDV stores 1, and the other boxes store -1.
    QTest::newRow("refuse dispensing") << "RadioButtonRefuseAll"
                                       << "Administration"
                                       << "Ordercheck"
                                       << "1"
                                       << "2" << efRefused;
    QTest::newRow("allow all dispensing") << "RadioButtonAllowAll"
                                          << "Administration"
                                          << "Ordercheck"
                                          << "2"
                                          << "1" << efReleased;
    QTest::newRow("check dispensing data") << "RadioButtonCheckDispensingData"
                                           << "Administration"
                                           << "Ordercheck"
                                           << "2"
                                           << "0" << efReleased;
    QTest::newRow("transfer yes") << "CheckBoxEdvJa"
                                  << "Administration"
                                  << "EDV"
                                  << "0"
                                  << "1" << efTransfer;
    QTest::newRow("Tarvex 1000") << "CheckBoxTVX1000"
                                 << "Administration"
                                 << "TVX1000"
                                 << "0"
                                 << "-1" << efDivisor100;
    QTest::newRow("delete after dispensing") << "CheckBoxDeleteAfterDispensing"
                                             << "Administration"
                                             << "Delete"
                                             << "0"
                                             << "-1" << efPositionDeleted;
    QTest::newRow("Watchdog") << "CheckBoxWatchdog"
                              << "WATCHDOG"
                              << "onStart"
                              << "0"
                              << "-1" << efStoredOnly;
    QTest::newRow("start minimised") << "CheckBoxMinimized"
                                     << "Administration"
                                     << "Minimized"
                                     << "0"
                                     << "-1" << efStoredOnly;
}

void TestProgramSettings::clickStoresAndApplies()
{
    QFETCH(QString, objectName);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, before);
    QFETCH(QString, after);
    QFETCH(TEffect, effect);
    QVERIFY(FRig->Ini().WriteString(section, key, before));
    StartWindow();
    THub &hub = FRig->Hub();
    QAbstractButton *control = Control(objectName);
    QVERIFY2(control, qPrintable(objectName));
    control->click();
    // The value is read back at once, so storing has to happen within the click itself.
    QCOMPARE(FRig->Ini().ReadString(section, key), after);

    bool released = false;
    switch (effect) {
    case efReleased:
    case efRefused:
        QVERIFY(Request(ORDER, &released));
        // Allow all and check dispensing data both release the listed order; refuse all does not.
        QCOMPARE(released, effect == efReleased);
        break;
    case efTransfer:
        QVERIFY(hub.Bus().TransmitToEDP());
        break;
    case efDivisor100:
        QCOMPARE(hub.Bus().AbgabemengeDivisor(), 100);
        break;
    case efPositionDeleted: {
        // After a released request and an end with 1990, the list must shrink by exactly one.
        const int listed = hub.Orders().Count();
        QVERIFY(Request(ORDER, &released));
        QVERIFY(released);
        EndDispensing(1990);
        QTRY_COMPARE_WITH_TIMEOUT(hub.Orders().Count(), listed - 1, 10000);
        break;
    }
    case efStoredOnly:
        break;
    }
}

void TestProgramSettings::startWritesNothingOnReadOnlyIni()
{
    // Stored values that differ from what every control shows before the
    // start, so that showing each one changes its control.
    const QList<std::array<QString, 3>> stored {
        { "Visma", "Order", "-1" },
        { "DEBUG", "xmlTest", "-1" },
        { "DEBUG", "onStart", "-1" },
        { "Dracar", "MechanicNo", "-1" },
        { "Administration", "ExtendedXml", "-1" },
        { "Administration", "EDV", "1" },
        { "Administration", "TVX1000", "-1" },
        { "Administration", "Delete", "-1" },
        { "Administration", "Ordercheck", "2" },
    };
    // Written while the file can still be written; the faults begin only below.
    for (const auto &[section, key, value] : stored)
        QVERIFY(FRig->Ini().WriteString(section, key, value));
    QFile ini(FRig->Folder().ProgramData() + QStringLiteral("/settings/TarvexFile.ini"));
    QVERIFY(ini.open(QIODevice::ReadOnly));
    // A snapshot of the bytes, compared after the start to show that nothing was written.
    const QByteArray before = ini.readAll();
    ini.close();

    // The file cannot be written, as when it is read-only: every attempt
    // fails at its first step and the window says so in a dialog, which is
    // noted and closed here.
    TFileFaults readOnly(QStringLiteral("/settings/TarvexFile.ini"), fsOpen);
    QStringList dialogs;
    QTimer dialogWatch;
    // Every 20 ms, any modal message box is noted and rejected, so the waits below are not blocked
    // by it; the timer runs while the QTRY loops spin the event loop.
    connect(&dialogWatch, &QTimer::timeout, this, [&dialogs] {
        if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
            dialogs.append(box->text());
            box->reject();
        }
    });
    dialogWatch.start(20);

    StartWindow();
    // The debug-mode start has run, and the polls went on: the start is over.
    QVERIFY(!FRig->Hub().Starting());
    QVERIFY(FRig->Context().Output().DebugMode());
    const int polls = FBus->CountReceived(QStringLiteral("0T"));
    // Two further polls after the start show that the bus kept running.
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= polls + 2, 20000);
    QCOMPARE(dialogs, QStringList());
    QCOMPARE(readOnly.Faults(), 0);
    QVERIFY(ini.open(QIODevice::ReadOnly));
    QCOMPARE(ini.readAll(), before);
    ini.close();

    // A user's change is still a change: it is stored, and here refused.
    QAbstractButton *tvx1000 = Control(QStringLiteral("CheckBoxTVX1000"));
    QVERIFY(tvx1000);
    // Checked because TVX1000 was stored as -1 before the start.
    QVERIFY(tvx1000->isChecked());
    tvx1000->click();
    // The click tries to store the new value: one open fails and one dialog is raised and closed
    // by the watch.
    QTRY_COMPARE_WITH_TIMEOUT(dialogs.size(), 1, 5000);
    QCOMPARE(readOnly.Faults(), 1);
}

// QTEST_MAIN rather than the GUI-less form, since the window needs a QApplication.
QTEST_MAIN(TestProgramSettings)
#include "tst_ProgramSettings.moc"
