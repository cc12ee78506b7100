#!/usr/bin/env bash
# Builds the benchmarks in build-bench and runs all of them once, printing each
# target with its measured figure and PASS/MISS. Inputs are generated into a
# temporary folder that is removed at the end. Everything talks to 127.0.0.1
# only; every benchmark runs under a time limit.
set -uo pipefail

ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="$ROOT/build-bench"
cd "$ROOT"

cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_BUILD_BENCH=ON >/dev/null || exit 1
ninja -C "$BUILD" -j2 tarvex_benchmarks || exit 1

WORK="$(mktemp -d /tmp/tarvex-bench.XXXXXX)"
trap 'rm -rf "$WORK"' EXIT
LOG="$WORK/results.txt"

qt_version="$(dpkg-query -W -f='${Version}' libqt6core6 2>/dev/null || echo unknown)"
sqlite_version="$(dpkg-query -W -f='${Version}' libsqlite3-0 2>/dev/null || echo unknown)"
echo "== machine: $(nproc) cores, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2- | sed 's/^ *//')"
echo "== SQLite $sqlite_version, Qt $qt_version, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "== load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

failed=0
run() {
    local limit="$1"
    shift
    echo "== $*"
    timeout --signal=INT --kill-after=10 "$limit" "$@" "$WORK" 2>&1 | tee -a "$LOG"
    local rc=${PIPESTATUS[0]}
    if [ "$rc" -ne 0 ]; then
        echo "== $1 ended with status $rc"
        failed=1
    fi
}

start=$(date +%s)
run 300 "$BUILD/bench/bench_store"
run 120 "$BUILD/bench/bench_release"
run 240 "$BUILD/bench/bench_import"
run 240 "$BUILD/bench/bench_orderlist"
run 120 "$BUILD/bench/bench_units"
run 150 "$BUILD/bench/bench_startup"
run 360 "$BUILD/bench/bench_serial"
run 240 "$BUILD/bench/bench_reports"
run 300 "$BUILD/bench/bench_web"
echo "== google benchmark: per-call costs"
timeout --signal=INT 120 "$BUILD/bench/bench_micro" --benchmark_min_time=0.2 2>&1 || failed=1

echo
echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg); run time $(( $(date +%s) - start )) s"
echo "== summary"
grep '^RESULT|' "$LOG" | sed 's/^RESULT| //'
misses=$(grep -c '| MISS$' "$LOG")
echo "== $(grep -c '^RESULT|' "$LOG") figures, $misses missed"
exit $failed
