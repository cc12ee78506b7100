// LAN unit link: UDP release requests answered by TCP telegram 9, all on
// the loopback network. The same load client measures the hub and a minimal C
// responder (recvfrom, connect, write, close) in the same run. Two loads:
// a flood from one address, and a workshop of many units on many addresses
// (127.0.0.2 and up, all loopback), each unit waiting for its answer before it
// asks again. Nothing is sent outside 127.0.0.0/8; every loop ends after its
// request count or its deadline.
#include <arpa/inet.h>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <QUdpSocket>

#include "BenchCommon.h"
#include "BenchEnv.h"
#include "Database.h"
#include "IniFile.h"
#include "NetworkUnits.h"
#include "OrderList.h"
#include "OrderListLookup.h"
#include "ReleaseDecision.h"
#include "TelegramOutbox.h"
#include "TelegramSender.h"
#include "UnitLink.h"
#include "UnitPacket.h"

using namespace Bench;

namespace {

constexpr int UNITS = 20;
// The workshop load: units spread over addresses 127.0.0.2 and up.
constexpr int WORKSHOP_UNITS = 200;
constexpr int WORKSHOP_ADDRESSES = 50;
// A unit that got no answer within this time counts the request as lost and
// asks again.
constexpr double WORKSHOP_ANSWER_TIMEOUT_US = 2e6;

sockaddr_in Loopback(quint16 port, int host)
{
    sockaddr_in a {};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK - 1 + static_cast<quint32>(host)); // 127.0.0.<host>
    return a;
}

sockaddr_in Loopback(quint16 port) { return Loopback(port, 1); }

// A port free for UDP and TCP on 127.0.0.1.
quint16 FreePort()
{
    for (int attempt = 0; attempt < 50; ++attempt) {
        QTcpServer tcp;
        if (!tcp.listen(QHostAddress::LocalHost, 0))
            continue;
        QUdpSocket udp;
        if (udp.bind(QHostAddress::LocalHost, tcp.serverPort()))
            return tcp.serverPort();
    }
    return 0;
}

// Receives the telegrams: accepts on 127.0.0.1, reads one line per
// connection and notes when the order number of each telegram arrived.
class TTelegramSink
{
public:
    // Listens on 127.0.0.1 and on the addresses of the workshop's units.
    bool Listen(quint16 port)
    {
        for (int host = 1; host <= 1 + WORKSHOP_ADDRESSES; ++host) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
            if (fd < 0)
                return false;
            FListen.push_back(fd);
            const int one = 1;
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
            const sockaddr_in a = Loopback(port, host);
            if (::bind(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) != 0 || ::listen(fd, 1024) != 0)
                return false;
        }
        return true;
    }
    ~TTelegramSink()
    {
        Stop();
        for (const int fd : FListen)
            ::close(fd);
    }
    void Start()
    {
        FStop = false;
        FThread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
    }
    // Arrival times (steady clock, us) by order number.
    std::map<std::string, double> Take()
    {
        std::lock_guard lock(FMutex);
        std::map<std::string, double> result;
        result.swap(FArrivals);
        return result;
    }
    size_t Count()
    {
        std::lock_guard lock(FMutex);
        return FArrivals.size();
    }
    // When the telegram for the order arrived (us), or 0.
    double ArrivalOf(const std::string &order)
    {
        std::lock_guard lock(FMutex);
        const auto it = FArrivals.find(order);
        return it == FArrivals.end() ? 0.0 : it->second;
    }

