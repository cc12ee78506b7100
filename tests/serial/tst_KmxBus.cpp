#include <QDeadlineTimer>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include "KmxBus.h"
#include "KmxCodec.h"

// The emulator is the peer of the engine tests, so its own wire behaviour is
// checked here through a real QSerialPort on the pseudo-terminal.
class TestKmxBus : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void EchoesAndAnswersPoll_data();
    void EchoesAndAnswersPoll();
    void AcknowledgesRelease();
    void SilentAndUnknownAddressesDoNotAnswer();
    void RunningClockDatesTheStatusAnswer();
    void ReportsWrongFrames_data();
    void ReportsWrongFrames();

private:
    QStringList ReadLines(int count);
    void Send(const QString &payload);

    TKmxBus *FBus = nullptr;
    QSerialPort *FPort = nullptr;
    QByteArray FBuffer;
    QList<QByteArray> FWritten;
};

void TestKmxBus::init()
{
    FBus = new TKmxBus;
    QVERIFY2(FBus->Open(), qPrintable(FBus->ErrorText()));
    FPort = new QSerialPort(FBus->SlavePath());
    QVERIFY2(FPort->open(QIODevice::ReadWrite), qPrintable(FPort->errorString()));
    FBuffer.clear();
    FWritten.clear();
}

void TestKmxBus::cleanup()
{
    delete FPort;
    delete FBus;
}

void TestKmxBus::Send(const QString &payload) { FPort->write(BuildFrame(payload).toLatin1() + "\r\n"); }

QStringList TestKmxBus::ReadLines(int count)
{
    // The bus runs on this thread, so wait in the event loop, never blocking.
    // Ends after ten quiet waits, not after ten reads: with line time each
    // character may come in a read of its own. The deadline bounds the rest.
    QStringList lines;
    const QDeadlineTimer deadline(5000);
    int quiet = 0;
    while (lines.size() < count && quiet < 10 && !deadline.hasExpired()) {
        if (FPort->bytesAvailable() == 0) {
            QSignalSpy ready(FPort, &QIODevice::readyRead);
            if (!ready.wait(100))
                ++quiet;
        }
        FBuffer += FPort->readAll();
        qsizetype lf;
        while ((lf = FBuffer.indexOf('\n')) >= 0) {
            lines.append(QString::fromLatin1(FBuffer.left(lf).trimmed()));
            FBuffer.remove(0, lf + 1);
        }
    }
    return lines;
}

void TestKmxBus::EchoesAndAnswersPoll_data()
{
    // With simulated line time the characters leave one by one on a writer
    // thread; they must still arrive complete and in order.
    QTest::addColumn<int>("baud");
    QTest::newRow("at once") << 0;
    QTest::newRow("line time") << 115200;
}

void TestKmxBus::EchoesAndAnswersPoll()
{
    QFETCH(int, baud);
    FBus->SetLineTime(baud);
    connect(
        FBus, &TKmxBus::LineWritten, this, [this](const QByteArray &line) { FWritten.append(line); },
        Qt::QueuedConnection);
    FBus->AddController('0', kgKmx2);
    TKmxPoint p;
    p.State = 1;
    p.Order = "00000012345";
    p.Quantity = 4000;
    FBus->SetPoint('0', 1, p);
    Send("0T");
    const QStringList lines = ReadLines(2);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(0), BuildFrame("0T"));
    QVERIFY(CheckFrame(lines.at(1)));
    QCOMPARE(lines.at(1).size(), 96);
    QCOMPARE(lines.at(1).mid(2, 1), QString("t"));
    QCOMPARE(lines.at(1).mid(3, 1), QString("1"));
    QCOMPARE(lines.at(1).mid(4, 11), QString("00000012345"));
    QCOMPARE(lines.at(1).mid(15, 5), QString("04000"));
    QCOMPARE(lines.at(1).mid(83, 6), QString("011220"));
    if (baud > 0) {
        QTRY_COMPARE_WITH_TIMEOUT(FWritten.size(), 2, 5000);
        QCOMPARE(FWritten.at(0), BuildFrame("0T").toLatin1() + "\r\n");
        QCOMPARE(FWritten.at(1), lines.at(1).toLatin1() + "\r\n");
    } else {
        QVERIFY(FWritten.isEmpty());
    }
}

