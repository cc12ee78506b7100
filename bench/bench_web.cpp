// B11: the web interface beside the bus. The composed hub (as tarvex-hub
// runs it) masters 36 emulated controllers that dispense without pause into
// a 1M-row database, while 50 browsers hold the live stream and read the
// overview every second and one of them downloads the records as CSV. The
// bus's poll ticks must come as punctually as without the web (B7's bound).
// Also measured: the overview's answer time at 1M records and how long a
// point's new state takes from the wire to a browser's live stream.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include "AppContext.h"
#include "AppManager.h"
#include "BenchCommon.h"
#include "DataPaths.h"
#include "Hub.h"
#include "Logger.h"
#include "ReleaseMode.h"
#include "SettingsFacade.h"
#include "WebServer.h"
#include "WorkshopBus.h"

using namespace Bench;

namespace {

// Serial settings shared by the emulated bus and the hub's COM configuration in main; TIMEOUT_MS
// and POLLING_MS are written into the data folder, and POLLING_MS is also handed to the wire
// recorder.
constexpr int BAUD = 19200;
constexpr int TIMEOUT_MS = 100;
constexpr int POLLING_MS = 150;
// Main writes one ONLINE/<n>=0 setting for each address from 1 to this count.
constexpr int CONTROLLERS = 36;
constexpr qint64 LARGE_ROWS = 1'000'000;
constexpr int BROWSERS = 50;
// Browsers whose stream is read for the latency; the others only drain it,
// as a browser does, so the measuring side takes little of the CPU.
constexpr int MEASURING_BROWSERS = 5;
// Each browser's interval between overview requests; browser i starts its timer i * 1000 / 50 ms
// late, so browser 25 begins at 500 ms and the 50 requests spread evenly over each second.
constexpr std::chrono::milliseconds OVERVIEW_EVERY { 1000 };
// WARM_UP runs after dispensing starts and is not measured; half of LOAD_PHASE (20 s) measures
// ticks without browsers, then a full LOAD_PHASE measures them with browsers.
constexpr std::chrono::seconds WARM_UP { 5 };
constexpr std::chrono::seconds LOAD_PHASE { 40 };
const QString PROGRAM_FOLDER = QStringLiteral("/PC Tarvex File 3");
const QString USER = QStringLiteral("bench");
const QString PASSWORD = QStringLiteral("bench password 11");
// Every record the database holds.
const QByteArray CSV_PATH = "/api/records.csv?from=2000-01-01&to=2099-12-31";

// Trims whitespace and strips leading zeros, so " 0042" and "42" give the same key part; a string
// of only zeros becomes empty.
QString DigitsOnly(const QString &order)
{
    QString trimmed = order.trimmed();
    while (trimmed.startsWith(QLatin1Char('0')))
        trimmed.remove(0, 1);
    return trimmed;
}

// When a point's state first went on the wire: the first status answer of
// its controller after the state was set.
class TStateStamps
{
public:
    // Keeps only the newest state per controller address, keyed by its Latin-1 byte: a second
    // state set before the controller's next status answer replaces the first, and only that one
    // gets stamped.
    void PointSet(QChar address, const QString &order, int state)
    {
        std::lock_guard lock(FMutex);
        FPending[address.toLatin1()] = Key(address, order, state);
    }
    // Takes only lines with a '>' followed by two more bytes, the second of them 't'; for a line
    // ending ">At" the address byte is 'A'. That address's pending key moves into FStamps with ns,
    // and emplace keeps the earlier stamp if the same key comes again.
    void LineWritten(const QByteArray &line, qint64 ns)
    {
        const qsizetype gt = line.indexOf('>');
        if (gt < 0 || gt + 2 >= line.size() || line.at(gt + 2) != 't')
            return;
        std::lock_guard lock(FMutex);
        const auto pending = FPending.find(line.at(gt + 1));
        if (pending == FPending.end())
            return;
        FStamps.emplace(pending->second, ns);
        FPending.erase(pending);
    }
    // 0 when unknown.
    qint64 Stamp(const QString &key)
    {
        std::lock_guard lock(FMutex);
        const auto it = FStamps.find(key);
        return it == FStamps.end() ? 0 : it->second;
    }
    // Both the bus side and the browsers build keys here so they match: address 'B', order " 007",
    // state 3 gives "B|7|3".
    static QString Key(QChar address, const QString &order, int state)
    {
        return QString(address) + QLatin1Char('|') + DigitsOnly(order) + QLatin1Char('|') + QString::number(state);
    }

private:
    // Guards both maps: the bus observers write them while the browsers' thread reads stamps
    // through Stamp.
    std::mutex FMutex;
    std::map<char, QString> FPending;
    std::map<QString, qint64> FStamps;
};

// One HTTP/1.1 connection that reads answers with a Content-Length.
struct TPollConnection
{
    // Buffer collects the answer bytes, SentNs is when the request was written, and Waiting stays
    // true from the write until the whole answer is read, so one request at a time is outstanding.
    std::unique_ptr<QTcpSocket> Socket;
    QByteArray Buffer;
    qint64 SentNs = 0;
    bool Waiting = false;
};

// The browsers, on a thread of their own with its own event loop.
class TBrowsers : public QObject
{
public:
    // The stamps are held by reference and must outlive this object.
    TBrowsers(quint16 port, TStateStamps &stamps)
        : FPort(port)
        , FStamps(stamps)
    {
    }