private:
    void Run()
    {
        std::map<int, std::string> open;
        // Ends when told to; each pass waits at most 20 ms.
        while (!FStop) {
            std::vector<pollfd> fds;
            for (const int fd : FListen)
                fds.push_back({ fd, POLLIN, 0 });
            for (const auto &[fd, buffer] : open)
                fds.push_back({ fd, POLLIN, 0 });
            if (::poll(fds.data(), fds.size(), 20) <= 0)
                continue;
            for (size_t l = 0; l < FListen.size(); ++l) {
                if (!(fds[l].revents & POLLIN))
                    continue;
                for (int n = 0; n < 256; ++n) {
                    const int fd = ::accept4(FListen[l], nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
                    if (fd < 0)
                        break;
                    open[fd];
                }
            }
            for (size_t i = FListen.size(); i < fds.size(); ++i) {
                if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                char chunk[512];
                const ssize_t got = ::read(fds[i].fd, chunk, sizeof chunk);
                std::string &buffer = open[fds[i].fd];
                if (got > 0)
                    buffer.append(chunk, static_cast<size_t>(got));
                const size_t end = buffer.find('\n');
                if (end != std::string::npos || got <= 0) {
                    if (end != std::string::npos)
                        Note(buffer.substr(0, end));
                    ::close(fds[i].fd);
                    open.erase(fds[i].fd);
                }
            }
        }
        for (const auto &[fd, buffer] : open)
            ::close(fd);
    }
    // "9 <server> <unit> <status> <order> <position> <crc>"
    void Note(const std::string &line)
    {
        const double now = std::chrono::duration<double, std::micro>(TClock::now().time_since_epoch()).count();
        std::vector<std::string> tokens;
        size_t start = 0;
        while (start < line.size() && tokens.size() < 6) {
            const size_t space = line.find(' ', start);
            tokens.push_back(line.substr(start, space == std::string::npos ? std::string::npos : space - start));
            if (space == std::string::npos)
                break;
            start = space + 1;
        }
        if (tokens.size() < 6 || tokens[0] != "9")
            return;
        std::lock_guard lock(FMutex);
        FArrivals.emplace(tokens[4], now);
    }

    std::vector<int> FListen;
    std::atomic<bool> FStop { false };
    std::thread FThread;
    std::mutex FMutex;
    std::map<std::string, double> FArrivals;
};

// The minimal responder of the baseline: answers each request datagram with
// a telegram 9 over a fresh TCP connection, nothing else.
class TCResponder
{
public:
    bool Bind(quint16 udpPort, quint16 tcpPort)
    {
        FTcpPort = tcpPort;
        FSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in a = Loopback(udpPort);
        return FSocket >= 0 && ::bind(FSocket, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0;
    }
    void Start()
    {
        FStop = false;
        FThread = std::thread([this] { Run(); });
    }
    void Stop()
    {
        FStop = true;
        if (FThread.joinable())
            FThread.join();
        if (FSocket >= 0)
            ::close(FSocket);
        FSocket = -1;
    }
    ~TCResponder() { Stop(); }

private:
    void Run()
    {
        while (!FStop) {
            pollfd p { FSocket, POLLIN, 0 };
            if (::poll(&p, 1, 20) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = ::recv(FSocket, buffer, sizeof buffer - 1, 0);
            if (got <= 0)
                continue;
            buffer[got] = 0;
            // "KMXNG 2 3 <unit> <status> <order> <position> ..."
            char unit[32] = {}, order[32] = {};
            int type = 0, kind = 0, status = 0, position = 0;
            if (std::sscanf(buffer, "KMXNG %d %d %31s %d %31s %d", &type, &kind, unit, &status, order, &position) != 6)
                continue;
            char line[160];
            const int n = std::snprintf(line, sizeof line, "9 127.0.0.1 %s 2 %s %d 0000\r\n", unit, order, position);
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in a = Loopback(FTcpPort);
            if (fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr *>(&a), sizeof a) == 0)
                (void)!::write(fd, line, static_cast<size_t>(n));
            if (fd >= 0)
                ::close(fd);
        }
    }

    int FSocket = -1;
    quint16 FTcpPort = 0;
    std::atomic<bool> FStop { false };
    std::thread FThread;
};

// Runs the event loop (sleeping while there is nothing to do) until done()
// or the limit; the condition is looked at every 5 ms.
void RunLoopUntil(const std::function<bool()> &done, int limitMs)
{
    QEventLoop loop;
    QTimer check;
    QElapsedTimer clock;
    clock.start();
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() >= limitMs)
            loop.quit();
    });
    check.start(5);
    loop.exec();
}

