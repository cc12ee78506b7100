/*
 * Starts the real program as a child process on a fresh temporary data folder and a simulated KMX
 * bus, and judges it only by the bus telegrams, the rows in file.db, the data file and the saved
 * order list. init builds the data folder, the exchange folder and the bus for every test row and
 * sets the quality of point 1 in the database. Each test writes its settings into TarvexFile.ini
 * before StartProgram, drives a controller point through SetPoint and waits with QTRY macros. The
 * program is stopped before the database and files are read, and cleanup stops it before bus and
 * directory go away.
 */
#include <csignal>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "DataFolder.h"
#include "DataFolderSetup.h"
#include "IniFile.h"
#include "KmxBus.h"
#include "ProcessHelpers.h"

namespace {

// Eleven characters; the database row later holds it without its three leading zeros, as
// "10090988".
const QString ORDER = QStringLiteral("00010090988");

// An order line of the File DMS: type 01, workshop, order, position,
// quality, quantity in millilitres.
QByteArray OrderLine(const QString &workshop, const QString &position, const QString &quality, int ml)
{
    // Fields are concatenated without checks, so the caller must pass a 4-character workshop and
    // position and a 2-character quality; the quantity is zero-padded to 7 digits.
    // OrderLine("0042", "0003", "41", 5000) gives 2 + 4 + 11 + 4 + 2 + 7 = 30 characters ending in
    // "0005000".
    return (QStringLiteral("01") + workshop + ORDER + position + quality
        + QStringLiteral("%1").arg(ml, 7, 10, QLatin1Char('0')))
        .toLatin1();
}

// Gives an empty list while the file does not exist yet, so the QTRY polls on its size see 0
// instead of failing.
QStringList ReadLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromLatin1(file.readAll());
    // Dropping CR makes CRLF and LF files compare alike; SkipEmptyParts then drops the empty piece
    // after the final line break.
    text.remove(QLatin1Char('\r'));
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

} // namespace

// TarvexFile as the workshop runs it with a file-based DMS: the DMS drops an
// order file into the exchange folder, a controller on the bus asks for a
// release and reports the end of the dispensing. Only what the program leaves
// behind is checked: the bus traffic, file.db, the data file and the saved
// order list.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void OrderFileToDataFile_data();
    void OrderFileToDataFile();
    void QuantityUnitFollowsTarvex1000_data();
    void QuantityUnitFollowsTarvex1000();

private:
    // TARVEX_PROGRAMDATA of the program; its data folder lies below it.
    QString Root() const { return FDir->filePath(QStringLiteral("root")); }
    QString ProgramData() const { return Root() + QLatin1Char('/') + QLatin1String(PROGRAM_DATA_NAME); }
    // Lies beside the root, outside the data folder; the trailing slash lets file names be
    // appended directly.
    QString Exchange() const { return FDir->filePath(QStringLiteral("exchange")) + QLatin1Char('/'); }
    QString DatabaseFile() const { return ProgramData() + QStringLiteral("/database/file.db"); }
    int RowCount(QString *order = nullptr, QString *position = nullptr);
    void StartProgram();
    void StopProgram();

    // Destroyed in cleanup after the bus, which removes the data folder, the database and the
    // exchange folder together.
    std::unique_ptr<QTemporaryDir> FDir;
    std::unique_ptr<TKmxBus> FBus;
    // Null until StartProgram; StopProgram accepts that.
    std::unique_ptr<QProcess> FProgram;
};

void TestEndToEnd::init()
{
    // A new directory for every test row, so settings, database and order list never carry over
    // between rows.
    FDir = std::make_unique<QTemporaryDir>();
    QVERIFY(FDir->isValid());
    TDataFolderSetup setup(ProgramData());
    QVERIFY2(setup.Run(), qPrintable(setup.Error()));
    QVERIFY(QDir().mkpath(Exchange()));
    FBus = std::make_unique<TKmxBus>();
    // The bus must be open here because the tests write its SlavePath into the COM settings.
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));

    // Point 1 of address 0 dispenses quality 41.
    {
        // A named connection, closed inside the block: removeDatabase below runs only after the
        // QSqlDatabase and QSqlQuery objects are gone, as Qt requires for a connection to be
        // removed cleanly.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e"));
        db.setDatabaseName(DatabaseFile());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The check only proves the statement ran; an UPDATE that matches no row still succeeds.
        QVERIFY(q.exec(QStringLiteral("UPDATE T_QUALITY SET Quality = 41 WHERE KMX = 1 AND POINT = 1")));
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e"));
}

void TestEndToEnd::cleanup()
{
    // The program is stopped first so it no longer holds the bus or the files when they are
    // deleted.
    StopProgram();
    FBus.reset();
    FDir.reset();
}