    // On the browsers' thread.
    void Start()
    {
        // Login blocks and runs first, because every later request carries its cookie; on failure
        // nothing is opened and LoggedIn stays false, which main waits on.
        if (!Login())
            return;
        for (int i = 0; i < BROWSERS; ++i) {
            OpenStream(i);
            // Shared so that the readyRead and timer lambdas keep the connection alive; FPolls
            // also holds it until Stop.
            auto poll = std::make_shared<TPollConnection>();
            poll->Socket = std::make_unique<QTcpSocket>();
            poll->Socket->connectToHost(QStringLiteral("127.0.0.1"), FPort);
            QObject::connect(poll->Socket.get(), &QTcpSocket::readyRead, this, [this, poll] { ReadPoll(*poll); });
            FPolls.push_back(poll);
            // Spread over the second, as browsers opened at different times.
            auto *timer = new QTimer(this);
            // The timer is created now but started only after the offset, and the timeout
            // connection is made then as well.
            QTimer::singleShot(
                std::chrono::milliseconds(i * OVERVIEW_EVERY.count() / BROWSERS), this, [this, timer, poll] {
                    timer->start(OVERVIEW_EVERY);
                    QObject::connect(timer, &QTimer::timeout, this, [this, poll] { SendPoll(*poll); });
                });
        }
        StartDownload();
    }
    // On the browsers' thread: what it made goes there too.
    void Stop()
    {
        // FStopped turns SendPoll and FinishDownload into no-ops; qDeleteAll then deletes every
        // QObject parented to this: the timers, the stream sockets and the download socket.
        FStopped = true;
        FPolls.clear();
        qDeleteAll(children());
    }

    // These getters run on the main thread: scalars are atomics, and the vectors are copied under
    // FMutex.
    bool LoggedIn() const { return FLoggedIn; }
    std::vector<double> OverviewMs()
    {
        std::lock_guard lock(FMutex);
        return FOverviewMs;
    }
    std::vector<double> StreamMs()
    {
        std::lock_guard lock(FMutex);
        return FStreamMs;
    }
    int Refused() const { return FRefused; }
    qint64 DownloadBytes() const { return FDownloadBytes; }
    qint64 DownloadLines() const { return FDownloadLines; }
    int DownloadStatus() const { return FDownloadStatus; }
    bool DownloadDone() const { return FDownloadDone; }
    double DownloadSeconds() const { return FDownloadSeconds; }
    int StreamEvents() const { return FEvents; }

private:
    // No Connection header is sent, so HTTP/1.1 keeps the connection open, and each poll socket
    // carries one request after another; the Cookie line appears only after login, and the JSON
    // headers only with a body.
    QByteArray Request(const QByteArray &method, const QByteArray &path, const QByteArray &body = {}) const
    {
        QByteArray request = method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n";
        if (!FCookie.isEmpty())
            request += "Cookie: " + FCookie + "\r\n";
        if (!body.isEmpty())
            request += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n";
        return request + "\r\n" + body;
    }

