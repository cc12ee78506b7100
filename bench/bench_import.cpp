// Plain order-file import through the import timer's tick and the pieces that
// follow it: 100k and 1M new lines into an empty list, and the same file again
// into the full list (every line then replaces its entry). The 100k run is the
// baseline of the growth.
#include <cstdio>
#include <utility>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include "BenchCommon.h"
#include "BenchEnv.h"
#include "IniFile.h"
#include "OrderFileImport.h"
#include "OrderList.h"

using namespace Bench;

namespace {

// Thread CPU seconds of the import tick (the wall seconds are printed too).
struct TImportFigures
{
    double FirstSeconds = 0.0;
    double AgainSeconds = 0.0;
    double FirstWall = 0.0;
    double AgainWall = 0.0;
    int Count = 0;
};

TImportFigures Measure(const QString &work, qint64 lines)
{
    TImportFigures figures;
    const QString folder = work + QStringLiteral("/import-%1").arg(lines);
    TBenchEnv env(folder);
    const QString exchange = folder + QStringLiteral("/exchange");
    QDir().mkpath(exchange);
    env.Context().Ini().WriteString(QStringLiteral("Administration"), QStringLiteral("Network"), exchange);
    env.Context().Ini().WriteString(
        QStringLiteral("Administration"), QStringLiteral("Workshop"), QStringLiteral("0000"));
    TOrderList list;
    list.SetFormat(ofStandard);
    TOrderFileImport orderImport(env.Context(), list);
    orderImport.SetSoftware(pFile);
    // The settle time is stepped over: only the reading and merging count.
    qint64 now = 0;
    orderImport.SetClock([&now]() -> qint64 { return now; });
    int finalResult = irNoFile;
    QObject::connect(&orderImport, &TOrderFileImport::ImportFinished, [&finalResult](int r) { finalResult = r; });
    const QString source = folder + QStringLiteral("/Orders.source");
    if (!WriteOrderFile(source, lines))
        return figures;
    for (auto [seconds, wall] : { std::pair { &figures.FirstSeconds, &figures.FirstWall },
             std::pair { &figures.AgainSeconds, &figures.AgainWall } }) {
        QFile::remove(orderImport.ImportFilePath());
        QFile::copy(source, orderImport.ImportFilePath());
        orderImport.TimerFileImportTimer();
        now += TOrderFileImport::UNTERMINATED_SETTLE_TIME.count();
        const TStopwatch watch;
        orderImport.TimerFileImportTimer();
        // A large file is merged in pieces between other events.
        while (orderImport.Busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        const int result = finalResult;
        *seconds = watch.CpuUs() / 1e6;
        *wall = watch.WallUs() / 1e6;
        if (result != irImported)
            std::fprintf(stderr, "import of %lld lines: result %d\n", static_cast<long long>(lines), result);
    }
    orderImport.Stop();
    figures.Count = list.Count();
    return figures;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString work = WorkFolder(argc, argv);
    const TImportFigures small = Measure(work, 100000);
    const TImportFigures large = Measure(work, 1000000);
    for (const auto *f : { &small, &large })
        std::printf("INFO  %s: CPU %.3f s into the empty list, %.3f s again into the full list (%d entries); wall "
                    "%.3f s / %.3f s\n",
            f == &small ? "100k" : "1M", f->FirstSeconds, f->AgainSeconds, f->Count, f->FirstWall, f->AgainWall);
    Report(
        QStringLiteral("B5"), QStringLiteral("import 100k lines (CPU)"), small.FirstSeconds, QStringLiteral("s"), 0.3);
    Report(QStringLiteral("B5"), QStringLiteral("import 1M lines (CPU)"), large.FirstSeconds, QStringLiteral("s"), 3.5);
    Report(QStringLiteral("B5"), QStringLiteral("t(1M) / t(100k)"), large.FirstSeconds / small.FirstSeconds,
        QStringLiteral("x"), 15.0);
    Report(QStringLiteral("B5"), QStringLiteral("re-import 100k lines into the full list (CPU)"), small.AgainSeconds,
        QStringLiteral("s"), 0.3);
    Report(QStringLiteral("B5"), QStringLiteral("re-import 1M lines into the full list (CPU)"), large.AgainSeconds,
        QStringLiteral("s"), 3.5);
    return 0;
}