struct TLoadFigures
{
    int Sent = 0;
    int Answered = 0;
    double MedianUs = 0, P99Us = 0, P999Us = 0;
    // CPU time of the thread that measured (the hub's event loop) per request.
    double CpuPerRequestUs = 0;
};

// Sends the valid requests at their rate (and junk datagrams in between when
// junkRate > 0) to 127.0.0.1:udpPort; waits for the telegrams while the hub's
// event loop runs (runLoop) or the C responder's thread works.
TLoadFigures RunLoad(
    quint16 udpPort, TTelegramSink &sink, int rate, double seconds, int junkRate, int &serial, bool runLoop)
{
    const int count = static_cast<int>(rate * seconds);
    std::vector<QByteArray> requests;
    std::vector<std::string> orders;
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy"));
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("hhmmss"));
    for (int i = 0; i < count; ++i) {
        const QString order = QString::number(70000000 + ++serial);
        orders.push_back(order.toStdString());
        requests.push_back(SealUnitPacket(QStringLiteral("KMXNG 2 3 %1 0 %2 1 2000 1 %3 %4")
                                              .arg(QString::number(4711000 + serial % UNITS), order, date, time))
                               .toLatin1());
    }
    // Junk: right signature, wrong check digits, and plain noise.
    const QByteArray junkA = "KMXNG 2 3 4711000 0 12345 1 2000 1 010101 101010 0000";
    const QByteArray junkB = QByteArray(200, '\x7f');
    sink.Take();
    const double cpuStart = ThreadCpuMicros();
    std::vector<double> sentAt(static_cast<size_t>(count), 0.0);
    std::atomic<bool> sending { true };
    std::thread sender([&] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in to = Loopback(udpPort);
        const auto start = TClock::now();
        const double total = seconds * 1e6;
        long long junkSent = 0;
        int next = 0;
        // Bounded by the request count and the time slots of the run.
        while (next < count) {
            const double now = MicrosSince(start);
            const int due = std::min(count, static_cast<int>(now * rate / 1e6) + 1);
            for (; next < due; ++next) {
                sentAt[static_cast<size_t>(next)] =
                    std::chrono::duration<double, std::micro>(TClock::now().time_since_epoch()).count();
                ::sendto(fd, requests[static_cast<size_t>(next)].constData(),
                    static_cast<size_t>(requests[static_cast<size_t>(next)].size()), 0,
                    reinterpret_cast<const sockaddr *>(&to), sizeof to);
            }
            const long long junkDue = junkRate > 0 ? static_cast<long long>(std::min(now, total) * junkRate / 1e6) : 0;
            for (; junkSent < junkDue; ++junkSent) {
                const QByteArray &junk = junkSent % 2 ? junkA : junkB;
                ::sendto(fd, junk.constData(), static_cast<size_t>(junk.size()), 0,
                    reinterpret_cast<const sockaddr *>(&to), sizeof to);
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ::close(fd);
        sending = false;
    });
    // Bounded wait: the run time plus five seconds for the last telegrams.
    QElapsedTimer deadline;
    deadline.start();
    const qint64 limitMs = static_cast<qint64>(seconds * 1000) + 5000;
    const auto finished = [&] { return !sending && sink.Count() >= static_cast<size_t>(count); };
    if (runLoop) {
        RunLoopUntil(finished, static_cast<int>(limitMs));
    } else {
        while (deadline.elapsed() < limitMs && !finished())
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    sender.join();
    // Let the hub close what it still holds (the 75 ms linger), bounded.
    if (runLoop)
        RunLoopUntil([] { return false; }, 300);
    const std::map<std::string, double> arrivals = sink.Take();
    TLoadFigures f;
    f.Sent = count;
    f.CpuPerRequestUs = (ThreadCpuMicros() - cpuStart) / std::max(1, count);
    std::vector<double> latency;
    for (int i = 0; i < count; ++i) {
        const auto it = arrivals.find(orders[static_cast<size_t>(i)]);
        if (it != arrivals.end())
            latency.push_back(it->second - sentAt[static_cast<size_t>(i)]);
    }
    f.Answered = static_cast<int>(latency.size());
    f.MedianUs = Median(latency);
    f.P99Us = Percentile(latency, 99);
    f.P999Us = Percentile(latency, 99.9);
    return f;
}

// The workshop: WORKSHOP_UNITS units on WORKSHOP_ADDRESSES addresses ask at
// `rate` requests/s in all, each unit asking only when its last answer came
// (or WORKSHOP_ANSWER_TIMEOUT_US passed: that request counts as lost). Runs
// the hub's event loop meanwhile; the sender is its own thread.
TLoadFigures RunWorkshop(quint16 udpPort, TTelegramSink &sink, int rate, double seconds, int &serial)
{
    struct TUnit
    {
        QString Serial;
        int Socket = -1;
        std::string Order; // waiting for this one's answer; empty when idle
        double AskedAt = 0;
        double NextAt = 0;
    };
    std::vector<TUnit> units(WORKSHOP_UNITS);
    const double spacingUs = 1e6 * WORKSHOP_UNITS / rate; // how often one unit asks
    for (int u = 0; u < WORKSHOP_UNITS; ++u) {
        TUnit &unit = units[static_cast<size_t>(u)];
        unit.Serial = QString::number(4800000 + u);
        unit.Socket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        const sockaddr_in from = Loopback(0, 2 + u % WORKSHOP_ADDRESSES);
        if (unit.Socket < 0 || ::bind(unit.Socket, reinterpret_cast<const sockaddr *>(&from), sizeof from) != 0) {
            std::fprintf(stderr, "cannot bind a unit to 127.0.0.%d\n", 2 + u % WORKSHOP_ADDRESSES);
            return {};
        }
        unit.NextAt = spacingUs * u / WORKSHOP_UNITS; // spread the first requests over one spacing
    }
    const QString date = QDateTime::currentDateTime().toString(QStringLiteral("ddMMyy"));
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("hhmmss"));
    const sockaddr_in to = Loopback(udpPort);
    sink.Take();
    std::vector<double> latency;
    std::atomic<int> sent { 0 };
    std::atomic<bool> sending { true };
    const double cpuStart = ThreadCpuMicros();
    std::thread sender([&] {
        const auto start = TClock::now();
        const double total = seconds * 1e6;
        const auto epochUs = [] {
            return std::chrono::duration<double, std::micro>(TClock::now().time_since_epoch()).count();
        };
        // Bounded by the run time plus the answer timeout of the last requests.
        while (MicrosSince(start) < total + WORKSHOP_ANSWER_TIMEOUT_US) {
            const double now = MicrosSince(start);
            bool waiting = false;
            for (TUnit &unit : units) {
                if (!unit.Order.empty()) {
                    const double arrived = sink.ArrivalOf(unit.Order);
                    if (arrived > 0) {
                        latency.push_back(arrived - unit.AskedAt);
                        unit.Order.clear();
                    } else if (epochUs() - unit.AskedAt > WORKSHOP_ANSWER_TIMEOUT_US) {
                        unit.Order.clear(); // lost: sent but never answered

                    } else {
                        waiting = true;
                        continue;
                    }
                }
                if (now >= total || now < unit.NextAt)
                    continue;
                const QString order = QString::number(70000000 + ++serial);
                const QByteArray request = SealUnitPacket(
                    QStringLiteral("KMXNG 2 3 %1 0 %2 1 2000 1 %3 %4").arg(unit.Serial, order, date, time))
                                               .toLatin1();
                unit.Order = order.toStdString();
                unit.AskedAt = epochUs();
                unit.NextAt = std::max(unit.NextAt + spacingUs, now);
                ::sendto(unit.Socket, request.constData(), static_cast<size_t>(request.size()), 0,
                    reinterpret_cast<const sockaddr *>(&to), sizeof to);
                ++sent;
                waiting = true;
            }
            if (now >= total && !waiting)
                break;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        sending = false;
    });
    RunLoopUntil([&] { return !sending; }, static_cast<int>(seconds * 1000 + WORKSHOP_ANSWER_TIMEOUT_US / 1000) + 5000);
    sender.join();
    RunLoopUntil([] { return false; }, 300);
    for (TUnit &unit : units)
        ::close(unit.Socket);
    TLoadFigures f;
    f.Sent = sent;
    f.Answered = static_cast<int>(latency.size());
    f.CpuPerRequestUs = (ThreadCpuMicros() - cpuStart) / std::max(1, f.Sent);
    f.MedianUs = Median(latency);
    f.P99Us = Percentile(latency, 99);
    f.P999Us = Percentile(latency, 99.9);
    return f;
}

void Print(const char *name, const TLoadFigures &f)
{
    std::printf("INFO  %-24s sent %6d answered %6d  median %8.1f us  p99 %9.1f us  p99.9 %9.1f us  event-loop CPU "
                "%.1f us/request\n",
        name, f.Sent, f.Answered, f.MedianUs, f.P99Us, f.P999Us, f.CpuPerRequestUs);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString work = WorkFolder(argc, argv);
    const quint16 port = FreePort();
    const quint16 baselinePort = FreePort();
    if (port == 0 || baselinePort == 0 || port == baselinePort) {
        std::fprintf(stderr, "no free port on 127.0.0.1\n");
        return 1;
    }
    TBenchEnv env(work + QStringLiteral("/units"));
    const TIniFile ini = env.Context().Ini();
    ini.WriteString(QStringLiteral("NETWORK"), QStringLiteral("UDP"), QString::number(port));
    // The alive packet goes to 127.0.0.1 only.
    ini.WriteString(QStringLiteral("NETWORK"), QStringLiteral("Broadcast"), QStringLiteral("127.0.0.1"));

    // Half of the requests name an order on the list (released), half not.
    TOrderList orders;
    orders.SetFormat(ofStandard);
    orders.BeginUpdate();
    for (int i = 0; i < 200000; i += 2)
        orders.MergeLine(QStringLiteral("010000%1000111%2")
                             .arg(70000000 + i, 11, 10, QLatin1Char('0'))
                             .arg(5000, 7, 10, QLatin1Char('0')),
            QStringLiteral("0000"));
    orders.EndUpdate();
    TOrderListLookup lookup(orders);
    TReleaseDecision decision;
    decision.SetSoftware(pFile);
    decision.SetOrderLookup(&lookup);

    TDatabase module(env.Context());
    TNetworkUnits units(env.Context(), module.ConnectionName());
    units.Link().SetBindAddress(QHostAddress::LocalHost);
    units.ReadConfiguration();
    units.SetSoftware(pFile);
    units.SetReleaseDecision(&decision);
    units.SetOrderLookup(&lookup);
    TTelegramSink sink;
    if (!sink.Listen(port)) {
        std::fprintf(stderr, "cannot listen on 127.0.0.1:%u\n", port);
        return 1;
    }
    sink.Start();
    units.SetUdpActive(true);
    RunLoopUntil([&units] { return !units.Link().ServerIP().isEmpty(); }, 5000);
    if (units.Link().ServerIP().isEmpty()) {
        std::fprintf(stderr, "the hub did not learn its address\n");
        return 1;
    }

    TCResponder responder;
    if (!responder.Bind(baselinePort, port)) {
        std::fprintf(stderr, "cannot bind the baseline responder\n");
        return 1;
    }
    responder.Start();
    int serial = 0;
    RunLoad(baselinePort, sink, 500, 0.5, 0, serial, false); // warm-up
    const TLoadFigures base1k = RunLoad(baselinePort, sink, 1000, 5.0, 0, serial, false);
    responder.Stop();
    Print("C responder 1000/s", base1k);

    RunLoad(port, sink, 500, 0.5, 0, serial, true); // warm-up
    const TLoadFigures hub1k = RunLoad(port, sink, 1000, 5.0, 0, serial, true);
    Print("hub 1000/s", hub1k);
    const TLoadFigures hub5k = RunLoad(port, sink, 5000, 3.0, 0, serial, true);
    Print("hub 5000/s", hub5k);
    const TLoadFigures junk = RunLoad(port, sink, 100, 3.0, 50000, serial, true);
    Print("hub 100/s + 50k junk/s", junk);
    const int droppedBefore = units.Sender().Dropped();
    // Warm-up: each unit is registered once, when it first asks.
    RunWorkshop(port, sink, 400, 1.0, serial);
    const TLoadFigures shop1k = RunWorkshop(port, sink, 1000, 5.0, serial);
    Print("workshop 1000/s", shop1k);
    const TLoadFigures shop5k = RunWorkshop(port, sink, 5000, 3.0, serial);
    Print("workshop 5000/s", shop5k);
    // The per-address limit of waiting answers is robustness against a unit
    // that never accepts; it should give up nothing for units that do.
    std::printf("INFO  answers given up by the sender's limits (per address %d, in all %d, open %d): %d in the "
                "floods and the junk run, %d in the workshop runs\n",
        TTelegramSender::MAX_CONNECTING_PER_ADDRESS, TTelegramSender::MAX_CONNECTING, TTelegramSender::MAX_OPEN,
        droppedBefore, units.Sender().Dropped() - droppedBefore);
    std::printf("INFO  hub datagrams read %llu, accepted %llu\n",
        static_cast<unsigned long long>(units.Link().DatagramCount()),
        static_cast<unsigned long long>(units.Link().AcceptedCount()));
    sink.Stop();

    Report(QStringLiteral("B6"), QStringLiteral("lost requests at 1000/s and 5000/s, one address"),
        (hub1k.Sent - hub1k.Answered) + (hub5k.Sent - hub5k.Answered), QString(), 0);
    Report(QStringLiteral("B6"),
        QStringLiteral("lost requests at 1000/s and 5000/s, %1 units on %2 addresses")
            .arg(WORKSHOP_UNITS)
            .arg(WORKSHOP_ADDRESSES),
        (shop1k.Sent - shop1k.Answered) + (shop5k.Sent - shop5k.Answered), QString(), 0);
    Report(QStringLiteral("B6"), QStringLiteral("event-loop CPU per request, workshop 5000/s"), shop5k.CpuPerRequestUs,
        QStringLiteral("us"), 60.0);
    Report(
        QStringLiteral("B6"), QStringLiteral("workshop 5000/s p99"), shop5k.P99Us / 1000.0, QStringLiteral("ms"), 10.0);
    Report(QStringLiteral("B6"), QStringLiteral("1000/s p99"), hub1k.P99Us / 1000.0, QStringLiteral("ms"), 2.0);
    Report(QStringLiteral("B6"), QStringLiteral("1000/s p99.9"), hub1k.P999Us / 1000.0, QStringLiteral("ms"), 10.0);
    Report(QStringLiteral("B6"), QStringLiteral("5000/s p99"), hub5k.P99Us / 1000.0, QStringLiteral("ms"), 10.0);
    Report(QStringLiteral("B6"), QStringLiteral("median / C responder median at 1000/s"),
        base1k.MedianUs > 0 ? hub1k.MedianUs / base1k.MedianUs : 0.0, QStringLiteral("x"), 3.0);
    Report(QStringLiteral("B6b"), QStringLiteral("valid requests lost under 50k junk/s"), junk.Sent - junk.Answered,
        QString(), 0);
    Report(QStringLiteral("B6b"), QStringLiteral("valid request p99 under 50k junk/s"), junk.P99Us / 1000.0,
        QStringLiteral("ms"), 5.0);
    return 0;
}
