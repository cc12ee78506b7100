// Answers to units over TCP when a unit never accepts: the connections that
// wait for it stay few, a newer answer replaces the oldest, and a unit that
// does accept still gets its line.
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QThread>
#include <QTimer>

#include "LineListModel.h"
#include "MonitorOutput.h"
#include "TelegramOutbox.h"
#include "TelegramSender.h"

namespace {

// A listening socket whose connections are never accepted, with the smallest
// backlog: once that is full, the system leaves further connection attempts
// waiting, as an answerless unit on the LAN does.
class TDeafUnit
{
public:
    TDeafUnit()
    {
        FSocket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = 0;
        socklen_t length = sizeof(address);
        if (FSocket < 0 || ::bind(FSocket, reinterpret_cast<sockaddr *>(&address), sizeof(address)) != 0
            || ::listen(FSocket, 0) != 0
            || ::getsockname(FSocket, reinterpret_cast<sockaddr *>(&address), &length) != 0)
            return;
        FPort = ntohs(address.sin_port);
    }
    ~TDeafUnit()
    {
        if (FSocket >= 0)
            ::close(FSocket);
    }
    TDeafUnit(const TDeafUnit &) = delete;
    TDeafUnit &operator=(const TDeafUnit &) = delete;
    quint16 Port() const { return FPort; }

private:
    int FSocket = -1;
    quint16 FPort = 0;
};

} // namespace

class TestTelegramSender : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        FOutput = std::make_unique<TMonitorOutput>();
        FSender = std::make_unique<TTelegramSender>(*FOutput);
        FLog.clear();
        FSender->SetLog([this](const QString &text) { FLog.append(text); });
    }
    void cleanup()
    {
        FSender.reset();
        FOutput.reset();
    }

    void newerAnswerReplacesTheOldestToADeafUnit();
    void waitingConnectionsAreBoundedOverAllUnits();
    void outboxSendsFromItsThreadAndReportsOnTheMainThread();

private:
    std::unique_ptr<TMonitorOutput> FOutput;
    std::unique_ptr<TTelegramSender> FSender;
    QStringList FLog;
};

void TestTelegramSender::newerAnswerReplacesTheOldestToADeafUnit()
{
    TDeafUnit deaf;
    QVERIFY(deaf.Port() != 0);
    QTcpServer live;
    QVERIFY(live.listen(QHostAddress::LocalHost));
    QByteArray received;
    connect(&live, &QTcpServer::newConnection, this, [&] {
        QTcpSocket *socket = live.nextPendingConnection();
        connect(socket, &QTcpSocket::readyRead, this, [&, socket] { received += socket->readAll(); });
    });
    QSignalSpy finished(FSender.get(), &TTelegramSender::Finished);
    // 500 answers a second for 200 ms.
    constexpr int SENT = 100;
    int sent = 0;
    int mostWaiting = 0;
    QTimer requests;
    requests.setInterval(2);
    connect(&requests, &QTimer::timeout, this, [&] {
        FSender->Send(QStringLiteral("127.0.0.1"), deaf.Port(), QStringLiteral("answer %1").arg(sent));
        mostWaiting = std::max(mostWaiting, FSender->Connecting(QStringLiteral("127.0.0.1")));
        if (++sent == SENT)
            requests.stop();
    });
    requests.start();
    QTRY_COMPARE_WITH_TIMEOUT(sent, SENT, 10000);
    QVERIFY(mostWaiting <= TTelegramSender::MAX_CONNECTING_PER_ADDRESS);
    QVERIFY(FSender->Pending() <= TTelegramSender::MAX_CONNECTING_PER_ADDRESS + 2);
    // The newest answers are the ones still waiting; every given-up one was
    // older than all of them.
    QVERIFY(FSender->Dropped() >= SENT - TTelegramSender::MAX_CONNECTING_PER_ADDRESS - 2);
    int newestGivenUp = -1;
    for (const QList<QVariant> &signal : finished)
        if (!signal.at(1).toBool())
            newestGivenUp = std::max(newestGivenUp, signal.at(0).toString().section(QLatin1Char(' '), 1).toInt());
    QVERIFY2(
        newestGivenUp < SENT - TTelegramSender::MAX_CONNECTING_PER_ADDRESS, qPrintable(QString::number(newestGivenUp)));
    QCOMPARE(FLog.size(), 1);
    QVERIFY2(FLog.first().contains(QStringLiteral("does not accept")), qPrintable(FLog.first()));

    // A unit that accepts is answered all the same.
    FSender->Send(QStringLiteral("127.0.0.1"), live.serverPort(), QStringLiteral("to the live unit"));
    QTRY_VERIFY_WITH_TIMEOUT(received.contains("to the live unit\r\n"), 5000);
}

