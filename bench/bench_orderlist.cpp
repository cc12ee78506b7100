// B10: the order list as the program loads it at start ("Ordernumber.txt"):
// 1M positions (and 2M for the growth), time of TOrderList::LoadFromFile and
// the memory of the process. Each size runs in a fresh child process, so the
// peak resident memory (VmHWM) is that of one load only.
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "BenchCommon.h"
#include "OrderList.h"

using namespace Bench;

namespace {

double StatusMb(const char *key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0.0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(static_cast<qsizetype>(qstrlen(key))).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0.0;
}

// The child: loads the file and prints "<count> <cpu s> <wall s> <peak MB> <rss MB> <list bytes>".
int Load(const QString &path)
{
    // Taken before the list exists, so the parent's "at start" figure holds none of the list; it
    // is printed as the sixth field, which Measure reads as StartMb.
    const double before = StatusMb("VmRSS:");
    TOrderList list;
    list.SetFormat(ofStandard);
    // Started after the list is set up, so only LoadFromFile is timed.
    const TStopwatch watch;
    QString error;
    const bool ok = list.LoadFromFile(path, QStringLiteral("0000"), &error);
    const double cpu = watch.CpuUs() / 1e6;
    const double wall = watch.WallUs() / 1e6;
    // A failed load still prints its line, so the parent gets whatever count was reached; the exit
    // code alone marks the failure.
    if (!ok)
        std::fprintf(stderr, "load: %s\n", qPrintable(error));
    // Seven space-separated fields in the order Measure parses them; the last is the list's size
    // in bytes as an integer.
    std::printf("%d %.3f %.3f %.1f %.1f %.1f %lld\n", list.Count(), cpu, wall, StatusMb("VmHWM:"), StatusMb("VmRSS:"),
        before, static_cast<long long>(list.MemoryUsed()));
    return ok ? 0 : 1;
}

// Figures of one child run; all stay zero when the child cannot be run or its output is short, so
// a Count of 0 marks a failed size.
struct TFigures
{
    int Count = 0;
    double Cpu = 0.0;
    double Wall = 0.0;
    double PeakMb = 0.0;
    double RssMb = 0.0;
    double StartMb = 0.0;
    double ListMb = 0.0;
};

// Writes the order file once, reuses it on later runs, then starts this same executable with
// "--load <path>" so main hands over to Load in a fresh process, and parses its one output line.
TFigures Measure(const QString &work, qint64 entries)
{
    TFigures f;
    const QString path = work + QStringLiteral("/Ordernumber-%1.txt").arg(entries);
    if (!QFile::exists(path) && !WriteOrderFile(path, entries))
        return f;
    QProcess child;
    child.start(QCoreApplication::applicationFilePath(), { QStringLiteral("--load"), path });
    // Bounded at 120 s; a hung child is killed and reaped for up to 5 s, and the figures stay
    // zero.
    if (!child.waitForFinished(120000)) {
        child.kill();
        child.waitForFinished(5000);
        return f;
    }
    const QList<QByteArray> v = child.readAllStandardOutput().trimmed().split(' ');
    // Fewer than seven fields, as from a crashed child with empty output, gives zero figures.
    if (v.size() < 7)
        return f;
    f.Count = v.at(0).toInt();
    f.Cpu = v.at(1).toDouble();
    f.Wall = v.at(2).toDouble();
    f.PeakMb = v.at(3).toDouble();
    f.RssMb = v.at(4).toDouble();
    f.StartMb = v.at(5).toDouble();
    // Bytes to MB: 104857600 bytes give 100.0.
    f.ListMb = v.at(6).toDouble() / 1024.0 / 1024.0;
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Child mode is recognised only with exactly two arguments, the first being "--load".
    if (argc == 3 && qstrcmp(argv[1], "--load") == 0)
        return Load(QString::fromLocal8Bit(argv[2]));
    const QString work = WorkFolder(argc, argv);
    const TFigures one = Measure(work, 1000000);
    const TFigures two = Measure(work, 2000000);
    // Bytes per position are ListMb times 1 MiB over Count: 100 MB for 1,000,000 positions gives
    // about 104.9 bytes; a Count of 0 prints 0 instead of dividing by zero.
    for (const TFigures *f : { &one, &two })
        std::printf("INFO  %d positions: CPU %.3f s, wall %.3f s; resident %.1f MB at start, %.1f MB after, peak "
                    "%.1f MB; the list itself %.1f MB (%.0f bytes a position)\n",
            f->Count, f->Cpu, f->Wall, f->StartMb, f->RssMb, f->PeakMb, f->ListMb,
            f->Count > 0 ? f->ListMb * 1024 * 1024 / f->Count : 0.0);
    Report(QStringLiteral("B10"), QStringLiteral("load 1M positions (CPU)"), one.Cpu, QStringLiteral("s"), 1.5);
    Report(QStringLiteral("B10"), QStringLiteral("peak resident memory loading 1M positions"), one.PeakMb,
        QStringLiteral("MB"), 150.0);
    // Linear growth gives 2.0 and the bound is 2.2; a zero 1M figure yields 0.0 instead of a
    // division by zero.
    Report(QStringLiteral("B10"), QStringLiteral("memory(2M) / memory(1M) of the list"),
        one.ListMb > 0 ? two.ListMb / one.ListMb : 0.0, QStringLiteral("x"), 2.2);
    // The exit status depends only on both children reporting exactly their counts, not on the
    // reported figures.
    return one.Count == 1000000 && two.Count == 2000000 ? 0 : 1;
}