    // Blocking waits are acceptable here because nothing else has started on the browsers' thread
    // yet.
    bool Login()
    {
        QTcpSocket socket;
        socket.connectToHost(QStringLiteral("127.0.0.1"), FPort);
        if (!socket.waitForConnected(5000))
            return false;
        const QByteArray body =
            QJsonDocument(QJsonObject { { QStringLiteral("user"), USER }, { QStringLiteral("password"), PASSWORD } })
                .toJson(QJsonDocument::Compact);
        socket.write(Request("POST", "/api/session", body));
        QByteArray answer;
        // Bounded: the password check takes a fraction of a second.
        for (int i = 0; i < 100 && !answer.contains("\r\n\r\n{"); ++i) {
            socket.waitForReadyRead(100);
            answer += socket.readAll();
        }
        const qsizetype at = answer.indexOf("tvx_session=");
        if (!answer.startsWith("HTTP/1.1 200") || at < 0)
            return false;
        // Keeps "tvx_session=<value>" up to the next ';', ready to use as a Cookie header.
        FCookie = answer.mid(at, answer.indexOf(';', at) - at);
        FLoggedIn = true;
        return true;
    }

    // Per-stream state sits in shared_ptrs captured by the lambda, since each socket has its own
    // buffer, seen set and first-event flag.
    void OpenStream(int index)
    {
        auto *socket = new QTcpSocket(this);
        FStreams.push_back(socket);
        auto buffer = std::make_shared<QByteArray>();
        auto seen = std::make_shared<std::map<QString, bool>>();
        auto first = std::make_shared<bool>(true);
        // Only the first five browsers parse events; the rest read and discard, keeping the socket
        // drained.
        const bool measuring = index < MEASURING_BROWSERS;
        QObject::connect(
            socket, &QTcpSocket::connected, this, [this, socket] { socket->write(Request("GET", "/api/events")); });
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer, seen, first, measuring] {
            const QByteArray data = socket->readAll();
            if (!measuring)
                return;
            // Taken once per read, before parsing, so every event in one read shares an arrival
            // time and JSON parsing is not counted.
            const qint64 now = NowNs();
            *buffer += data;
            // Events are split on a blank line, and the buffer keeps any trailing partial event
            // for the next read.
            for (qsizetype end = buffer->indexOf("\n\n"); end >= 0; end = buffer->indexOf("\n\n")) {
                const QByteArray event = buffer->left(end);
                buffer->remove(0, end + 2);
                // Only overview events count, and only they clear first, since other events skip
                // ahead with continue.
                if (!event.contains("event: overview"))
                    continue;
                ++FEvents;
                const qsizetype data = event.indexOf("data: ");
                // The stream's first event is the state as it stands, not a
                // change: what it shows is only marked as seen.
                if (data >= 0)
                    Measure(QJsonDocument::fromJson(event.mid(data + 6)).object(), *first ? 0 : now, *seen);
                *first = false;
            }
        });
        socket->connectToHost(QStringLiteral("127.0.0.1"), FPort);
    }

    // The first time this browser sees a point asking or finished for an
    // order: how long since that state went on the wire.
    void Measure(const QJsonObject &overview, qint64 now, std::map<QString, bool> &seen)
    {
        for (const QJsonValue &controller : overview.value(QStringLiteral("controllers")).toArray()) {
            const QString address = controller.toObject().value(QStringLiteral("address")).toString();
            for (const QJsonValue &point : controller.toObject().value(QStringLiteral("points")).toArray()) {
                const QString phase = point.toObject().value(QStringLiteral("phase")).toString();
                const int state = phase == QLatin1String("asking") ? 1 : phase == QLatin1String("finished") ? 3 : 0;
                if (state == 0 || address.isEmpty())
                    continue;
                const QString key =
                    TStateStamps::Key(address.at(0), point.toObject().value(QStringLiteral("order")).toString(), state);
                // Seen is per browser, so each measuring browser times a given state once, giving
                // up to five samples per change.
                if (seen.count(key))
                    continue;
                seen[key] = true;
                const qint64 stamp = FStamps.Stamp(key);
                // A key with no stamp yet is still marked seen, so it is never timed later; with
                // now at 0 (the first event), keys are only marked.
                if (now > 0 && stamp > 0) {
                    std::lock_guard lock(FMutex);
                    FStreamMs.push_back((now - stamp) / 1e6);
                }
            }
        }
    }

    void SendPoll(TPollConnection &poll)
    {
        // A poll still waiting for its answer skips this tick, so a slow server sees fewer
        // requests rather than a queue.
        if (FStopped || poll.Waiting || poll.Socket->state() != QAbstractSocket::ConnectedState)
            return;
        poll.Waiting = true;
        poll.Buffer.clear();
        poll.SentNs = NowNs();
        poll.Socket->write(Request("GET", "/api/overview"));
    }

    // The time runs from the write until the whole body has arrived, so it includes transfer as
    // well as the server's work.
    void ReadPoll(TPollConnection &poll)
    {
        poll.Buffer += poll.Socket->readAll();
        const qsizetype head = poll.Buffer.indexOf("\r\n\r\n");
        if (!poll.Waiting || head < 0)
            return;
        // Content-Length is searched case-insensitively, and only a match inside the headers
        // counts.
        const qsizetype at = poll.Buffer.toLower().indexOf("content-length:");
        if (at < 0 || at > head)
            return;
        // The value starts after the 15 characters of "content-length:"; with the headers ending
        // at 100 and a length of 2000, the answer is complete at 2104 bytes.
        const qint64 length =
            poll.Buffer.mid(at + 15, poll.Buffer.indexOf("\r\n", at) - at - 15).trimmed().toLongLong();
        if (poll.Buffer.size() < head + 4 + length)
            return;
        const double ms = (NowNs() - poll.SentNs) / 1e6;
        // Non-200 answers are counted but not timed, so refusals don't skew the overview times.
        if (!poll.Buffer.startsWith("HTTP/1.1 200"))
            ++FRefused;
        else {
            std::lock_guard lock(FMutex);
            FOverviewMs.push_back(ms);
        }
        poll.Waiting = false;
        poll.Buffer.clear();
    }

    void StartDownload()
    {
        // The clock starts before connecting, so the measured time includes the connection and the
        // query.
        FDownload = new QTcpSocket(this);
        FDownloadClock.start();
        QObject::connect(
            FDownload, &QTcpSocket::connected, this, [this] { FDownload->write(Request("GET", CSV_PATH)); });
        QObject::connect(FDownload, &QTcpSocket::readyRead, this, [this] {
            const QByteArray data = FDownload->readAll();
            if (FDownloadStatus == 0 && data.startsWith("HTTP/1.1 "))
                FDownloadStatus = data.mid(9, 3).toInt();
            FDownloadBytes += data.size();
            // Both counts include the header and chunk-size lines as well as the CSV rows.
            FDownloadLines += data.count('\n');
            // The end of a chunked answer.
            if (data.endsWith("\r\n0\r\n\r\n") || data == "0\r\n\r\n")
                FinishDownload();
        });
        QObject::connect(FDownload, &QTcpSocket::disconnected, this, [this] { FinishDownload(); });
        FDownload->connectToHost(QStringLiteral("127.0.0.1"), FPort);
    }
    void FinishDownload()
    {
        // Whichever comes first, the end marker or the disconnect, sets the time; after Stop
        // nothing is recorded, and main then reports the download as still running.
        if (FDownloadDone || FStopped)
            return;
        FDownloadDone = true;
        FDownloadSeconds = FDownloadClock.nsecsElapsed() / 1e9;
    }

    const quint16 FPort;
    TStateStamps &FStamps;
    QByteArray FCookie;
    // Atomics because main reads these while the browsers' thread writes them.
    std::atomic<bool> FLoggedIn { false };
    std::atomic<bool> FStopped { false };
    std::vector<QTcpSocket *> FStreams;
    std::vector<std::shared_ptr<TPollConnection>> FPolls;
    QTcpSocket *FDownload = nullptr;
    QElapsedTimer FDownloadClock;
    std::atomic<qint64> FDownloadBytes { 0 };
    std::atomic<qint64> FDownloadLines { 0 };
    std::atomic<int> FDownloadStatus { 0 };
    std::atomic<bool> FDownloadDone { false };
    std::atomic<double> FDownloadSeconds { 0 };
    std::atomic<int> FRefused { 0 };
    std::atomic<int> FEvents { 0 };
    std::mutex FMutex;
    std::vector<double> FOverviewMs;
    std::vector<double> FStreamMs;
};

