#!/usr/bin/env bash
# Builds the libFuzzer targets with clang into ./build-fuzz and runs each of
# them for TARVEX_FUZZ_SECONDS seconds (default 60) on a copy of its seed
# corpus. A crash, hang, leak or sanitizer report fails; the reproducer is in
# build-fuzz/fuzz-artifacts/<target>/. TARVEX_JOBS sets the parallel jobs.
#   scripts/test-fuzz.sh           build, then run
#   scripts/test-fuzz.sh --build   build only
#   scripts/test-fuzz.sh --run     run what was built
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stage.sh
jobs=${TARVEX_JOBS:-$(nproc)}
export TARVEX_FUZZ_SECONDS=${TARVEX_FUZZ_SECONDS:-60}

build=true
run=true
case "${1:-}" in
  "") ;;
  --build) run=false ;;
  --run) build=false ;;
  *) echo "usage: scripts/test-fuzz.sh [--build|--run]" >&2; exit 2 ;;
esac

if $build; then
  cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARVEX_FUZZ=ON \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTARVEX_FUZZ_SECONDS="$TARVEX_FUZZ_SECONDS" >/dev/null
  stage "fuzz build" cmake --build build-fuzz -j "$jobs"
fi

if $run; then
  export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1"
  export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
  stage "fuzz run" ctest --test-dir build-fuzz --output-on-failure -j"$jobs"
fi