void TestKmxBus::AcknowledgesRelease()
{
    FBus->AddController('2', kgKmx3);
    TKmxPoint p;
    p.State = 1;
    p.Order = "   10090988";
    p.Position = "0002";
    FBus->SetPoint('2', 2, p);
    Send("2F   1009098810002");
    const QStringList lines = ReadLines(2);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1), BuildFrame("2f   100909881"));
    QCOMPARE(FBus->Controller('2')->Points[1].State, 2);
    QCOMPARE(FBus->Received(), QStringList { "2F   1009098810002" });
}

void TestKmxBus::SilentAndUnknownAddressesDoNotAnswer()
{
    FBus->AddController('5', kgKmx2).Online = false;
    Send("5T");
    Send("6T");
    const QStringList lines = ReadLines(3);
    QCOMPARE(lines, (QStringList { BuildFrame("5T"), BuildFrame("6T") }));
}

void TestKmxBus::RunningClockDatesTheStatusAnswer()
{
    // The demonstration's controllers report the time of each answer, so
    // their records count as today's; KMX II and KMX III alike.
    FBus->SetClock([] { return QDateTime(QDate(2026, 12, 13), QTime(9, 41, 30)); });
    FBus->AddController('0', kgKmx2);
    FBus->AddController('1', kgKmx3);
    Send("0T");
    QStringList lines = ReadLines(2);
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines.at(1).mid(83, 10), QString("1312260941"));
    Send("1T");
    lines = ReadLines(2);
    QCOMPARE(lines.size(), 2);
    // No record: "i" + count 0 + date + time.
    QCOMPARE(lines.at(1).mid(2, 12), QString("i01312260941"));
}

void TestKmxBus::ReportsWrongFrames_data()
{
    // Check digits worked out by hand: ">0T<" sums to 254 (FE), ">2f   100909881<"
    // to 838 (46); the bus must not share the master's codec to judge them.
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("valid");
    QTest::newRow("poll") << QByteArray(">0T<FE") << true;
    QTest::newRow("lower-case digits") << QByteArray(">0T<fe") << true;
    QTest::newRow("acknowledgement") << QByteArray(">2f   100909881<46") << true;
    QTest::newRow("digits one off") << QByteArray(">0T<FF") << false;
    QTest::newRow("sum without the brackets") << QByteArray(">0T<84") << false;
    QTest::newRow("no check digits") << QByteArray(">0T<") << false;
    QTest::newRow("no frame") << QByteArray("0T") << false;
}

void TestKmxBus::ReportsWrongFrames()
{
    QFETCH(QByteArray, line);
    QFETCH(bool, valid);
    QCOMPARE(TKmxBus::FrameValid(QString::fromLatin1(line)), valid);
    QCOMPARE(TKmxBus::Frame("0T"), QString(">0T<FE"));
    FBus->SetEcho(false);
    QSignalSpy bad(FBus, &TKmxBus::BadFrameReceived);
    FPort->write(line + "\r\n");
    if (valid) {
        QTRY_COMPARE_WITH_TIMEOUT(FBus->Received().size(), 1, 5000);
        QVERIFY(FBus->BadFrames().isEmpty());
    } else {
        QVERIFY(bad.wait(5000));
        QCOMPARE(FBus->BadFrames(), QStringList { QString::fromLatin1(line) });
        QVERIFY(FBus->Received().isEmpty());
    }
}

QTEST_GUILESS_MAIN(TestKmxBus)
#include "tst_KmxBus.moc"
