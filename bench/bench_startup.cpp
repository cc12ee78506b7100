// Start-up and memory of the real TarvexFile: a data folder laid out by
// tarvex-setup, then once as installed (the baseline) and once with a 1M-row
// database and a 100k-line order list. Ready is the "main window ready" line;
// the resident size comes from /proc/<pid>/status. Each program is ended by
// its PID (SIGTERM, then SIGKILL after a bounded wait).
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include "BenchCommon.h"

using namespace Bench;

namespace {

// Folder under each data root that setup lays out and into which the database and order list are
// placed.
const QString PROGRAM_FOLDER = QStringLiteral("/PC Tarvex File 3");

// Ready stays false and the figures zero when no ready line arrives within 60 s.
struct TStartFigures
{
    bool Ready = false;
    double Seconds = 0.0;
    double RssMb = 0.0;
    double RssLaterMb = 0.0;
};

// Same parsing as for the own process but for another PID; 0.0 once the process is gone and its
// status file cannot be opened.
double RssMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

// Succeeds only on a normal exit with code 0 within 60 s; the exchange folder and a loopback
// broadcast address are written through the two "--set" options.
bool Setup(const QString &root, const QString &exchange)
{
    QProcess setup;
    setup.start(QStringLiteral(BENCH_BIN_DIR "/tarvex-setup"),
        { QStringLiteral("--data-folder"), root + PROGRAM_FOLDER, QStringLiteral("--set"),
            QStringLiteral("Administration/Network=") + exchange, QStringLiteral("--set"),
            QStringLiteral("NETWORK/Broadcast=127.0.0.1") });
    return setup.waitForFinished(60000) && setup.exitStatus() == QProcess::NormalExit && setup.exitCode() == 0;
}

bool WriteOrderList(const QString &path, int lines)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += QStringLiteral("010000%1%2%3%4\r\n")
                     .arg(3000000 + i / 3, 11, 10, QLatin1Char('0'))
                     .arg(i % 3 + 1, 4, 10, QLatin1Char('0'))
                     .arg(11, 2, 10, QLatin1Char('0'))
                     .arg(4000, 7, 10, QLatin1Char('0'))
                     .toLatin1();
    return file.write(bytes) == bytes.size();
}

TStartFigures Start(const QString &root)
{
    TStartFigures f;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Points the program at this root; the offscreen platform lets it run without a display.
    env.insert(QStringLiteral("TARVEX_PROGRAMDATA"), root);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    program.setProcessEnvironment(env);
    // Merged channels, so the ready line is found whichever stream the program writes it to.
    program.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    // Started before the process is launched, so the ready time includes the launch.
    clock.start();
    program.start(QStringLiteral(BENCH_BIN_DIR "/TarvexFile"), {});
    if (!program.waitForStarted(10000))
        return f;
    const qint64 pid = program.processId();
    QByteArray output;
    // Bounded: 60 s for the ready line.
    while (clock.elapsed() < 60000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(100);
        output += program.readAll();
        if (output.contains("main window ready")) {
            f.Ready = true;
            f.Seconds = static_cast<double>(clock.nsecsElapsed()) / 1e9;
            f.RssMb = RssMb(pid);
            break;
        }
    }
    if (f.Ready) {
        // The state a second later, once the first timers have run.
        QElapsedTimer settle;
        // Keeps reading output for one more second before the second sample.
        settle.start();
        while (settle.elapsed() < 1000 && program.state() == QProcess::Running)
            program.waitForReadyRead(100);
        f.RssLaterMb = RssMb(pid);
    } else {
        std::fprintf(stderr, "no ready line; output:\n%s\n", output.constData());
    }
    program.terminate(); // SIGTERM to this PID: the program closes as on a Yes to its close question
    // Up to 20 s for an orderly close, then SIGKILL and up to 5 s to reap.
    if (!program.waitForFinished(20000)) {
        program.kill();
        program.waitForFinished(5000);
    }
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString work = WorkFolder(argc, argv);
    QString error;
    const QString source = work + QStringLiteral("/dispensing-1000000.db");
    if (!EnsureDispensingDatabase(source, 1000000, &error)) {
        std::fprintf(stderr, "generate: %s\n", qPrintable(error));
        return 1;
    }
    const QString plain = work + QStringLiteral("/startup-plain");
    const QString loaded = work + QStringLiteral("/startup-loaded");
    // Both roots are wiped and laid out anew on every run; only the loaded one then gets the
    // database and the order list.
    for (const QString &root : { plain, loaded }) {
        QDir(root).removeRecursively();
        const QString exchange = root + QStringLiteral("/exchange");
        QDir().mkpath(exchange);
        if (!Setup(root, exchange)) {
            std::fprintf(stderr, "tarvex-setup failed for %s\n", qPrintable(root));
            return 1;
        }
    }
    if (!CopyDatabaseTo(source, loaded + PROGRAM_FOLDER + QStringLiteral("/database"), &error)
        || !WriteOrderList(loaded + PROGRAM_FOLDER + QStringLiteral("/settings/Ordernumber.txt"), 100000)) {
        std::fprintf(stderr, "cannot prepare the loaded data folder %s\n", qPrintable(error));
        return 1;
    }
    // Its figures are discarded.
    Start(plain); // warms the file cache for the program and its libraries
    const TStartFigures base = Start(plain);
    const TStartFigures big = Start(loaded);
    std::printf("INFO  as installed: ready %s after %.3f s, RSS %.1f MB (%.1f MB a second later)\n",
        base.Ready ? "yes" : "NO", base.Seconds, base.RssMb, base.RssLaterMb);
    std::printf("INFO  1M rows + 100k orders: ready %s after %.3f s, RSS %.1f MB (%.1f MB a second later)\n",
        big.Ready ? "yes" : "NO", big.Seconds, big.RssMb, big.RssLaterMb);
    // Without both ready lines, a failure figure of 1.0 against 0.0 is reported and the exit
    // status is 1.
    if (!base.Ready || !big.Ready) {
        Report(QStringLiteral("B8"), QStringLiteral("main window ready line seen"), 1.0, QString(), 0.0);
        return 1;
    }
    Report(QStringLiteral("B8"), QStringLiteral("ready with 1M rows and 100k orders (wall)"), big.Seconds,
        QStringLiteral("s"), 2.0);
    // The ratio is printed only, not reported against a bound.
    std::printf("INFO  ready time / as-installed ready time: %.2fx\n", big.Seconds / base.Seconds);
    // The larger of the two samples, at ready and a second later.
    Report(QStringLiteral("B8"), QStringLiteral("resident memory in that state"), std::max(big.RssMb, big.RssLaterMb),
        QStringLiteral("MB"), 150.0);
    return 0;
}