// Counts the rows of T_DISPENSING_DATA and hands back order and position of the last row read;
// gives 0 when the database cannot be opened or queried.
int TestEndToEnd::RowCount(QString *order, QString *position)
{
    int rows = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-read"));
        db.setDatabaseName(DatabaseFile());
        // Read-only with a 2000 ms busy timeout, so a lock held by a running program makes the
        // read wait instead of fail.
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=2000"));
        if (db.open()) {
            QSqlQuery q(db);
            if (q.exec(QStringLiteral("SELECT Ordernumber, SequenceNumber FROM T_DISPENSING_DATA"))) {
                while (q.next()) {
                    ++rows;
                    if (order)
                        *order = q.value(0).toString();
                    if (position)
                        *position = q.value(1).toString();
                }
            }
            q.finish();
            db.close();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-read"));
    return rows;
}

void TestEndToEnd::StartProgram()
{
    FProgram = std::make_unique<QProcess>();
    // The environment points TARVEX_PROGRAMDATA at Root(), so the program finds the data folder
    // built in init.
    FProgram->setProcessEnvironment(TestProcess::EnvironmentFor(Root()));
    // The program's output goes straight into the test log.
    FProgram->setProcessChannelMode(QProcess::ForwardedChannels);
    FProgram->start(TestProcess::ProgramUnderTest(), {});
    QVERIFY(FProgram->waitForStarted(10000));
}

void TestEndToEnd::StopProgram()
{
    // Returns when nothing was started or the process already ended, so cleanup can call it after
    // a test stopped the program itself.
    if (!FProgram || FProgram->state() == QProcess::NotRunning)
        return;
    // SIGTERM closes the window without the question, saving the order list.
    ::kill(static_cast<pid_t>(FProgram->processId()), SIGTERM);
    // After 20 s without an exit the process is killed; the NormalExit checks then fail.
    if (!FProgram->waitForFinished(20000)) {
        FProgram->kill();
        FProgram->waitForFinished(5000);
    }
}

void TestEndToEnd::OrderFileToDataFile_data()
{
    QTest::addColumn<QString>("deleteFlag");
    QTest::addColumn<int>("quantity"); // 1/1000 l as the controller counts
    QTest::addColumn<bool>("removed");
    // 3990 thousandths are 3.99 l.
    QTest::newRow("delete on") << "1" << 3990 << true;
    QTest::newRow("delete on as the check box writes it") << "-1" << 3990 << true;
    // 400 thousandths are 0.4 l: below 500 the data line gets status 02 and the position stays
    // even with delete on.
    QTest::newRow("delete on, below half a litre") << "1" << 400 << false;
    QTest::newRow("delete off") << "0" << 3990 << false;
}

void TestEndToEnd::OrderFileToDataFile()
{
    QFETCH(QString, deleteFlag);
    QFETCH(int, quantity);
    QFETCH(bool, removed);

    const TIniFile ini(ProgramData() + QStringLiteral("/settings/TarvexFile.ini"));
    QVERIFY(ini.WriteString("Administration", "Software", "0"));
    QVERIFY(ini.WriteString("Administration", "Network", Exchange()));
    QVERIFY(ini.WriteString("Administration", "Workshop", "0042"));
    QVERIFY(ini.WriteString("Administration", "EDV", "1"));
    QVERIFY(ini.WriteString("Administration", "Delete", deleteFlag));
    QVERIFY(ini.WriteString("FILE", "Order", "Orders.txt"));
    QVERIFY(ini.WriteString("FILE", "Data", "Transact.txt"));
    QVERIFY(ini.WriteString("COM", "Port", FBus->SlavePath()));
    QVERIFY(ini.WriteString("COM", "Baudrate", "9600"));
    QVERIFY(ini.WriteString("COM", "Connect", "1"));
    QVERIFY(ini.WriteString("COM", "Timeout", "30"));
    QVERIFY(ini.WriteString("COM", "Polling", "80"));
    QVERIFY(ini.WriteString("ONLINE", "1", "0"));

    // Position 0003 holds the point's quality; 0004 another one.
    QFile orders(Exchange() + QStringLiteral("Orders.txt"));
    QVERIFY(orders.open(QIODevice::WriteOnly));
    // Both positions ask for 5000 ml, in CRLF lines.
    orders.write(OrderLine("0042", "0003", "41", 5000) + "\r\n" + OrderLine("0042", "0004", "42", 5000) + "\r\n");
    orders.close();

    FBus->AddController('0', kgKmx2);
    StartProgram();
    // The order file vanishing shows the program took it from the exchange folder.
    QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(Exchange() + QStringLiteral("Orders.txt")), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0T")) >= 1, 20000);

    // The mechanic keys the order in: the controller asks for the release.
    TKmxPoint request;
    request.State = 1;
    request.Order = ORDER;
    request.Quantity = 4000;
    FBus->SetPoint('0', 1, request);
    const QString release = QStringLiteral("0F") + ORDER + QStringLiteral("1") + QStringLiteral("0000");
    QTRY_VERIFY_WITH_TIMEOUT(FBus->Received().contains(release), 20000);
    // Exactly one release: the request must not be answered twice.
    QCOMPARE(FBus->CountReceived(QStringLiteral("0F")), 1);

    // The dispensing ends; the end report is acknowledged once it is stored.
    TKmxPoint end = request;
    end.State = 3;
    end.Quantity = quantity;
    FBus->SetPoint('0', 1, end);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0L")) >= 1, 20000);
    // Points[0] is point 1 of SetPoint.
    QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('0')->Points[0].State, 0, 20000);
    // Waiting for the data line before stopping keeps the stop from racing the write.
    QTRY_COMPARE_WITH_TIMEOUT(ReadLines(Exchange() + QStringLiteral("Transact.txt")).size(), 1, 10000);

    StopProgram();
    // A crash or the fallback kill in StopProgram would give CrashExit here.
    QCOMPARE(FProgram->exitStatus(), QProcess::NormalExit);

    QString order;
    QString position;
    QCOMPARE(RowCount(&order, &position), 1);
    QCOMPARE(order, QStringLiteral("10090988"));
    // The dispensing is booked on position 0003, whose quality matches the point; 0004 is never
    // touched.
    QCOMPARE(position, QStringLiteral("0003"));

    const QStringList data = ReadLines(Exchange() + QStringLiteral("Transact.txt"));
    QCOMPARE(data.size(), 1);
    const QString line = data.first();
    QCOMPARE(line.size(), 58);
    // 3990 gives status 01, 400 gives 02.
    const QString status = quantity >= 500 ? QStringLiteral("01") : QStringLiteral("02");
    // 2 + 4 + 11 + 4 + 2 = 23 characters: status, workshop, order, position and quality.
    QCOMPARE(line.left(23), status + QStringLiteral("0042") + ORDER + QStringLiteral("0003") + QStringLiteral("41"));
    // Characters 23 to 29 are skipped; from 30 come 6 + 10 + 12 = 28 more, which makes the 58
    // checked above.
    QCOMPARE(line.mid(30), QStringLiteral("001000") + QStringLiteral("0112201130") + QString(12, QLatin1Char(' ')));

    // The saved order list: position 0004 always stays, 0003 only when kept.
    const QStringList list = ReadLines(ProgramData() + QStringLiteral("/settings/Ordernumber.txt"));
    QVERIFY2(list.join(QLatin1Char('|')).contains(ORDER + QStringLiteral("0004")), qPrintable(list.join('|')));
    QCOMPARE(list.join(QLatin1Char('|')).contains(ORDER + QStringLiteral("0003")), !removed);
}