// Input is written to the child's stdin and the channel is closed, so a prompt reading one line
// then sees end of input. The child gets 10 s to start and 60 s to finish, and succeeds only on a
// normal exit with code 0; on failure its stderr is printed.
bool RunSetup(const QStringList &arguments, const QByteArray &input = {})
{
    QProcess setup;
    setup.start(QStringLiteral(BENCH_BIN_DIR "/tarvex-setup"), arguments);
    if (!setup.waitForStarted(10000))
        return false;
    setup.write(input);
    setup.closeWriteChannel();
    const bool ok = setup.waitForFinished(60000) && setup.exitStatus() == QProcess::NormalExit && setup.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "tarvex-setup: %s\n", setup.readAllStandardError().constData());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString work = WorkFolder(argc, argv);
    QString error;
    // The source database is named by its row count, here dispensing-1000000.db.
    const QString source = work + QStringLiteral("/dispensing-%1.db").arg(LARGE_ROWS);
    if (!EnsureDispensingDatabase(source, LARGE_ROWS, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    TWireRecorder recorder(POLLING_MS);
    TStateStamps stamps;
    TWorkshopBus bus(recorder, CONTROLLERS, BAUD);
    // The state observer and the line observer together give each point state the time its
    // controller first answered with it on the wire.
    bus.SetPointObserver(
        [&stamps](QChar address, const QString &order, int state) { stamps.PointSet(address, order, state); });
    bus.SetLineObserver([&stamps](const QByteArray &line, qint64 ns) { stamps.LineWritten(line, ns); });
    if (!bus.Open()) {
        std::fprintf(stderr, "cannot open the pseudo-terminal\n");
        return 1;
    }

    // A data folder as the installation lays it out, with the large
    // database, the bus and the web interface configured as a user would.
    const QString root = work + QStringLiteral("/web");
    // Removes the previous run's folder so that setup starts from nothing.
    QDir(root).removeRecursively();
    const QString data = root + PROGRAM_FOLDER;
    QStringList setup { QStringLiteral("--data-folder"), data };
    // WEB/Port=0 leaves the port to the server; the browsers later read the actual one from
    // web.Port().
    for (const QString &value :
        { QStringLiteral("WEB/Enabled=1"), QStringLiteral("WEB/Address=127.0.0.1"), QStringLiteral("WEB/Port=0"),
            QStringLiteral("COM/Connect=1"), QStringLiteral("COM/Port=") + bus.SlavePath(),
            QStringLiteral("COM/Baudrate=%1").arg(BAUD), QStringLiteral("COM/Timeout=%1").arg(TIMEOUT_MS),
            QStringLiteral("COM/Polling=%1").arg(POLLING_MS), QStringLiteral("NETWORK/Broadcast=127.0.0.1") })
        setup << QStringLiteral("--set") << value;
    for (int a = 1; a <= CONTROLLERS; ++a)
        setup << QStringLiteral("--set") << QStringLiteral("ONLINE/%1=0").arg(a);
    // Order matters: settings first, then the database copy, then a viewer user whose password
    // goes in on stdin followed by a newline.
    if (!RunSetup(setup) || !CopyDatabaseTo(source, data + QStringLiteral("/database"), &error)
        || !RunSetup({ QStringLiteral("--data-folder"), data, QStringLiteral("--add-web-user"), USER,
                         QStringLiteral("--role"), QStringLiteral("viewer") },
            PASSWORD.toUtf8() + '\n')) {
        std::fprintf(stderr, "cannot lay out the data folder %s\n", qPrintable(error));
        return 1;
    }
    ::sync();

    qputenv("TARVEX_PROGRAMDATA", root.toUtf8());
    TLogger logger;
    TAppManager manager;
    TAppContext context(logger, manager, TDataPaths::Compute(QCoreApplication::applicationDirPath(), data));
    THub hub(context);
    TWebServer web(hub);
    // Because both objects live on this thread, the connection is direct: Serving can be true
    // right after Start only if Ready was emitted inside it.
    QObject::connect(&hub, &THub::Ready, &web, &TWebServer::Start);
    if (!hub.Start() || !web.Serving()) {
        std::fprintf(stderr, "the hub or its web interface did not start\n");
        return 1;
    }
    // Every order is released, so that the points never stop.
    hub.Settings().SetReleaseMode(rmAllowAll);
    recorder.SetPollingMs(POLLING_MS);

    // Waits up to 60 s for more than two first polls before the controllers start dispensing.
    RunUntil([&] { return recorder.FirstPolls().size() > 2; }, std::chrono::seconds(60));
    bus.StartDispensing();
    RunUntil([] { return false; }, WARM_UP);
    // The same bus without browsers first, then with them.
    recorder.MeasureTicks(true);
    RunUntil([] { return false; }, LOAD_PHASE / 2);
    recorder.MeasureTicks(false);
    const std::vector<double> quiet = recorder.TickLateUs();

    // The browsers get their own thread and event loop, so their sockets are served there and not
    // on the main thread's loop.
    QThread browserThread;
    TBrowsers browsers(web.Port(), stamps);
    browsers.moveToThread(&browserThread);
    browserThread.start();
    // Queued, so that Start runs on the browsers' thread, where its sockets and timers then live.
    QMetaObject::invokeMethod(
        &browsers, [&] { browsers.Start(); }, Qt::QueuedConnection);
    if (!RunUntil([&] { return browsers.LoggedIn(); }, std::chrono::seconds(20))) {
        std::fprintf(stderr, "the browsers could not log in\n");
        return 1;
    }
    recorder.MeasureTicks(true);
    RunUntil([] { return false; }, LOAD_PHASE);
    recorder.MeasureTicks(false);
    // Blocking: Stop deletes the browsers' objects on their own thread, and main waits for this
    // before quitting that thread.
    QMetaObject::invokeMethod(
        &browsers, [&] { browsers.Stop(); }, Qt::BlockingQueuedConnection);
    browserThread.quit();
    browserThread.wait();
    hub.Stop();

    std::vector<double> all = recorder.TickLateUs();
    // The ticks from the browser phase are taken as the entries after the first quiet.size() ones.
    const std::vector<double> loaded(all.begin() + static_cast<std::ptrdiff_t>(quiet.size()), all.end());
    const std::vector<double> overview = browsers.OverviewMs();
    const std::vector<double> stream = browsers.StreamMs();
    // Tick delays are in microseconds, and dividing by 1000 gives milliseconds; empty samples
    // print 0.
    std::printf("INFO  poll ticks: %zu without browsers (late p99 %.2f ms), %zu with %d browsers (late median "
                "%.2f ms, p99 %.2f ms, max %.2f ms)\n",
        quiet.size(), quiet.empty() ? 0.0 : Percentile(quiet, 99) / 1000.0, loaded.size(), BROWSERS,
        Median(loaded) / 1000.0, loaded.empty() ? 0.0 : Percentile(loaded, 99) / 1000.0,
        loaded.empty() ? 0.0 : *std::max_element(loaded.begin(), loaded.end()) / 1000.0);
    std::printf("INFO  overview: %zu answers (median %.1f ms), %d refused; live stream: %d events read by %d "
                "browsers, %zu state changes timed (median %.1f ms)\n",
        overview.size(), Median(overview), browsers.Refused(), browsers.StreamEvents(), MEASURING_BROWSERS,
        stream.size(), Median(stream));
    // An unfinished download shows the phase length as its time.
    std::printf("INFO  CSV download: HTTP %d, %.1f MB, %lld lines in %.1f s%s\n", browsers.DownloadStatus(),
        browsers.DownloadBytes() / 1e6, static_cast<long long>(browsers.DownloadLines()),
        browsers.DownloadDone() ? browsers.DownloadSeconds() : LOAD_PHASE.count() * 1.0,
        browsers.DownloadDone() ? "" : " (still running at the end of the phase)");
    // An empty sample reports 1e9, which exceeds any bound, so a missing measurement cannot pass.
    Report(QStringLiteral("B11"), QStringLiteral("poll tick late p99 with 50 browsers and a CSV download"),
        loaded.empty() ? 1e9 : Percentile(loaded, 99) / 1000.0, QStringLiteral("ms"), 2.0);
    Report(QStringLiteral("B11"), QStringLiteral("overview answer p99 at 1M records"),
        overview.empty() ? 1e9 : Percentile(overview, 99), QStringLiteral("ms"), 50.0);
    Report(QStringLiteral("B11"), QStringLiteral("point state change to live stream p99"),
        stream.empty() ? 1e9 : Percentile(stream, 99), QStringLiteral("ms"), 100.0);
    // Reports 0 for status 200 and 1 otherwise, against a bound of 0.
    Report(QStringLiteral("B11"), QStringLiteral("CSV download answered 200"), browsers.DownloadStatus() == 200 ? 0 : 1,
        QString(), 0);
    return 0;
}