void TestTelegramSender::waitingConnectionsAreBoundedOverAllUnits()
{
    // Addresses of the loopback net: each send waits for its connection at
    // first, whatever the system answers later.
    for (int i = 0; i < 200; ++i) {
        FSender->Send(QStringLiteral("127.0.%1.%2").arg(1 + i / 200).arg(2 + i % 200), 9, QStringLiteral("x"));
        QVERIFY(FSender->Connecting() <= TTelegramSender::MAX_CONNECTING);
    }
    QCOMPARE(FSender->Connecting(), TTelegramSender::MAX_CONNECTING);
    QCOMPARE(FSender->Dropped(), 200 - TTelegramSender::MAX_CONNECTING);
    QCOMPARE(FLog.size(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(FSender->Pending(), 0, 10000);
}

// The hub hands its answers to an outbox whose sender runs on a thread of its
// own: every line still arrives, the monitor and the log still get their lines
// on the main thread, and closing with answers waiting for a deaf unit ends.
void TestTelegramSender::outboxSendsFromItsThreadAndReportsOnTheMainThread()
{
    FOutput->SetDebugMode(true);
    QTcpServer live;
    QVERIFY(live.listen(QHostAddress::LocalHost));
    QStringList received;
    connect(&live, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket *socket = live.nextPendingConnection())
            connect(socket, &QTcpSocket::readyRead, this, [&, socket] {
                while (socket->canReadLine())
                    received.append(QString::fromLatin1(socket->readLine()).trimmed());
            });
    });
    TDeafUnit deaf;
    QVERIFY(deaf.Port() != 0);
    auto outbox = std::make_unique<TTelegramOutbox>(*FOutput);
    QStringList log;
    bool logOnMainThread = true;
    outbox->SetLog([&](const QString &text) {
        logOnMainThread = logOnMainThread && QThread::currentThread() == thread();
        log.append(text);
    });

    constexpr int LINES = 40;
    QStringList expected;
    for (int i = 0; i < LINES; ++i) {
        expected.append(QStringLiteral("9 127.0.0.1 4711 2 %1 1 0000").arg(70000000 + i));
        outbox->Send(QStringLiteral("127.0.0.1"), live.serverPort(), expected.last());
    }
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), LINES, 10000);
    received.sort();
    QCOMPARE(received, expected);
    QTRY_VERIFY_WITH_TIMEOUT(
        FOutput->NetworkModel()->Text().contains(QStringLiteral("[TCP/IP] Send: ") + expected.last()), 5000);

    // A deaf unit: the per-address limit bites, its line reaches the log.
    for (int i = 0; i < TTelegramSender::MAX_CONNECTING_PER_ADDRESS + 3; ++i)
        outbox->Send(QStringLiteral("127.0.0.1"), deaf.Port(), QStringLiteral("unheard %1").arg(i));
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 1, 5000);
    QVERIFY(logOnMainThread);
    QTRY_VERIFY_WITH_TIMEOUT(outbox->Dropped() >= 1, 5000);
    outbox.reset(); // returns with connections still waiting
}

QTEST_GUILESS_MAIN(TestTelegramSender)
#include "tst_TelegramSender.moc"
