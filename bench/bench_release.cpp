// Release decision against the indexed order list at 1k, 100k and 1M order
// positions; the small list is the baseline of the growth figure.
#include <cstdio>
#include <random>

#include <QCoreApplication>

#include "BenchCommon.h"
#include "OrderList.h"
#include "OrderListLookup.h"
#include "ReleaseDecision.h"

using namespace Bench;

namespace {

// Standard entry: "01" "0000" order(11) position(4) quality(2) millilitres(7).
QString OrderLine(qint64 order, int position)
{
    // Fixed-width 30-character line: order 5000000, position 2 gives "010000", "00005000000",
    // "0002", "11" and "0020000" in that order.
    return QStringLiteral("010000%1%2%3%4")
        .arg(order, 11, 10, QLatin1Char('0'))
        .arg(position, 4, 10, QLatin1Char('0'))
        .arg(11, 2, 10, QLatin1Char('0'))
        .arg(20000, 7, 10, QLatin1Char('0'));
}

// Positions per order: a run of 1000 positions holds 333 orders and 999 lines, since the order
// count is rounded down.
constexpr int POSITIONS = 3;

// p99 of the thread CPU time per check; wallP99 of the wall time.
double MeasureP99(qint64 positions, int *released, double *wallP99)
{
    TOrderList list;
    list.SetFormat(ofStandard);
    const qint64 orders = positions / POSITIONS;
    // Every line is merged between BeginUpdate and EndUpdate, and the lookup is built only after
    // EndUpdate.
    list.BeginUpdate();
    for (qint64 o = 0; o < orders; ++o)
        for (int p = 1; p <= POSITIONS; ++p)
            list.MergeLine(OrderLine(5000000 + o, p), QStringLiteral("0000"));
    list.EndUpdate();
    TOrderListLookup lookup(list);
    TReleaseDecision decision;
    decision.SetSoftware(pFile);
    decision.SetOrderLookup(&lookup);

    // A fixed seed gives the same request sequence on every run of the program.
    std::mt19937_64 random(7);
    std::uniform_int_distribution<qint64> pick(0, orders - 1);
    std::uniform_int_distribution<int> position(1, POSITIONS);
    std::vector<double> us, walls;
    // The first WARM checks are run but not recorded; COUNT checks are measured.
    constexpr int WARM = 1000, COUNT = 50000;
    *released = 0;
    for (int i = 0; i < WARM + COUNT; ++i) {
        // One request in ten names an order that is not on the list.
        const qint64 order = i % 10 == 0 ? 9000000 + i : 5000000 + pick(random);
        const QString auftrag = QString::number(order);
        const QString sPosition = QString::number(position(random));
        TReleaseCheckState state;
        // The request strings and state are built before the stopwatch starts, so only the check
        // itself is timed.
        const TStopwatch watch;
        decision.AuftragsfreigabeCheck(
            auftrag, sPosition, 5.0, 11, true, QStringLiteral("A"), QStringLiteral("1"), state);
        const double t = watch.CpuUs();
        const double wall = watch.WallUs();
        if (i >= WARM) {
            us.push_back(t);
            walls.push_back(wall);
            *released += state.OK ? 1 : 0;
        }
    }
    *wallP99 = Percentile(walls, 99);
    // CPU p99 is returned and wall p99 handed back through the pointer.
    return Percentile(us, 99);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int released1k = 0, released100k = 0, released1m = 0;
    double w1k = 0, w100k = 0, w1m = 0;
    // The 1k list is the baseline of the growth ratio below.
    const double p1k = MeasureP99(1000, &released1k, &w1k);
    const double p100k = MeasureP99(100000, &released100k, &w100k);
    const double p1m = MeasureP99(1000000, &released1m, &w1m);
    std::printf("INFO  CPU p99 us: 1k %.2f, 100k %.2f, 1M %.2f; wall p99 us: %.2f / %.2f / %.2f; released %d / %d / "
                "%d of 50000\n",
        p1k, p100k, p1m, w1k, w100k, w1m, released1k, released100k, released1m);
    Report(QStringLiteral("B4"), QStringLiteral("AuftragsfreigabeCheck CPU p99 at 100k positions"), p100k,
        QStringLiteral("us"), 20.0);
    Report(QStringLiteral("B4"), QStringLiteral("AuftragsfreigabeCheck CPU p99 at 1M positions"), p1m,
        QStringLiteral("us"), 50.0);
    Report(QStringLiteral("B4"), QStringLiteral("p99(1M) / p99(1k)"), p1m / p1k, QStringLiteral("x"), 5.0);
    // Exits 0 whatever the figures; the results are only printed and reported.
    return 0;
}
