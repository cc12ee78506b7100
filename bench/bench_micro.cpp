// Per-call costs with Google Benchmark: the release check and the order
// list's look-up at 1k, 100k and 1M positions, and one line of an order file
// merged into a list of that size. Complements the percentile drivers; the
// figures here are means.
#include <benchmark/benchmark.h>
#include <map>
#include <memory>

#include <QCoreApplication>

#include "OrderList.h"
#include "OrderListLookup.h"
#include "ReleaseDecision.h"

namespace {

constexpr int POSITIONS = 3;

QString OrderLine(qint64 order, int position)
{
    return QStringLiteral("010000%1%2%3%4")
        .arg(order, 11, 10, QLatin1Char('0'))
        .arg(position, 4, 10, QLatin1Char('0'))
        .arg(11, 2, 10, QLatin1Char('0'))
        .arg(20000, 7, 10, QLatin1Char('0'));
}

void Fill(TOrderList &list, qint64 positions)
{
    list.SetFormat(ofStandard);
    list.BeginUpdate();
    for (qint64 i = 0; i < positions; ++i)
        list.MergeLine(OrderLine(5000000 + i / POSITIONS, static_cast<int>(i % POSITIONS) + 1), QStringLiteral("0000"));
    list.EndUpdate();
}

// Google Benchmark calls each function several times: each list is built once.
TOrderList &ListOf(qint64 positions)
{
    static std::map<qint64, std::unique_ptr<TOrderList>> lists;
    std::unique_ptr<TOrderList> &list = lists[positions];
    if (!list) {
        list = std::make_unique<TOrderList>();
        Fill(*list, positions);
    }
    return *list;
}

void ReleaseCheck(benchmark::State &state)
{
    TOrderListLookup lookup(ListOf(state.range(0)));
    TReleaseDecision decision;
    decision.SetSoftware(pFile);
    decision.SetOrderLookup(&lookup);
    const qint64 orders = state.range(0) / POSITIONS;
    qint64 n = 0;
    for (auto _ : state) {
        TReleaseCheckState check;
        decision.AuftragsfreigabeCheck(QString::number(5000000 + (n * 7919) % orders), QStringLiteral("2"), 5.0, 11,
            true, QStringLiteral("A"), QStringLiteral("1"), check);
        benchmark::DoNotOptimize(check.OK);
        ++n;
    }
}

void MergeOneLine(benchmark::State &state)
{
    TOrderList &list = ListOf(state.range(0));
    qint64 n = 0;
    for (auto _ : state) {
        // Replaces an existing position: the list keeps its size.
        list.MergeLine(OrderLine(5000000 + (n * 7919) % (state.range(0) / POSITIONS), 1), QStringLiteral("0000"));
        ++n;
    }
}

} // namespace

BENCHMARK(ReleaseCheck)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
BENCHMARK(MergeOneLine)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