void TestEndToEnd::QuantityUnitFollowsTarvex1000_data()
{
    QTest::addColumn<QString>("tvx1000");
    QTest::addColumn<double>("litres");
    // KMX II reports 3990: 1/1000 l, or 1/100 l from a Tarvex 1000.
    QTest::newRow("off") << "0" << 3.99;
    // "-1" and "1" must both switch the unit.
    QTest::newRow("on as the check box writes it") << "-1" << 39.9;
    QTest::newRow("on as edited by hand") << "1" << 39.9;
}

void TestEndToEnd::QuantityUnitFollowsTarvex1000()
{
    QFETCH(QString, tvx1000);
    QFETCH(double, litres);
    const TIniFile ini(ProgramData() + QStringLiteral("/settings/TarvexFile.ini"));
    QVERIFY(ini.WriteString("Administration", "Ordercheck", "1"));
    QVERIFY(ini.WriteString("Administration", "TVX1000", tvx1000));
    QVERIFY(ini.WriteString("COM", "Port", FBus->SlavePath()));
    QVERIFY(ini.WriteString("COM", "Baudrate", "9600"));
    QVERIFY(ini.WriteString("COM", "Connect", "1"));
    QVERIFY(ini.WriteString("COM", "Timeout", "30"));
    QVERIFY(ini.WriteString("COM", "Polling", "80"));
    QVERIFY(ini.WriteString("ONLINE", "1", "0"));
    FBus->AddController('0', kgKmx2);
    StartProgram();
    TKmxPoint point;
    point.State = 1;
    point.Order = ORDER;
    point.Quantity = 4000;
    FBus->SetPoint('0', 1, point);
    // State 2 shows the program answered the request; only then is the end reported.
    QTRY_COMPARE_WITH_TIMEOUT(FBus->Controller('0')->Points[0].State, 2, 20000);
    point.State = 3;
    point.Quantity = 3990;
    FBus->SetPoint('0', 1, point);
    QTRY_VERIFY_WITH_TIMEOUT(FBus->CountReceived(QStringLiteral("0L")) >= 1, 20000);
    // Stopped first, so the program no longer writes to file.db while it is read.
    StopProgram();
    double stored = 0.0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("e2e-volume"));
        db.setDatabaseName(DatabaseFile());
        QVERIFY(db.open());
        QSqlQuery q(db);
        // Reads the first row; when there is none, next() fails and so does the test.
        QVERIFY(q.exec(QStringLiteral("SELECT Volume FROM T_DISPENSING_DATA")) && q.next());
        stored = q.value(0).toDouble();
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("e2e-volume"));
    // QCOMPARE on doubles compares fuzzily, so 3.99 and 39.9 match despite floating-point
    // rounding.
    QCOMPARE(stored, litres);
}

// A QCoreApplication without GUI is enough, since the program runs in its own process.
QTEST_GUILESS_MAIN(TestEndToEnd)
#include "tst_EndToEnd.moc"
